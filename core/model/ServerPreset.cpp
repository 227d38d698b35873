/*
 * Works out the addresses, jam host and credential name of a run. select() picks a fixed preset or
 * hands a typed URL to custom(), whose empty apiBase signals an unusable URL; local() is also
 * built through custom(), so both follow the same URL layout.
 */
#include "core/model/ServerPreset.h"

#include "core/base/Text.h"

namespace ravu::core
{

namespace
{

constexpr const char* loopbackHost = "localhost";

} // namespace

ServerPreset ServerPreset::production()
{
    const juce::String apiHost (RAVU_PRODUCTION_API_HOST);
    return { Kind::prod, "https://" + apiHost + "/v1", "wss://" + apiHost + "/v1/ws", RAVU_PRODUCTION_JAM_HOST,
             RAVU_PRODUCTION_JAM_PORT, "refresh-token" };
}

ServerPreset ServerPreset::local()
{
    auto preset = custom ("http://" + juce::String (loopbackHost) + ":8080");
    // custom() leaves the kind at its default, custom, so it is set afterwards.
    preset.kind = Kind::local;
    return preset;
}

ServerPreset ServerPreset::fake()
{
    return { Kind::fake, {}, {}, loopbackHost, 10999, "fake-refresh-token" };
}

ServerPreset ServerPreset::custom (const juce::String& url)
{
    ServerPreset preset;
    auto address = text::trim (url);

    while (address.endsWithChar ('/'))
        address = address.dropLastCharacters (1);

    if (text::toLowerAscii (address).endsWith ("/v1"))
        address = address.dropLastCharacters (3);

    const bool secure = text::startsWithIgnoringAsciiCase (address, "https://");

    if (! secure && ! text::startsWithIgnoringAsciiCase (address, "http://"))
        return preset;

    const auto scheme = address.upToFirstOccurrenceOf ("://", true, false);
    const auto rest = address.fromFirstOccurrenceOf ("://", false, false);
    const auto authority = rest.upToFirstOccurrenceOf ("/", false, false);
    const auto path = rest.substring (authority.length());
    // What follows the last "@" is the host with its port; without an "@" this is the whole
    // authority.
    const auto host = authority.fromLastOccurrenceOf ("@", false, false);

    if (host.isEmpty())
        return preset;

    preset.apiBase = scheme + host + path + "/v1";
    preset.realtimeUrl = juce::String (secure ? "wss://" : "ws://") + host + path + "/v1/ws";
    // The jam host loses the port: "host:8443" gives "host", while the credential name keeps
    // "host:8443".
    preset.aooHost = host.upToLastOccurrenceOf (":", false, false);
    if (preset.aooHost.isEmpty())
        preset.aooHost = host;
    preset.credentialName = "refresh-token@" + host;
    return preset;
}

ServerPreset ServerPreset::select (int buildNumber, const juce::StringPairArray& developerOptions)
{
    if (buildNumber >= 1)
        return production();

    if (! developerOptions.containsKey ("server"))
        return fake();

    const auto choice = text::trim (developerOptions["server"]);
    const auto name = text::toLowerAscii (choice);

    if (name == "prod")
        return production();
    if (name == "local")
        return local();
    if (name == "fake")
        return fake();

    // The text goes in as typed, not lower-cased, so a path keeps its capitals.
    const auto preset = custom (choice);
    return preset.apiBase.isNotEmpty() ? preset : fake();
}

juce::String ServerPreset::describe (const ServerPreset& preset)
{
    switch (preset.kind)
    {
        case Kind::prod:   return "prod " + preset.apiBase;
        case Kind::local:  return "local " + preset.apiBase;
        case Kind::custom: return "custom " + preset.apiBase;
        case Kind::fake:   return "fake";
    }

    return {};
}

} // namespace ravu::core
