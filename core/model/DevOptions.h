#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>

namespace ravu::core
{

/** The fake-service fields of the core configuration, as a development build fills them. */
struct FakeServiceConfig
{
    int fakeLatencyMs = 120;
    juce::String fakeAooHost = "localhost";
    int fakeAooPort = 10999;
    bool fakeAooGiven = false; // "fake-aoo" was given: the preset's jam server does not apply
    bool fakeScript = true;
    double fakeSpeed = 1.0;
    bool fakeAutoAccept = true;
    uint32_t fakeSeed = 0;    // the fake's random draws; 0 takes one from the clock
    bool fakeReset = false;   // delete the state file before it is read
    juce::String showcase;    // scene of the showcase world; empty for the default world
    juce::String fakeLogin;   // user name of a fresh account signed in without a person; empty: none
};

/** Developer options by name, without their leading "--". */
using DevOptions = std::map<juce::String, juce::String>;

/** Reads "--name=value" arguments ("--name" alone gives the empty value). Arguments that are
    not options, and options whose name is not in knownNames, are logged under "dev" and left
    out. Pure apart from the log; any thread. */
DevOptions parseDevOptions (const juce::StringArray& arguments, const juce::StringArray& knownNames);

/** The names applyDevOptions reads. */
const juce::StringArray& fakeDevOptionNames();

/** Fills the fake-service fields from developer options, each key only when present, in a
    fixed order so that "showcase" overrides "fake-script" and "fake-reset"; "fake-login" alone
    and "showcase" sign in as "uitest". */
void applyDevOptions (FakeServiceConfig& config, const DevOptions& options);

} // namespace ravu::core
