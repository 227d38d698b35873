#pragma once

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** Which service a run talks to: REST base, realtime URL, jam server and the name of the stored
    sign-in. A release build (build number 1 or more) always uses production; a development
    build chooses by its developer option "server" and defaults to the in-process fake. */
struct ServerPreset
{
    enum class Kind : int
    {
        prod = 0,
        local = 1,
        custom = 2,
        fake = 3
    };

    Kind kind = Kind::custom;
    juce::String apiBase;     // ends in "/v1"; empty for fake
    juce::String realtimeUrl; // ends in "/v1/ws"; empty for fake
    juce::String aooHost;
    int aooPort = 10999;
    juce::String credentialName;

    /** The deployment's service; its hosts and jam port are build settings. */
    static ServerPreset production();

    /** A service on this machine at port 8080. */
    static ServerPreset local();

    /** The in-process fake service. */
    static ServerPreset fake();

    /** Derived from an "http://" or "https://" URL; a trailing "/v1" and slashes are dropped,
        and so is any "user:password@" part, which never reaches a URL, the log or the credential
        name. Another scheme or no host gives empty URLs. */
    static ServerPreset custom (const juce::String& url);

    /** The preset of a run: production for build 1 or more, else by the option "server"
        ("prod", "local", "fake" or a URL; case ignored), fake when absent or unusable. */
    static ServerPreset select (int buildNumber, const juce::StringPairArray& developerOptions);

    /** For the run log: "prod <apiBase>", "local <apiBase>", "custom <apiBase>" or "fake". */
    static juce::String describe (const ServerPreset& preset);
};

} // namespace ravu::core
