/*
 * Decides which server the program talks to and derives the addresses and the credential name for
 * it. The choice starts in select, which takes a build number and developer options and ends in
 * one of the fixed presets or in a preset parsed from a URL. An empty apiBase marks a URL that
 * could not be used, and select then falls back to the fake preset.
 */
#include "core/ServerPreset.h"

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
    auto text = url.trim();

    while (text.endsWithChar ('/'))
        text = text.dropLastCharacters (1);

    // Slashes go first so that "/v1/" is recognised too; the suffix is added again below, so a URL
    // works with or without it.
    if (text.endsWithIgnoreCase ("/v1"))
        text = text.dropLastCharacters (3);

    const bool secure = text.startsWithIgnoreCase ("https://");

    if (! secure && ! text.startsWithIgnoreCase ("http://"))
        return preset;

    const auto scheme = text.upToFirstOccurrenceOf ("://", true, false);
    const auto rest = text.fromFirstOccurrenceOf ("://", false, false);
    const auto authority = rest.upToFirstOccurrenceOf ("/", false, false);
    const auto path = rest.substring (authority.length());
    const auto host = authority.fromLastOccurrenceOf ("@", false, false);

    if (host.isEmpty())
        return preset;

    preset.apiBase = scheme + host + path + "/v1";
    preset.realtimeUrl = juce::String (secure ? "wss://" : "ws://") + host + path + "/v1/ws";
    preset.aooHost = host.upToLastOccurrenceOf (":", false, false);
    if (preset.aooHost.isEmpty())
        preset.aooHost = host;
    // The host with its port is part of the name, so tokens of different servers do not overwrite
    // each other.
    preset.credentialName = "refresh-token@" + host;
    return preset;
}

ServerPreset ServerPreset::select (int buildNumber, const juce::StringPairArray& developerOptions)
{
    // From build 1 on, developer options have no effect.
    if (buildNumber >= 1)
        return production();

    if (! developerOptions.containsKey ("server"))
        return fake();

    const auto choice = developerOptions["server"].trim();

    if (choice.equalsIgnoreCase ("prod"))
        return production();
    if (choice.equalsIgnoreCase ("local"))
        return local();
    if (choice.equalsIgnoreCase ("fake"))
        return fake();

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
