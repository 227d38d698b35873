#pragma once

#include "core/fake/FakeRavuServer.h"

#include "jamnet/Server.h"

#include <map>
#include <memory>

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

/** The showcase world for a scene: for "jam" and "chat" its friends are the jam friends and
    the six fixed people are taken out of every room; any other scene gets it unchanged. */
juce::var showcaseSeed (const juce::String& scene);

/** Boots the fake service of a development build: creates it with the configured options and
    the seed of its random draws (logged, so a run can be repeated), loads its seed world and
    its state file "RAVUFakeServer.json" from the settings folder, and writes the state back
    whenever the fake reports a change, through a private temporary file renamed over the old
    one, so an interrupted write never loses the accounts. With fakeLogin the state file is
    neither read, written nor deleted: every such run starts from the seed world and leaves the
    developer's own fake accounts alone. When no "fake-aoo" names a jam server, it runs one of its
    own on loopback, on the configured port or, when that is taken, on a free one, and the fake
    hands that one out. Message thread only; owns the fake, which must outlive every client that
    uses it. */
class FakeServiceBoot
{
public:
    FakeServiceBoot (Scheduler& scheduler, const FakeServiceConfig& config, const juce::File& settingsFolder);

    FakeRavuServer& server() { return *fakeServer; }
    /** The seed the fake's random draws started from. */
    uint32_t randomSeed() const { return seed; }
    const juce::File& stateFile() const { return fakeStateFile; }
    /** The port of its own jam server on 127.0.0.1; 0 when "fake-aoo" named one. */
    int ownJamServerPort() const { return jamServer.port(); }

    /** Writes the state; false, logged, when the file could not be replaced. */
    bool saveFakeState (const juce::var& state);

private:
    uint32_t seed;
    jamnet::Server jamServer;   // before the fake, which hands out its port
    std::unique_ptr<FakeRavuServer> fakeServer;
    juce::File fakeStateFile;
    bool fakeSaveFailed = false;
};

} // namespace ravu::core
