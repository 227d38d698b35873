#pragma once

#include "core/fake/FakeRavuServer.h"
#include "core/model/DevOptions.h"
#include "core/service/InProcessService.h"

#include "jamnet/Server.h"
#include <memory>

namespace ravu::core
{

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
class FakeServiceBoot : public InProcessService
{
public:
    FakeServiceBoot (Scheduler& scheduler, const FakeServiceConfig& config, const juce::File& settingsFolder);
    ~FakeServiceBoot() override;

    /** The maker the development program hands the core root. */
    static std::unique_ptr<InProcessService> make (Scheduler& scheduler, const FakeServiceConfig& config,
                                                   const juce::File& settingsFolder);

    RestTransport& restLink() override { return *fakeServer; }
    RealtimeTransport& realtimeLink() override { return *fakeServer; }
    juce::String signUpTestAccount (const juce::String& username, juce::String& failure) override;
    void addRoomPeer (const juce::String& userId) override { fakeServer->addRoomPeer (userId, {}, {}, false); }
    void removeRoomPeer (const juce::String& userId) override { fakeServer->removeRoomPeer (userId); }
    FakeRavuServer& server() override { return *fakeServer; }

    /** The seed the fake's random draws started from. */
    uint32_t randomSeed() const { return seed; }
    const juce::File& stateFile() const { return fakeStateFile; }
    /** The port of its own jam server on 127.0.0.1; 0 when "fake-aoo" named one. */
    int ownJamServerPort() const override { return jamServer.port(); }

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
