/*
 * Drives CorvelEngine through its public calls and checks what comes out: the lines CorvelCalls
 * records for each session, the samples that process writes back into its block, the meters, the
 * state of a scripted JUCE device, and thread wake counts. Each test builds its own host, and the
 * helpers at the top supply a device, a host with self-monitoring on, or a whole signal. Joining
 * or leaving a group can replace the session, so tests read sessionHandles() again after such a
 * step. Some tests run process on a second thread while the test thread changes settings and pumps
 * messages. The TimerThread tests need no engine and measure juce::Timer itself.
 */
#include "engine/host/CorvelEngine.h"

#include "CorvelCalls.h"
#include "EngineRig.h"
#include "engine/FakeDeviceType.h"
#include "engine/MessagePump.h"
#include "support/LogCapture.h"
#include "support/ThreadWakeups.h"
#include "support/TimeFactor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <regex>
#include <thread>

namespace ravu::engine
{
namespace
{
    using test::BlockSource;

    /** Offers the scripted type to the manager and opens its device "Box" at 48000 Hz and 256
        samples with the lowest inputs turned on; the manager's error. */
    juce::String openBox (juce::AudioDeviceManager& manager, test::FakeDeviceType::Script script, int inputs)
    {
        // The script is a by-value copy, so the caller's stays as it was. The names given here
        // must equal those put into the setup below, or the manager finds no such device.
        script.inputs = script.outputs = { "Box" };
        manager.addAudioDeviceType (std::make_unique<test::FakeDeviceType> ("Fake", script));
        manager.setCurrentAudioDeviceType ("Fake", true);
        auto setup = manager.getAudioDeviceSetup();
        setup.inputDeviceName = setup.outputDeviceName = "Box";
        setup.sampleRate = 48000.0;
        setup.bufferSize = 256;
        // With the default left on, JUCE replaces the channel set below with its own choice, and
        // the test could not decide how many inputs start open.
        setup.useDefaultInputChannels = false;
        setup.inputChannels.clear();
        setup.inputChannels.setRange (0, inputs, true);
        // The true marks the setup as explicitly chosen. JUCE's createStateXml returns null until
        // there has been such a choice, and a later test compares that state.
        return manager.setAudioDeviceSetup (setup, true);
    }

    /** An engine host with no socket over the device manager. */
    CorvelEngine::Options onDevice (juce::AudioDeviceManager& manager)
    {
        CorvelEngine::Options options;
        options.udpPort = -1;
        // The lambda holds a reference, so the manager has to outlive the host. Tests get this by
        // declaring the manager first, since locals are destroyed in reverse order.
        options.deviceManager = [&manager] { return &manager; };
        return options;
    }

    /** An offline host that plays its input back (self-monitor on) with the ear guard off. */
    std::unique_ptr<CorvelEngine> monitoringHost (CorvelEngine::Options options = test::offlineOptions())
    {
        auto host = std::make_unique<CorvelEngine> (std::move (options));
        host->setSelfMonitor (true);
        // With the guard at 0 the output keeps its level above full scale, which the gain and
        // block-splitting tests rely on when they compare samples or ratios.
        host->setEarGuardMode (0);
        return host;
    }

    /** Runs the signal through the host in blocks of blockFrames; returns both output channels. */
    std::array<std::vector<float>, 2> play (CorvelEngine& host, int totalFrames, int blockFrames)
    {
        // A new source for each call gives two hosts the same signal from its start, so their
        // outputs can be compared sample by sample.
        BlockSource source (0.3f, 997.0);
        std::array<std::vector<float>, 2> out;

        for (int done = 0; done < totalFrames; done += blockFrames)
        {
            // The last block is cut to what remains: 100 frames in blocks of 48 go as 48, 48 and
            // 4. The buffer is a reference, and process replaces the input in it with the output
            // that is copied out below.
            auto& buffer = source.next (std::min (blockFrames, totalFrames - done));
            host.process (buffer, 1);

            for (int c = 0; c < 2; ++c)
                out[size_t (c)].insert (out[size_t (c)].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
        }

        return out;
    }

    using Lines = std::vector<std::string>;

    /** What a session with every setting at its start is given after its creation. */
    const Lines startingSettings { "set_send_format 1 2", "set_send_gain 1", "set_send_muted 0", "set_self_monitor 0",
                                   "set_self_monitor_gain 1", "set_self_monitor_pan 0", "set_master_gain 1",
                                   "set_monitor_muted 0", "set_file_gain 1", "set_device_latency 0 0" };

    /** The lines a session was given after its creation and its starting settings. */
    Lines sentLater (const test::CorvelCalls& calls, const CorvelEngine& host)
    {
        // Looks up the host's current session, so lines given to a session that has since been
        // replaced are not in the result.
        const auto lines = calls.session (host.sessionHandles()->control);
        // One creation line and ten starting settings make 11 lines, so later ones begin at index
        // 11. A shorter or equal list gives an empty result, which also keeps the iterators within
        // the vector.
        return lines.size() > 1 + startingSettings.size() ? Lines (lines.begin() + 1 + long (startingSettings.size()), lines.end())
                                                          : Lines {};
    }
}

TEST (CorvelEngineTest, ASessionIsCreatedWithItsValuesAndGivenEveryStoredSetting)
{
    using testing::ElementsAre;
    using testing::ElementsAreArray;
    // Declared before the host, because the host already creates its offline session while it is
    // being constructed.
    test::CorvelCalls calls;
    CorvelEngine host ({});

    const auto offline = calls.session (host.sessionHandles()->control);
    // An ASSERT, as the lines below index offline[0] and step past it, which needs at least one
    // line.
    ASSERT_EQ (offline.size(), 1 + startingSettings.size());
    // The host has not been prepared, so the session carries 48000 Hz and 2048 frames. The pattern
    // takes any 32 lowercase hex digits, so the test does not depend on the identifier's value.
    EXPECT_TRUE (std::regex_match (offline[0], std::regex ("engine_create ravu-local/[0-9a-f]{32}/local rate 48000 block 2048 "
                                                           "latency 2 format 1 channels 2 bitrate 128000 version 1")))
        << offline[0];
    EXPECT_EQ (Lines (offline.begin() + 1, offline.end()), startingSettings);

    // Everything from here to the login changes stored values while the offline session is in
    // place; the room session created by the join must then start with them. In numbers, -6 dB is
    // 10^(-6/20) = 0.501187, -12 dB is 0.251189, -80 dB is 0.0001, and a pan of -40 becomes -0.4.
    host.prepare (44100.0, 256);
    host.setInputChannels (1, 1);
    host.setSendMuted (true);
    host.setSendGainDb (-6.0f);
    host.setSelfMonitor (true);
    host.setSelfMonitorGainDb (-12.0f);
    host.setSelfMonitorPan (-40);
    host.setMasterVolumeDb (-80.0f);
    host.setFileGainDb (-6.0f);
    ASSERT_TRUE (host.connectServer ("127.0.0.1", 9, "alice", "secret"));
    host.joinGroup ("band", "pw");

    const Lines roomSettings { "set_send_format 1 1", "set_send_gain 0.501187", "set_send_muted 1", "set_self_monitor 1",
                               "set_self_monitor_gain 0.251189", "set_self_monitor_pan -0.4", "set_master_gain 0.0001",
                               "set_monitor_muted 0", "set_file_gain 0.501187", "set_device_latency 0 0" };
    // The join installed another session, so the handle is read again; the earlier one would still
    // lead to the offline lines.
    auto room = calls.session (host.sessionHandles()->control);
    ASSERT_FALSE (room.empty());
    EXPECT_EQ (room[0], "engine_create band/pw/alice rate 44100 block 256 latency 2 format 1 channels 1 bitrate 128000 version 1");
    EXPECT_THAT (Lines (room.begin() + 1, room.end()), ElementsAreArray (roomSettings));

    // Muted before leaving, so the home session has to be created with the mute already in force.
    // The self-monitor setting itself is still on, yet it is sent as 0.
    host.setMonitorMuted (true);
    host.leaveGroup ("band");
    const auto home = calls.session (host.sessionHandles()->control);
    ASSERT_FALSE (home.empty());
    EXPECT_TRUE (std::regex_match (home[0], std::regex ("engine_create ravu-local/[0-9a-f]{32}/alice rate 44100 block 256 "
                                                        "latency 2 format 1 channels 1 bitrate 128000 version 1")))
        << home[0];
    EXPECT_THAT (Lines (home.begin() + 1, home.end()),
                 ElementsAre ("set_send_format 1 1", "set_send_gain 0.501187", "set_send_muted 1", "set_self_monitor 0",
                              "set_self_monitor_gain 0.251189", "set_self_monitor_pan -0.4", "set_master_gain 0.0001",
                              "set_monitor_muted 1", "set_file_gain 0.501187", "set_device_latency 0 0"))
        << "a muted monitor keeps the self-monitor off";
}

TEST (CorvelEngineTest, EachSettingReachesTheRunningSessionAsTheEngineTakesIt)
{
    using Change = std::function<void (CorvelEngine&)>;
    // Builds the full settings list for the two changes that make the host send everything again.
    // Index 3 is set_self_monitor and index 7 is set_monitor_muted, so reordering startingSettings
    // means changing these indices too.
    const auto everything = [] (const char* selfMonitor, const char* monitorMuted)
    {
        auto lines = startingSettings;
        lines[3] = std::string ("set_self_monitor ") + selfMonitor;
        lines[7] = std::string ("set_monitor_muted ") + monitorMuted;
        return lines;
    };

    // Each row holds the exact lines expected after one change. Above a ceiling the limit is sent:
    // 20 dB would be a factor of 10, but send stops at 4 and master at 2. At a floor the gain is a
    // true 0, where -60 dB by formula would be 0.001. File gain has no such zero: -50 dB is held
    // at -30 dB, or 0.0316228. An empty list means the running session is told nothing.
    const struct { const char* what; Change change; Lines sent; } cases[] = {
        { "send muted", [] (CorvelEngine& e) { e.setSendMuted (true); }, { "set_send_muted 1" } },
        { "send gain -6 dB", [] (CorvelEngine& e) { e.setSendGainDb (-6.0f); }, { "set_send_gain 0.501187" } },
        { "send gain at its floor", [] (CorvelEngine& e) { e.setSendGainDb (-60.0f); }, { "set_send_gain 0" } },
        { "send gain above its ceiling", [] (CorvelEngine& e) { e.setSendGainDb (20.0f); }, { "set_send_gain 4" } },
        { "self-monitor gain -20 dB", [] (CorvelEngine& e) { e.setSelfMonitorGainDb (-20.0f); }, { "set_self_monitor_gain 0.1" } },
        { "self-monitor gain at its floor", [] (CorvelEngine& e) { e.setSelfMonitorGainDb (-60.0f); }, { "set_self_monitor_gain 0" } },
        { "self-monitor gain above its ceiling", [] (CorvelEngine& e) { e.setSelfMonitorGainDb (20.0f); }, { "set_self_monitor_gain 4" } },
        { "self-monitor pan right", [] (CorvelEngine& e) { e.setSelfMonitorPan (40); }, { "set_self_monitor_pan 0.4" } },
        { "self-monitor pan beyond left", [] (CorvelEngine& e) { e.setSelfMonitorPan (-250); }, { "set_self_monitor_pan -1" } },
        { "master -80 dB", [] (CorvelEngine& e) { e.setMasterVolumeDb (-80.0f); }, { "set_master_gain 0.0001" } },
        { "master at its floor", [] (CorvelEngine& e) { e.setMasterVolumeDb (-100.0f); }, { "set_master_gain 0" } },
        { "master above its ceiling", [] (CorvelEngine& e) { e.setMasterVolumeDb (20.0f); }, { "set_master_gain 2" } },
        { "file gain -6 dB", [] (CorvelEngine& e) { e.setFileGainDb (-6.0f); }, { "set_file_gain 0.501187" } },
        { "file gain above +10 dB", [] (CorvelEngine& e) { e.setFileGainDb (20.0f); }, { "set_file_gain 3.16228" } },
        { "file gain below -30 dB", [] (CorvelEngine& e) { e.setFileGainDb (-50.0f); }, { "set_file_gain 0.0316228" } },
        { "one input channel", [] (CorvelEngine& e) { e.setInputChannels (0, 1); }, { "set_send_format 1 1" } },
        { "inputs 3-4", [] (CorvelEngine& e) { e.setInputChannels (2, 2); }, { "set_send_format 1 2" } },
        { "self-monitor on", [] (CorvelEngine& e) { e.setSelfMonitor (true); }, everything ("1", "0") },
        { "monitor muted", [] (CorvelEngine& e) { e.setMonitorMuted (true); }, everything ("0", "1") },
        { "default buffer mode: for slots yet to open", [] (CorvelEngine& e) { e.setDefaultBufferMode (1); }, {} },
        { "a peer's mix without its slot", [] (CorvelEngine& e) { e.setPeerGainDb ("bob", -6.0f); e.setPeerBufferMode ("bob", 1); }, {} },
        { "ear guard: the host's own", [] (CorvelEngine& e) { e.setEarGuardMode (2); }, {} },
    };

    for (const auto& c : cases)
    {
        // New for each row, so that neither recorded lines nor settings carry over from the row
        // before.
        test::CorvelCalls calls;
        CorvelEngine host (test::offlineOptions());
        c.change (host);
        EXPECT_EQ (sentLater (calls, host), c.sent) << c.what;
    }
}

// The ear guard is the host's own: its mode shows in the output's peak as a passage above full
// scale begins, before the loudness measure has risen.
TEST (CorvelEngineTest, TheEarGuardModeHoldsTheOutputUnderItsCeiling)
{
    // An empty ceiling means the guard must leave the signal alone. Modes outside 0 to 2 act as
    // the nearest end: 7 holds at -4 dB like 2, and -3 is off like 0.
    const struct { const char* what; int mode; std::optional<double> ceilingDb; } cases[] = {
        { "off", 0, std::nullopt }, { "normal", 1, -1.0 }, { "strong", 2, -4.0 }, { "above strong", 7, -4.0 },
        { "below off", -3, std::nullopt },
    };

    for (const auto& c : cases)
    {
        auto host = monitoringHost();
        host->prepare (48000.0, 48);
        // 6 dB is a factor of about 1.995, so the later level of 0.99 comes out above full scale
        // and gives the guard something to hold down.
        host->setSelfMonitorGainDb (6.0f);
        host->setEarGuardMode (c.mode);
        BlockSource source (0.01f, 997.0);

        // 200 blocks of 48 frames are 200 ms of quiet signal, so the loud passage meets a host
        // that has settled at a low level.
        for (int block = 0; block < 200; ++block)
            host->process (source.next (48), 1);

        source.level = 0.99f;
        float peak = 0.0f;

        // Two blocks are 96 frames, or 2 ms: the peak is taken right at the onset, which a guard
        // reacting only to measured loudness would let through.
        for (int block = 0; block < 2; ++block)
        {
            auto& buffer = source.next (48);
            host->process (buffer, 1);
            peak = std::max ({ peak, buffer.getMagnitude (0, 0, 48), buffer.getMagnitude (1, 0, 48) });
        }

        if (c.ceilingDb.has_value())
            EXPECT_NEAR (20.0 * std::log10 (peak), *c.ceilingDb, 0.01) << c.what;
        else
            EXPECT_GT (peak, 1.1f) << c.what << ": untouched";
    }
}

TEST (CorvelEngineTest, BlocksAboveTheEngineLimitGoInPieces)
{
    // Each block is larger than the host can handle at once: 5000 frames over a limit of 2048 need
    // at least three pieces, and 2000 over 512 at least four. A prepared value of 0 means prepare
    // is never called.
    const struct { const char* what; double rate; int prepared; int block; } cases[] = {
        { "never prepared: engine blocks of 2048", 0.0, 0, 5000 },
        { "prepared for 512", 48000.0, 512, 2000 },
        { "prepared for 32, scratch of 64", 48000.0, 32, 300 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Two separate hosts, because a host carries state from block to block and a second signal
        // through the same one would not start from the same point.
        auto reference = monitoringHost(), subject = monitoringHost();

        for (auto* host : { reference.get(), subject.get() })
            if (c.prepared > 0)
                host->prepare (c.rate, c.prepared);

        // Blocks of 16 frames are below every limit in the table, so this run is never split and
        // shows what the split one must equal. Both runs have the same total length, which keeps
        // the indices below in range.
        const auto expected = play (*reference, 4 * c.block, 16);
        const auto got = play (*subject, 4 * c.block, c.block);
        float loudest = 0.0f;

        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < expected[ch].size(); ++i)
            {
                ASSERT_NEAR (got[ch][i], expected[ch][i], 1e-6f) << "channel " << ch << " sample " << i;
                loudest = std::max (loudest, std::abs (got[ch][i]));
            }

        // Two silent outputs would also agree, so the comparison counts only if something was
        // heard.
        EXPECT_GT (loudest, 0.05f);
    }
}

TEST (CorvelEngineTest, OutputMeterHoldsItsPeakFor25Ms)
{
    auto host = monitoringHost();
    host->prepare (48000.0, 120);
    // 100 ms at the lower level 0.3 lets the output settle, so that the single block at 0.6 that
    // follows sets a new peak.
    play (*host, 4800, 120);
    BlockSource source (0.6f);
    host->process (source.next (120), 1);
    const auto loud = host->outputLevel (-1);
    ASSERT_GT (loud, 0.1f);

    source.level = 0.0f;

    // A block of 120 frames at 48 kHz lasts 2.5 ms, so ten silent blocks are the 25 ms of hold and
    // the reading must stay exactly equal. The eleventh is past the hold, and the reading must
    // have dropped.
    for (int block = 1; block <= 11; ++block)
    {
        host->process (source.next (120), 1);

        if (block <= 10)
            EXPECT_FLOAT_EQ (host->outputLevel (-1), loud) << "block " << block;
    }

    EXPECT_LT (host->outputLevel (-1), loud);
}

TEST (CorvelEngineTest, CallbackStatisticsRestartWhenTaken)
{
    auto host = monitoringHost();
    BlockSource source (0.1f);

    // The smallest block comes second and the largest last, so a minimum that merely kept the
    // first or the last size would fail.
    for (const int frames : { 200, 100, 300 })
        host->process (source.next (frames), 1);

    const auto first = host->takeCallbackStats();
    EXPECT_EQ (first.callbacks, 3);
    EXPECT_EQ (first.frames, 600);
    EXPECT_EQ (first.minFrames, 100);
    EXPECT_EQ (first.maxFrames, 300);

    // Nothing ran since the last take, so this must report zeros throughout, including the
    // minimum, which must not show a leftover or a large starting value.
    const auto second = host->takeCallbackStats();
    EXPECT_EQ (second.callbacks, 0);
    EXPECT_EQ (second.frames, 0);
    EXPECT_EQ (second.minFrames, 0);
    EXPECT_EQ (second.maxFrames, 0);
    EXPECT_EQ (second.maxGapMs, 0.0f);
}

TEST (CorvelEngineTest, GainsGoToTheEngineThroughTheirFloorsAndCeilings)
{
    using Setter = void (*) (CorvelEngine&, float);
    using Reading = float (*) (CorvelEngine&);
    const Setter send = [] (CorvelEngine& e, float dB) { e.setSendGainDb (dB); };
    const Setter monitor = [] (CorvelEngine& e, float dB) { e.setSelfMonitorGainDb (dB); };
    const Setter master = [] (CorvelEngine& e, float dB) { e.setMasterVolumeDb (dB); };
    const Reading sent = [] (CorvelEngine& e) { return e.sendLevel (0); };
    const Reading heard = [] (CorvelEngine& e) { return e.outputLevel (0); };

    // Measures by signal level the same limits that the recorded lines show elsewhere. Send gain
    // is read at the send meter; self-monitor and master gain are read at the output.
    const struct { const char* what; Setter set; Reading read; float dB; float factor; } cases[] = {
        { "send at its floor", send, sent, -60.0f, 0.0f },
        { "send above its ceiling", send, sent, 20.0f, 4.0f },
        { "send -6 dB", send, sent, -6.0f, 0.501187f },
        { "self-monitor at its floor", monitor, heard, -60.0f, 0.0f },
        { "self-monitor above its ceiling", monitor, heard, 20.0f, 4.0f },
        { "master -80 dB", master, heard, -80.0f, 1e-4f },
        { "master at its floor", master, heard, -100.0f, 0.0f },
        { "master above its ceiling", master, heard, 20.0f, 2.0f },
    };

    // A new host for each reading, so no earlier gain or held peak leaks in. 48000 / 5 is 9600
    // frames, or 40 blocks and 200 ms, which gives the gain time to reach its value.
    const auto levelWith = [] (Setter set, Reading read, float dB)
    {
        auto host = monitoringHost();
        host->prepare (48000.0, 240);
        set (*host, dB);
        play (*host, 48000 / 5, 240);
        return read (*host);
    };

    for (const auto& c : cases)
    {
        // The level at 0 dB is the divisor, which cancels the source's level and leaves the gain
        // factor alone. It must be well above zero for the ratio to mean anything.
        const auto unity = levelWith (c.set, c.read, 0.0f);
        ASSERT_GT (unity, 0.1f) << c.what;
        // The tolerance is a thousandth of the factor plus 1e-7: 0.004 for a factor of 4, and just
        // 1e-7 for a factor of 0, so a floor has to be real silence.
        EXPECT_NEAR (levelWith (c.set, c.read, c.dB) / unity, c.factor, c.factor * 1e-3f + 1e-7f) << c.what;
    }
}

TEST (CorvelEngineTest, SessionChangesUnderARunningAudioThread)
{
    CorvelEngine::Options options;
    auto host = monitoringHost (std::move (options));
    // Nothing listens there: the login stays wanted, which is all a group join needs here.
    ASSERT_TRUE (host->connectServer ("127.0.0.1", 9, "alice", "secret"));

    // Shared with the audio thread by reference, hence atomic, and declared before the thread so
    // that they outlive it.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, loudBlocks { 0 };
    std::thread audio ([&]
    {
        BlockSource source (0.3f);

        while (running.load())
        {
            auto& buffer = source.next (240);
            host->process (buffer, 1);
            blocks.fetch_add (1);
            loudBlocks.fetch_add (buffer.getMagnitude (0, 0, 240) > 0.05f ? 1 : 0);
            std::this_thread::yield();
        }
    });

    const auto* offline = host->sessionHandles();

    // The password runs pw0, pw1, pw2 and round again, so each join differs from the one before
    // and asks for another session. Prepare runs on every fifth pass, alternating 44100 and 48000
    // Hz, and the group is left on every fourth. The last pass, 29, does not leave, so the loop
    // ends in the room.
    for (int i = 0; i < 30; ++i)
    {
        host->joinGroup ("band", "pw" + juce::String (i % 3));
        // An EXPECT, not an ASSERT: returning from the test here would destroy a joinable
        // std::thread, which ends the whole program.
        EXPECT_TRUE (host->isSessionOnline());

        if (i % 5 == 0)
            host->prepare (i % 10 == 0 ? 44100.0 : 48000.0, 240);

        if (i % 4 == 0)
            host->leaveGroup ("band");

        // Waits for at least three more blocks before the next change, so the audio thread really
        // runs on what this pass installed. The count is read when the lambda is made, after the
        // changes.
        test::pumpMessagesUntil ([&, seen = blocks.load()] { return blocks.load() > seen + 2; });
    }

    // Counted from after the last change, so loud blocks from earlier sessions cannot satisfy the
    // check.
    const auto before = loudBlocks.load();
    test::pumpMessagesUntil ([&] { return loudBlocks.load() > before + 20; });
    running = false;
    audio.join();

    EXPECT_GT (loudBlocks.load(), before + 20) << "every new session receives the settings, self-monitoring included";
    EXPECT_NE (host->sessionHandles(), nullptr);
    (void) offline;
}

TEST (CorvelEngineTest, WithoutARoomTheDevicesBlocksWakeTheTimerOnlyForTheSlowLook)
{
    auto host = monitoringHost ({});   // with its network side, at home
    host->prepare (48000.0, 256);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        BlockSource source (0.3f);
        // At the device's pace: 256 frames at 48 kHz.
        for (auto due = std::chrono::steady_clock::now(); running.load(); std::this_thread::sleep_until (due))
        {
            host->process (source.next (256), 1);
            blocks.fetch_add (1);
            // The due time moves by a fixed step rather than from the moment of waking, so one
            // late wake does not slow the overall pace. 256 / 48000 s is 5.333 ms.
            due += std::chrono::microseconds (5333);
        }
    });

    // About 320 ms of running first, so wakes caused by starting up stay out of the count.
    test::pumpMessagesAsleepUntil ([&] { return blocks.load() > 60; });
    auto before = test::threadWakeups();
    const auto ownBefore = test::wakeupsOfThisThread();
    const auto seen = blocks.load();
    // 190 blocks at 5.333 ms are close to one second, so the limits below read as wakes per
    // second.
    test::pumpMessagesAsleepUntil ([&] { return blocks.load() > seen + 190; });
    const auto own = test::wakeupsOfThisThread() - ownBefore;
    // Taken while the audio thread still runs, so that stopping and joining it adds nothing to the
    // counts.
    auto after = test::threadWakeups();
    running = false;
    audio.join();

    // The message thread wakes for the slow look alone; a 50 Hz poll would add fifty.
    EXPECT_LE (own, 20u);
    // Without this check a missing or renamed thread would read as 0 in both maps, and the limit
    // below would pass with nothing measured.
    ASSERT_EQ (after.count ("Ravu UDP send"), 1u);
    EXPECT_LE (after["Ravu UDP send"] - before["Ravu UDP send"], 10u) << "a wake for each of 190 blocks that no one sends";
}

// The framework's timers wait only for the first one due, and each pass takes the time since the
// last one off every countdown; a timer started in between still waits its whole interval,
// wherever in that wait it starts.
TEST (TimerThread, ATimerStartedWhileTheThreadSleepsWaitsItsWholeInterval)
{
    struct Idle : juce::Timer
    {
        void timerCallback() override {}
    } farOff;
    farOff.startTimer (60000); // the thread's only due time is far away: it sleeps its longest
    struct Once : juce::Timer
    {
        // Zero stands for not fired yet. A plain integer is enough, as JUCE calls timers on the
        // message thread, the same one that pumps and reads it here.
        juce::uint32 firedAt = 0;
        void timerCallback() override
        {
            firedAt = juce::Time::getMillisecondCounter();
            // A JUCE timer repeats until it is stopped, and a second call would overwrite the time
            // of the first.
            stopTimer();
        }
    };
    // Several points within the wait, because the error would depend on the time already slept: at
    // 400 ms in, taking those 400 off a new 300 ms countdown would make the timer due at once.
    for (const juce::uint32 into : { 150u, 400u, 650u, 900u })
    {
        const auto until = juce::Time::getMillisecondCounter() + into;
        test::pumpMessagesUntil ([&] { return juce::Time::getMillisecondCounter() >= until; }, (int) into + 1000);
        Once once;
        // Read before startTimer, so that a millisecond passing between the two lines cannot make
        // a correct wait look short.
        const auto started = juce::Time::getMillisecondCounter();
        once.startTimer (300);
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return once.firedAt != 0; }));
        EXPECT_GE (once.firedAt - started, 300u) << into << " ms into the sleep";
    }
}

// A due timer wakes the message thread alone, once a pass: no timer thread wakes first to post to it.
TEST (TimerThread, APassWakesOnlyTheMessageThreadOnce)
{
    struct Ticking : juce::Timer
    {
        std::atomic<int> ticks { 0 };
        void timerCallback() override { ticks.fetch_add (1); }
    } ticking;
    ticking.startTimer (20);
    // Three ticks first, so the timer is in its steady rhythm before the counts are taken.
    ASSERT_TRUE (test::pumpMessagesAsleepUntil ([&] { return ticking.ticks.load() >= 3; }));

    auto before = test::threadWakeups();
    const auto ownBefore = test::wakeupsOfThisThread();
    const auto first = ticking.ticks.load();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE (test::pumpMessagesAsleepUntil ([&] { return ticking.ticks.load() >= first + 40; }));
    const auto took = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count();
    auto after = test::threadWakeups();
    const auto own = test::wakeupsOfThisThread() - ownBefore;
    const auto passes = ticking.ticks.load() - first;
    ticking.stopTimer();

    // A difference of 0 also holds when no thread of that name exists, since both lookups then
    // give 0.
    EXPECT_EQ (after["JUCE Timer"] - before["JUCE Timer"], 0u);
    // For 40 passes this allows 60 wakes: room for some stray ones, while two wakes on every pass
    // would make 80 and fail.
    EXPECT_LE (own, uint64_t (passes * 3 / 2)) << passes << " passes";
    // Each wait ends when the restarted timer is due again, not later.
    EXPECT_LT (took / passes, 20.0 * 1.75 * test::timeFactor()) << "ms a pass";
}

TEST (CorvelEngineTest, JoiningTheSameGroupTwiceInstallsOneSession)
{
    CorvelEngine host ({});
    EXPECT_FALSE (host.joinGroup ("band", "pw")) << "without a user name";
    EXPECT_FALSE (host.isSessionOnline());
    ASSERT_TRUE (host.connectServer ("127.0.0.1", 9, "alice", "secret"));

    host.joinGroup ("band", "pw");
    ASSERT_TRUE (host.isSessionOnline());
    // The audio handle stands for the session's identity here: the same handle after a call means
    // that the session was kept.
    const auto audio = host.sessionHandles()->audio;

    host.joinGroup ("band", "pw");
    EXPECT_EQ (host.sessionHandles()->audio, audio);

    host.leaveGroup ("other");
    EXPECT_EQ (host.sessionHandles()->audio, audio) << "a group other than the session's keeps it";

    // The group is the same but the password differs, which is enough to need a new session.
    host.joinGroup ("band", "another");
    EXPECT_NE (host.sessionHandles()->audio, audio);
    EXPECT_TRUE (host.isSessionOnline());

    host.leaveGroup ("band");
    EXPECT_FALSE (host.isSessionOnline());
    const auto offline = host.sessionHandles()->audio;
    host.disconnectServer();
    EXPECT_EQ (host.sessionHandles()->audio, offline) << "an offline session survives";
}

TEST (CorvelEngineTest, ChoosingInputsThreeAndFourTurnsOnTheFirstFour)
{
    test::LogCapture log;
    juce::AudioDeviceManager manager;
    test::FakeDeviceType::Script script;
    script.inputChannels = 4;
    // 240 samples at 48000 Hz are the 5 ms expected from outputLatencyMs below.
    script.outputLatency = 240;
    ASSERT_EQ (openBox (manager, script, 1), "");
    ASSERT_EQ (manager.getCurrentAudioDevice()->getActiveInputChannels().toInteger(), 1);

    CorvelEngine host (onDevice (manager));
    host.prepare (48000.0, 256);
    EXPECT_FLOAT_EQ (host.outputLatencyMs(), 5.0f);

    // The first argument counts from 0, so this picks inputs 3 and 4. JUCE hands over active
    // channels packed together; with the first two off, input 3 would arrive as channel 0. Turning
    // on 2 + 2 = 4 channels from the bottom keeps each input at its own index.
    host.setInputChannels (2, 2);
    EXPECT_EQ (manager.getCurrentAudioDevice()->getActiveInputChannels().toInteger(), 0b1111);
    EXPECT_EQ (host.inputChannelsLabel(), "3-4");
    EXPECT_EQ (host.activeInputChannelCount(), 2);
    EXPECT_EQ (log.count ("audio", "입력 채널 4개를 켬 (고른 입력 3-4) → Fake · 입력 'Box' · 출력 'Box' · 48000 Hz · 256 샘플 · 입력 채널 4"), 1);

    host.setInputChannels (2, 2);
    // The shorter text matches any such line whatever its ending, so a count still at 1 shows that
    // no second reopening was logged.
    EXPECT_EQ (log.count ("audio", "입력 채널 4개를 켬"), 1) << "nothing left to turn on";

    EXPECT_EQ (host.deviceDescription(), "Fake / Box / 48000 Hz / 256");
    const auto info = host.deviceInfo();
    EXPECT_EQ (info.typeName, "Fake");
    EXPECT_EQ (info.inputDevice, "Box");
    EXPECT_EQ (info.outputDevice, "Box");
    EXPECT_EQ (info.bufferSize, 256);
    EXPECT_EQ (info.maxBlock, 256);
}

TEST (CorvelEngineTest, InputsTheDeviceCannotOpenLeaveItOpenAsItWas)
{
    test::LogCapture log;
    juce::AudioDeviceManager manager;
    test::FakeDeviceType::Script script;
    script.inputChannels = 4;
    // Opening with four inputs fails with this text, while the two inputs used at the start open
    // normally.
    script.inputCountErrors[4] = "channel count not supported";
    ASSERT_EQ (openBox (manager, script, 2), "");
    // The state before the attempt, kept so that the device settings after the refusal can be
    // compared with it.
    const auto chosen = manager.createStateXml();

    CorvelEngine host (onDevice (manager));
    host.setInputChannels (2, 2);

    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr) << "the program is left without a device";
    EXPECT_TRUE (manager.getCurrentAudioDevice()->isPlaying());
    EXPECT_EQ (manager.getCurrentAudioDevice()->getActiveInputChannels().toInteger(), 0b11);
    EXPECT_TRUE (manager.createStateXml()->isEquivalentTo (chosen.get(), false));
    EXPECT_EQ (log.count ("audio", "입력 채널 4개를 켬 (고른 입력 3-4): channel count not supported"), 1);

    // The reopening's change messages ask for the channels again: a refusal is not tried at each.
    for (int round = 0; round < 3; ++round)
    {
        bool passed = false;
        // Posted behind the messages already waiting, so once it has run those have been
        // delivered. Repeating this lets messages posted while handling the earlier ones arrive as
        // well.
        juce::MessageManager::callAsync ([&passed] { passed = true; });
        ASSERT_TRUE (test::pumpMessagesUntil ([&passed] { return passed; }));
    }
    EXPECT_EQ (log.count ("audio", "입력 채널 4개를 켬"), 1);
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    // The same choice as before, but made by a call instead of a change message, so the attempt is
    // made and logged once more.
    host.setInputChannels (2, 2);
    EXPECT_EQ (log.count ("audio", "입력 채널 4개를 켬"), 2) << "chosen again, the channels are tried again";
    EXPECT_NE (manager.getCurrentAudioDevice(), nullptr);
}

TEST (CorvelEngineTest, SettingsOutsideTheirRangesAreClamped)
{
    CorvelEngine host (test::offlineOptions());
    host.setFileGainDb (20.0f);
    EXPECT_EQ (host.fileGainDb(), 10.0f);
    host.setFileGainDb (-50.0f);
    EXPECT_EQ (host.fileGainDb(), -30.0f);
    // A start of -3 is raised to 0 and a count of 5 is cut to 2, giving the label 1-2. In the next
    // call a count of 0 becomes 1, so a start of 4 reads as input 5.
    host.setInputChannels (-3, 5);
    EXPECT_EQ (host.inputChannelsLabel(), "1-2");
    host.setInputChannels (4, 0);
    EXPECT_EQ (host.inputChannelsLabel(), "5");

    // A start past any device's channels, as a hand-edited settings file may hold it, takes no input
    // and leaves the block's output finite; the label counts up to the largest int at most.
    host.prepare (48000.0, 256);
    // Start plus count would overflow an int, so the start is held at 2147483645. The label counts
    // from 1, which gives 2147483646 and, for the second channel, 2147483647.
    host.setInputChannels (std::numeric_limits<int>::max(), 2);
    EXPECT_EQ (host.inputChannelsLabel(), "2147483646-2147483647");
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    host.process (buffer, 2);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (host.peerLevel ("nobody", -1), 0.0f);
    EXPECT_TRUE (host.peers().empty());
    EXPECT_EQ (host.deviceDescription(), "unknown");
}

} // namespace ravu::engine

namespace ravu::engine
{
// A choice of inputs that the device does not have (input 2 chosen at home, a one-input device at
// the rehearsal) is sent from the device's first inputs, as the audio page then shows it, not as
// silence.
TEST (CorvelEngineTest, InputsChosenBeyondTheDevicesAreTakenFromItsFirst)
{
    // The value first counts from 0, so both rows start exactly one past the device's last input.
    const struct { const char* what; int deviceInputs, first, count; } cases[] = {
        { "input 2 on a device of one", 1, 1, 1 },
        { "inputs 3-4 on a device of two", 2, 2, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CorvelEngine host (test::offlineOptions());
        host.prepare (48000.0, 256);
        host.setInputChannels (c.first, c.count);
        juce::AudioBuffer<float> buffer (2, 256);

        for (int block = 0; block < 8; ++block)
        {
            // Process leaves its output in the buffer, so it is cleared before each block. On the
            // one-input device channel 1 then stays silent, and reading the chosen input there
            // would show a level of 0, not 0.3.
            buffer.clear();
            for (int ch = 0; ch < c.deviceInputs; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.3f, 256);
            host.process (buffer, c.deviceInputs);
        }

        EXPECT_NEAR (host.inputLevel (-1), 0.3f, 0.01f);
    }
}
} // namespace ravu::engine
