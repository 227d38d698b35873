/*
 * Checks how DeviceWatch reacts when the device in use, or the one saved, goes away and comes back
 * under a real AudioDeviceManager. The first tests use scripted types: they edit the device list,
 * rescan and handle the change directly, or pump messages for the stall check. The JACK tests stop
 * and start a real server and pump messages until the watch has reacted. In each test the manager
 * has its device or restored setup before the watch starts. Tests that attach a block counter
 * remove it, stop the watch and close the device before their locals are destroyed.
 */
#include "engine/app/DeviceWatch.h"

#include "engine/FakeDeviceType.h"
#include "engine/host/JackDeviceType.h"
#include "engine/JackServer.h"
#include "engine/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>

namespace ravu::core::audiosetup
{
namespace
{
    using test::FakeDeviceType;

    // Has no inputs, and "Speakers" comes first because the script's default output index is 0: it
    // is the fallback when "USB" disappears.
    FakeDeviceType::Script speakersAndUsb()
    {
        FakeDeviceType::Script script;
        script.outputs = { "Speakers", "USB" };
        return script;
    }

    /** A device manager over a scripted type (and the bridge type), a watch on it and its lines. */
    struct Rig
    {
        Rig()
        {
            auto fake = std::make_unique<FakeDeviceType> ("Fake", speakersAndUsb());
            // The manager takes ownership on the next line, so the raw pointer is taken first; it
            // stays valid as long as the manager keeps the type.
            type = fake.get();
            manager.addAudioDeviceType (std::move (fake));
            FakeDeviceType::Script daw;
            daw.inputs = daw.outputs = { bridgeDeviceName };
            manager.addAudioDeviceType (std::make_unique<FakeDeviceType> (bridgeTypeName, daw));

            manager.initialise (0, 2, nullptr, false);
            manager.setCurrentAudioDeviceType ("Fake", true);
            auto setup = manager.getAudioDeviceSetup();
            setup.inputDeviceName = {};
            setup.outputDeviceName = "USB";
            setup.bufferSize = 128;
            // Passing true marks the setup as the user's choice, which the manager then keeps as
            // its saved state; savedOutput() relies on this.
            manager.setAudioDeviceSetup (setup, true);
            watch.start();
        }

        // Replaces the whole output list. The type shows the edit only after a scan, hence the
        // rescan, and handling the change directly lets a test check the result without pumping
        // messages.
        void plug (juce::StringArray outputs)
        {
            type->script.outputs = std::move (outputs);
            watch.rescanDevices();
            watch.handlePendingChange();
        }

        juce::String output() const { return manager.getAudioDeviceSetup().outputDeviceName; }

        juce::String savedOutput()
        {
            auto saved = watch.stateToSave();
            return saved != nullptr ? saved->getStringAttribute ("audioOutputDeviceName") : "(none)";
        }

        juce::AudioDeviceManager manager;
        FakeDeviceType* type = nullptr;
        juce::StringArray lines;
        // Declared last, so it is built after the manager and the lines it uses and destroyed
        // before them.
        DeviceWatch watch { manager, [this] (const juce::String& l) { lines.add (l); }, bridgeTypeName };
    };

    /** Whether the server ran (a client could connect) before it was stopped again. */
    bool startsAndStops (test::JackServer& server)
    {
        auto* observer = server.connect ("ravu-observer");
        if (observer != nullptr)
            jack_client_close (observer);
        // The object keeps its server name, which stays this process's default, so a later start()
        // brings back the server that JACK clients look for.
        server.stop();
        return observer != nullptr;
    }

    // Uses the element and attribute names of the manager's own state XML, so it can be restored
    // like a real one and compared with what the watch would save.
    juce::XmlElement savedJackSetup()
    {
        juce::XmlElement saved ("DEVICESETUP");
        saved.setAttribute ("deviceType", "JACK");
        saved.setAttribute ("audioOutputDeviceName", "system");
        saved.setAttribute ("audioInputDeviceName", "system");
        return saved;
    }

    /** The JACK type and a fake one with these outputs, restored from the saved setup while its
        server is not running. */
    void restoreWithTheServerAway (juce::AudioDeviceManager& manager, juce::StringArray otherOutputs, const juce::XmlElement& saved)
    {
        manager.addAudioDeviceType (engine::JackDeviceType::create());
        FakeDeviceType::Script other;
        other.outputs = std::move (otherOutputs);
        manager.addAudioDeviceType (std::make_unique<FakeDeviceType> ("Fake", other));
        // With an empty list of other outputs the fake type has no device to open either, so the
        // manager ends up with none.
        restoreDeviceSetup (manager, 2, 2, &saved, {}, "start", bridgeTypeName);
    }

    /** Counts the device blocks it is given. */
    class BlockCounter : public juce::AudioIODeviceCallback
    {
    public:
        // Atomic because JACK's blocks are counted on the device's thread while the test reads the
        // count on the message thread.
        std::atomic<int> blocks { 0 };

        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int frames,
                                               const juce::AudioIODeviceCallbackContext&) override
        {
            // The outputs are silenced because a device callback must fill each buffer it is
            // given.
            for (int c = 0; c < numOutputs; ++c)
                juce::FloatVectorOperations::clear (outputs[c], frames);

            blocks.fetch_add (1);
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
    };
}

TEST (DeviceWatch, UnplugFallsBackAndReplugReturnsWhileTheSavedSetupStaysTheUsers)
{
    Rig rig;
    ASSERT_EQ ("USB", rig.output());
    EXPECT_EQ ("USB", rig.savedOutput());

    rig.plug ({ "Speakers" });
    EXPECT_TRUE (rig.watch.isWaiting());
    EXPECT_EQ ("Speakers", rig.output());
    EXPECT_NE (nullptr, rig.manager.getCurrentAudioDevice());
    EXPECT_EQ ("USB", rig.savedOutput());
    EXPECT_TRUE (rig.lines.joinIntoString ("\n").contains (juce::String::fromUTF8 ("쓰던 장치가 사라짐 (입력 '' · 출력 'USB'): 기본 장치로")))
        << rig.lines.joinIntoString ("\n");

    rig.plug ({ "Speakers", "USB" });
    EXPECT_FALSE (rig.watch.isWaiting());
    EXPECT_EQ ("USB", rig.output());
    EXPECT_EQ ("USB", rig.savedOutput());
    // Only the start of the newest line is compared, which leaves the text after the colon free.
    EXPECT_TRUE (rig.lines[rig.lines.size() - 1].startsWith (juce::String::fromUTF8 ("사라졌던 장치가 돌아와 원래 장치로: ")))
        << rig.lines.joinIntoString ("\n");
}

TEST (DeviceWatch, ASavedDeviceMissingAtStartIsOpenedWhenItArrives)
{
    juce::AudioDeviceManager manager;
    FakeDeviceType::Script script;
    script.outputs = { "Speakers" };
    auto fake = std::make_unique<FakeDeviceType> ("Fake", script);
    auto* type = fake.get();
    manager.addAudioDeviceType (std::move (fake));
    audiosetup::Setup chosen;
    // "USB" is absent from the script at this point, so the restore lands on "Speakers" and the
    // watch has to wait from its very start.
    chosen.outputDeviceName = "USB";
    chosen.sampleRate = 48000;
    chosen.bufferSize = 128;
    const auto saved = makeDeviceSetupXml ("Fake", chosen);
    restoreDeviceSetup (manager, 0, 2, saved.get(), {}, "start", bridgeTypeName);
    ASSERT_EQ ("Speakers", manager.getAudioDeviceSetup().outputDeviceName);
    juce::StringArray lines;
    DeviceWatch watch (manager, [&] (const juce::String& l) { lines.add (l); }, bridgeTypeName);
    watch.start();
    EXPECT_TRUE (watch.isWaiting());

    type->script.outputs = { "Speakers", "USB" };
    watch.rescanDevices();
    watch.handlePendingChange();
    EXPECT_FALSE (watch.isWaiting());
    EXPECT_EQ ("USB", manager.getAudioDeviceSetup().outputDeviceName) << lines.joinIntoString ("\n");
    // 128 is not the fake's default, which is 64, the first of its sizes, so reopening at the
    // default size would fail here.
    EXPECT_EQ (128, manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples());
    EXPECT_TRUE (saved->isEquivalentTo (watch.stateToSave().get(), false)) << describeSavedSetup (watch.stateToSave().get());
}

TEST (DeviceWatch, AStalledListedDeviceIsReopenedOnce)
{
    Rig rig;
    auto* device = rig.manager.getCurrentAudioDevice();
    ASSERT_NE (nullptr, device);
    // Stopped behind the manager's back: the device stays open and listed, but its callback is
    // gone and isPlaying() turns false.
    device->stop();
    rig.watch.armStallCheck();
    ASSERT_TRUE (test::pumpMessagesUntil ([&]
    {
        // The current device is fetched anew in each round, because a reopen may replace the
        // object that `device` points to.
        auto* now = rig.manager.getCurrentAudioDevice();
        return now != nullptr && now->isPlaying();
    }, 10000));
    EXPECT_EQ ("USB", rig.output());
    EXPECT_TRUE (rig.lines[rig.lines.size() - 1].startsWith (
        juce::String::fromUTF8 ("장치가 목록에 있는데 멈춘 채 남아 같은 설정으로 다시 엶: ")));
}

TEST (DeviceWatch, StandsAsideWhileTheBridgeIsTheDevice)
{
    Rig rig;
    // Passing false keeps this switch from counting as the user's choice. The list that changes
    // next belongs to "Fake", no longer the current type, so losing "USB" there must cause neither
    // waiting nor a switch back.
    rig.manager.setCurrentAudioDeviceType (bridgeTypeName, false);
    rig.plug ({ "Speakers" });
    EXPECT_FALSE (rig.watch.isWaiting());
    EXPECT_EQ (bridgeTypeName, rig.manager.getCurrentAudioDeviceType());
}

TEST (DeviceWatch, AJackServerThatStopsAndStartsAgainIsFoundAgain)
{
    RAVU_SKIP_WITH_JACK_UNDER_THREAD_SANITIZER();
    test::JackServer server;
    // A client that connects proves the server is up before the manager looks for a default
    // device; it is closed at once because nothing else needs it.
    auto* observer = server.connect ("ravu-observer");
    ASSERT_NE (observer, nullptr) << server.whatWentWrong();
    jack_client_close (observer);

    juce::AudioDeviceManager manager;
    ASSERT_EQ (test::openDefaultDevice (manager), "");
    ASSERT_EQ (manager.getCurrentAudioDeviceType(), "JACK");
    juce::StringArray lines;
    DeviceWatch watch (manager, [&] (const juce::String& line) { lines.add (line); }, bridgeTypeName);
    watch.start();
    BlockCounter counter;
    manager.addAudioCallback (&counter);
    // A block is 256 frames at 48 kHz, about 5.3 ms, so more than 10 blocks means roughly 60 ms of
    // running audio.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return counter.blocks.load() > 10; }));

    server.stop();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return watch.isWaiting(); }, 20000)) << lines.joinIntoString ("\n");
    // No other device stands in here, unlike after the unplug in the scripted test.
    EXPECT_EQ (manager.getCurrentAudioDevice(), nullptr);

    server.start();
    // The counter stays attached to the manager across the outage, so the old count is noted and
    // only blocks beyond it show that audio runs again.
    const auto before = counter.blocks.load();
    EXPECT_TRUE (test::pumpMessagesUntil ([&]
    {
        auto* device = manager.getCurrentAudioDevice();
        return device != nullptr && device->isPlaying() && counter.blocks.load() > before + 10;
    }, 20000)) << lines.joinIntoString ("\n") << server.whatWentWrong();
    EXPECT_FALSE (watch.isWaiting());
    EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, "system");

    // The counter is destroyed before the manager, which would otherwise keep a pointer to it.
    manager.removeAudioCallback (&counter);
    watch.stop();
    manager.closeAudioDevice();
}

TEST (DeviceWatch, ASavedJackSetupIsOpenedOnceItsServerStartsAfterTheProgram)
{
    RAVU_SKIP_WITH_JACK_UNDER_THREAD_SANITIZER();

    for (const bool standIn : { true, false })
    {
        SCOPED_TRACE (standIn ? "another type's device stands in" : "no device stands in");
        // Made inside the loop, so each pass ends its server and releases the lock before the next
        // takes it; two alive at once would leave the second waiting for that lock.
        test::JackServer server;
        // Shows that jackd works here before the test takes it away, so a later failure is not
        // merely a server that cannot run.
        ASSERT_TRUE (startsAndStops (server)) << server.whatWentWrong();
        juce::AudioDeviceManager manager;
        const auto saved = savedJackSetup();
        restoreWithTheServerAway (manager, standIn ? juce::StringArray { "Speakers" } : juce::StringArray {}, saved);
        // Confirms the starting point of each pass: a device is open only when "Speakers" was
        // offered.
        ASSERT_EQ (standIn, manager.getCurrentAudioDevice() != nullptr);
        juce::StringArray lines;
        DeviceWatch watch (manager, [&] (const juce::String& line) { lines.add (line); }, bridgeTypeName);
        watch.start();
        BlockCounter counter;
        manager.addAudioCallback (&counter);

        server.start();
        EXPECT_TRUE (test::pumpMessagesUntil ([&]
        {
            auto* device = manager.getCurrentAudioDevice();
            return device != nullptr && device->isPlaying() && device->getTypeName() == "JACK" && counter.blocks.load() > 10;
        }, 20000)) << lines.joinIntoString ("\n") << server.whatWentWrong();
        EXPECT_FALSE (watch.isWaiting());
        EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, "system");
        EXPECT_TRUE (saved.isEquivalentTo (watch.stateToSave().get(), false)) << describeSavedSetup (watch.stateToSave().get());

        manager.removeAudioCallback (&counter);
        watch.stop();
        manager.closeAudioDevice();
    }
}

// The user's own choice of another driver, made while the saved server was away, stands.
TEST (DeviceWatch, AJackServerStartingLaterDoesNotUndoAnotherDriverTheUserChoseMeanwhile)
{
    RAVU_SKIP_WITH_JACK_UNDER_THREAD_SANITIZER();

    test::JackServer server;
    ASSERT_TRUE (startsAndStops (server)) << server.whatWentWrong();
    juce::AudioDeviceManager manager;
    restoreWithTheServerAway (manager, { "Speakers", "Headphones" }, savedJackSetup());
    juce::StringArray lines;
    DeviceWatch watch (manager, [&] (const juce::String& line) { lines.add (line); }, bridgeTypeName);
    watch.start();
    ASSERT_TRUE (watch.isWaiting());

    auto chosen = manager.getAudioDeviceSetup();
    chosen.outputDeviceName = "Headphones";
    ASSERT_EQ (manager.setAudioDeviceSetup (chosen, true), "");
    // The manager announces changes through the message loop, so the test pumps until the watch
    // would save "Headphones"; only then may the server return.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return describeSavedSetup (watch.stateToSave().get()).contains ("Headphones"); }))
        << describeSavedSetup (watch.stateToSave().get());

    server.start();
    auto* jack = findDriver (manager, "JACK");
    ASSERT_NE (jack, nullptr);
    // Waits until the JACK type lists its device again; without this, the checks below could pass
    // simply because the server was not yet visible.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return jack->getDeviceNames (false).contains ("system"); }, 20000))
        << server.whatWentWrong();
    // Has the watch deal with any change still pending, so the checks see its decision and not the
    // state before it.
    watch.handlePendingChange();

    EXPECT_EQ (manager.getCurrentAudioDeviceType(), "Fake") << lines.joinIntoString ("\n");
    EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, "Headphones");
    watch.stop();
    manager.closeAudioDevice();
}

} // namespace ravu::core::audiosetup
