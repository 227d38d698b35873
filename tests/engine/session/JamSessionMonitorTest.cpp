/*
 * Checks what the session's monitor tick makes of the engine's state while a room is open: peers
 * that connect, fail or fall silent, a missing output device, and the periodic statistics samples.
 * Most tests write the state into the scripted engine, move the rig's scheduler forward and then
 * read the member rows, the posted actions or the report. Ticks come every 400 ms of scheduler
 * time, so the chosen times matter: a change is noticed only by the next tick. InputWatch is
 * driven directly with its own timestamps, and one test uses a real scheduler to set the wall
 * clock apart from elapsed time.
 */
#include "SessionRig.h"
#include "core/app/RealScheduler.h"
#include "engine/MessagePump.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ravu;
using core::JamSession;
using ::testing::ElementsAre;

namespace
{
TEST (JamSessionMonitor, PeerConnectingAfter2sIsReportedWithItsTimeAndAJoinNotice)
{
    test::SessionRig rig;
    rig.start();
    rig.joinRoom (test::SessionRig::room ("A"));

    // Stops 1 ms short of the fifth tick (5 x 400 = 2000). The connection made at 1999 is seen by
    // that tick, so the reported time is 2000 and not 1999.
    rig.scheduler.advance (1999);
    auto& bob = rig.engine.peer ("bob");
    bob.connected = true;
    rig.scheduler.advance (1);

    ASSERT_EQ (rig.actions.size(), 1u);
    EXPECT_EQ (rig.actions[0].name, "peer_audio_connected");
    EXPECT_EQ (rig.actions[0].roomId, "A");
    EXPECT_EQ ((int) rig.actions[0].detail["ms_to_connect"], 2000);
    EXPECT_THAT (rig.reportEvents ("peerConnected"), ElementsAre ("bob"));
    // Index 0 is the own row. A peerState of 0 means still connecting, 1 connected and 2
    // interrupted.
    EXPECT_EQ (rig.session->members()[1].peerState, 1);
    // The mix is pushed once the peer is connected.
    EXPECT_THAT (rig.engine.callsOf ({ "setPeer" }),
                 ElementsAre ("setPeerBufferMode bob 0", "setPeerAudible bob 1", "setPeerGainDb bob 0", "setPeerPan bob 0"));

    // bob has no nickname: the notice names him by his user name, in the list and the transcript.
    const auto& entries = rig.session->chat().entries;
    // back() below needs at least one entry.
    ASSERT_FALSE (entries.empty());
    EXPECT_EQ (entries.back().kind, core::ChatChannel::Notice);
    EXPECT_EQ (entries.back().text, core::text::utf8 ("bob-name님이 입장했어요"));
    EXPECT_TRUE (rig.session->report().active);
}

struct FailureCase
{
    const char* what;
    // Brings the link into its state before any time passes. The same disconnect event gives
    // udp_blocked before the group is joined and aoo_server_lost after it.
    std::function<void (test::SessionRig&)> setUp;
    const char* reason;
};

TEST (JamSessionMonitor, PeerNeverHeardFailsAt15sWithTheReasonOfTheLink)
{
    const FailureCase cases[] = {
        { "joined, link fine", [] (auto& r) { r.joinRoom (test::SessionRig::room ("A")); }, "timeout" },
        { "UDP blocked while connecting", [] (auto& r)
          {
              r.store.setCurrentRoom (test::SessionRig::room ("A"));
              r.engine.raiseServerDisconnected (false, "timed out");
          }, "udp_blocked" },
        { "server lost after joining", [] (auto& r)
          {
              r.joinRoom (test::SessionRig::room ("A"));
              r.engine.raiseServerDisconnected (false, "reset");
          }, "aoo_server_lost" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        test::SessionRig rig;
        rig.start();
        c.setUp (rig);

        // 14800 ms is the last tick before the 15 s limit and 15200 ms the first one after it, so
        // the failure has to appear in the second advance and not earlier.
        rig.scheduler.advance (14800);
        EXPECT_TRUE (rig.actions.empty());
        rig.scheduler.advance (400);
        ASSERT_EQ (rig.actions.size(), 1u);
        EXPECT_EQ (rig.actions[0].name, "peer_audio_failed");
        EXPECT_EQ (rig.actions[0].detail["reason"].toString(), c.reason);

        // The engine's own failure event arrives after the timeout was already posted and must not
        // add a second action for the same peer.
        rig.engine.raisePeerJoinFailed ("bob"); // reported once per room
        EXPECT_EQ (rig.actions.size(), 1u);
    }
}

// A row gives the two conditions that decide whether silence from a peer is a fault: whether he is
// sending, and whether he is muted here.
struct InterruptCase
{
    bool peerSending;
    bool mutedByMe;
    int stateAfter4s;
};

// Packets that stop arriving count as an interruption only if the peer says he is sending and is
// not muted on this side. In the other two rows he stays connected with a dropCount of 0.
TEST (JamSessionMonitor, StandingPacketsInterruptOnlyWhenAudioIsExpected)
{
    const InterruptCase cases[] = {
        { true, false, 2 },
        { false, false, 1 },
        { true, true, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("sending ") + (c.peerSending ? "1" : "0") + " muted " + (c.mutedByMe ? "1" : "0"));
        test::SessionRig rig;
        rig.start();
        rig.joinRoom (test::SessionRig::room ("A"));
        rig.session->setPeerMuted ("bob", c.mutedByMe);
        auto& bob = rig.engine.peer ("bob");
        bob.connected = true;
        bob.peerSending = c.peerSending;
        // The counter stays at 5 for the whole advance. The tick at 400 ms is the first to see it,
        // and the one at 4400 ms comes 4000 ms later with no new packet.
        bob.packetsReceived = 5;

        rig.scheduler.advance (4400);
        EXPECT_EQ (rig.session->members()[1].peerState, c.stateAfter4s);
        EXPECT_EQ (rig.session->members()[1].dropCount, c.stateAfter4s == 2 ? 1 : 0);

        bob.packetsReceived = 6; // any packet ends an interruption
        rig.scheduler.advance (400);
        EXPECT_EQ (rig.session->members()[1].peerState, 1);
    }
}

struct WatchStep
{
    // Passed to the watch as its clock, so no scheduler is involved.
    int64_t atMs;
    int channels;
    float dB;
    // What update returns: 0 for no change, 1 when a condition begins, 2 when it ends.
    int result;
    // The condition running after the step: 0 none, 1 silence, 2 missing input.
    int kind;
};

// The gap between the two thresholds keeps a level hovering around -60 from starting and ending
// silences over and over: -61 may begin one, but -55 does not end it.
TEST (JamSessionMonitor, InputWatchSilenceBelow60ForFiveSecondsEndsAbove50AndMissingInput)
{
    const WatchStep steps[] = {
        { 0, 1, -61.0f, 0, 0 },
        { 4999, 1, -61.0f, 0, 0 },
        { 5000, 1, -61.0f, 1, 1 },   // silence begins after 5 s below -60 dBFS
        { 6000, 1, -55.0f, 0, 1 },   // -55 does not end it
        { 7000, 1, -49.0f, 2, 0 },   // above -50 does
        { 8000, 1, -70.0f, 0, 0 },
        { 13000, 1, -70.0f, 1, 1 },
        { 14000, 0, -100.0f, 2, 0 }, // channels gone: the silence ends ...
        { 18999, 0, -100.0f, 0, 0 },
        { 19000, 0, -100.0f, 1, 2 }, // ... and 5 s later the input is missing
        { 20000, 1, -20.0f, 2, 0 },
    };

    // One watch runs through all the steps and keeps its state between them, so the order of the
    // rows matters. The silence at 13000, for instance, needs the quiet step at 8000 to start its
    // five seconds.
    JamSession::InputWatch watch;
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.atMs);
        EXPECT_EQ (watch.update (s.atMs, true, false, s.channels, s.dB), s.result);
        EXPECT_EQ (watch.kind, s.kind);
    }
    // The last condition was the missing input, from 19000 to 20000. The duration counts from when
    // it was declared and not from 14000, when the channels went away.
    EXPECT_EQ (watch.lastKind, 2);
    EXPECT_EQ (watch.lastDurationMs, 1000);

    // Muting the send (or leaving) ends a running silence at once.
    JamSession::InputWatch muted;
    muted.update (0, true, false, 1, -80.0f);
    ASSERT_EQ (muted.update (5000, true, false, 1, -80.0f), 1);
    // The third argument is the send mute. The silence ends although the level is still -80, and
    // it lasted 5400 - 5000 = 400 ms.
    EXPECT_EQ (muted.update (5400, true, true, 1, -80.0f), 2);
    EXPECT_EQ (muted.lastDurationMs, 400);
}

TEST (JamSessionMonitor, OutputWatchFollowsTheOutputDeviceNotTheInput)
{
    test::SessionRig rig;
    rig.start();
    rig.joinRoom (test::SessionRig::room ("A"));

    // Without an input for 6 s the output watch has to stay quiet, since the output device is
    // still there.
    rig.engine.inputAvailable = false;
    rig.scheduler.advance (6000);
    EXPECT_TRUE (rig.reportEvents ("outputMissingStart").empty());

    rig.engine.device.outputDevice = {};
    // The cleared name is first seen by the tick at 6400 ms. This advance ends on the tick at
    // 11600 ms, 5200 ms later, and the event must have come by then.
    rig.scheduler.advance (5600);
    EXPECT_THAT (rig.reportEvents ("outputMissingStart"), ElementsAre ("ALSA mic"));
    rig.engine.device.outputDevice = "speakers";
    rig.scheduler.advance (2000);
    EXPECT_EQ (rig.reportEvents ("outputMissingEnd").size(), 1u);
}

TEST (JamSessionMonitor, StatisticsSampleEveryFiveSecondsWithPeaksSinceTheLast)
{
    test::SessionRig rig;
    rig.start();
    rig.joinRoom (test::SessionRig::room ("A"));
    rig.engine.input[0] = 0.5f;
    // Lets exactly one tick see the loud input. Its 0.5 is about -6.02 dB and has to survive as
    // the peak, although the input is at 0.1 for the rest of the interval.
    rig.scheduler.advance (400);
    rig.engine.input[0] = 0.1f;

    rig.scheduler.advance (4400); // the tick at 4800 is too early, the one at 5200 is the first after 5 s
    // The pointer is used again after later advances, so the test relies on samples being added to
    // this same array.
    auto* samples = rig.session->report().root["samples"].getArray();
    ASSERT_NE (samples, nullptr);
    EXPECT_EQ (samples->size(), 0);
    rig.scheduler.advance (400);
    ASSERT_EQ (samples->size(), 1);

    const auto first = (*samples)[0];
    EXPECT_NEAR ((double) first["inputPeakDb"], -6.02, 0.01);
    EXPECT_EQ (first["members"][0]["user"].toString(), "bob");
    EXPECT_EQ (first["members"][0]["state"].toString(), "connecting");
    // The own user is included in this count, while the first entry of the members list is bob.
    EXPECT_EQ ((int) first["memberCount"], 2);
    EXPECT_EQ (first["bufferMode"].toString(), "latency");

    // The second sample shows -20 dB, which is 0.1, so the earlier peak was cleared when the first
    // sample was taken.
    rig.scheduler.advance (5200);
    ASSERT_EQ (samples->size(), 2);
    EXPECT_NEAR ((double) (*samples)[1]["inputPeakDb"], -20.0, 0.01);
}

// A room's first sample tells of what was played in that room since its join: neither the wait
// for the jam server nor the last seconds of the room before count.
TEST (JamSessionMonitor, FirstSampleOfARoomHasThePeaksSinceItsJoinAlone)
{
    // Each entry makes loud sound reach the ticks before the room under test is joined, and ends
    // at the moment of joining.
    const std::pair<const char*, std::function<void (test::SessionRig&)>> before[] = {
        { "loud while the join is on its way", [] (auto& r)
          {
              r.store.setCurrentRoom (test::SessionRig::room ("A"));
              r.scheduler.advance (800);
              r.engine.raiseServerConnected (true);
              r.engine.raiseGroupJoined (true, "g-A");
          } },
        { "loud in the room before", [] (auto& r)
          {
              r.joinRoom (test::SessionRig::room ("A"));
              r.scheduler.advance (7600); // two ticks after A's sample at 5200
              r.joinRoom (test::SessionRig::room ("B"));
          } },
    };

    for (const auto& [what, loudThenJoined] : before)
    {
        SCOPED_TRACE (what);
        test::SessionRig rig;
        rig.start();
        rig.engine.input[0] = rig.engine.send[0] = 0.9f;
        loudThenJoined (rig);
        // The input drops right after the join, before another tick can run. A peak left over from
        // 0.9 would show as about -0.9 dB instead of -20.
        rig.engine.input[0] = rig.engine.send[0] = 0.1f;

        rig.scheduler.advance (5200);
        const auto* samples = rig.session->report().root["samples"].getArray();
        ASSERT_NE (samples, nullptr);
        // Exactly one sample, also in the second case: room B's report does not contain the sample
        // taken in A.
        ASSERT_EQ (samples->size(), 1);
        EXPECT_NEAR ((double) (*samples)[0]["inputPeakDb"], -20.0, 0.01);
        EXPECT_NEAR ((double) (*samples)[0]["sendPeakDb"], -20.0, 0.01);
    }
}

/** Counts the session's monitor ticks (each ends with audioStateChanged). */
struct TickCounter : core::JamSession::Listener
{
    // Atomic, so that the count may be read on another thread than the one calling back.
    std::atomic<int> ticks { 0 };
    void audioStateChanged() override { ++ticks; }
};

// The clock of the computer is set while a room plays (time sync on joining a network, a hand
// change): a peer that falls silent is still shown so within seconds, and one still connecting is
// not failed at once.
TEST (JamSessionMonitor, SettingTheWallClockNeitherHidesAnInterruptionNorFailsAPeer)
{
    constexpr int64_t hour = 3600000;
    // Both directions are needed. If durations came from the wall clock, going back would make
    // them negative and hide bob's silence, and going forward would put carol past the 15 s limit
    // at once.
    for (const int64_t step : { -hour, hour })
    {
        SCOPED_TRACE (step < 0 ? "set back an hour" : "set forward an hour");
        test::ScriptedEngine engine;
        core::AppStore store;
        core::Me me;
        me.id = "u-me";
        store.setMe (me);
        // The scheduler's clock callback holds a reference to this, so it is declared first and
        // outlives the scheduler.
        std::atomic<int64_t> wallOffset { 0 };
        core::RealScheduler scheduler ({ [&] { return juce::Time::currentTimeMillis() + wallOffset.load(); }, {} });
        const auto folder = test::uniqueTempFolder ("ravu-jam-clock");
        std::vector<juce::String> actions;
        core::JamSession::Config config;
        config.dataFolder = folder;
        config.postAction = [&] (const juce::String& name, const juce::String&, const juce::var&) { actions.push_back (name); };
        TickCounter counter;
        {
            // The inner scope destroys the session while the engine, store, scheduler and counter
            // it refers to still exist, and before its data folder is deleted.
            core::JamSession session (engine, store, scheduler, std::move (config));
            session.addListener (&counter);
            const auto room = test::SessionRig::room ("A", { "u-me", "bob", "carol" });
            store.setCurrentRoom (room);
            engine.raiseServerConnected (true);
            engine.raiseGroupJoined (true, room.connection.groupName);
            auto& bob = engine.peer ("bob");
            bob.connected = bob.peerSending = true;
            bob.packetsReceived = 5;
            ASSERT_TRUE (test::pumpMessagesUntil ([&] { return session.members()[1].peerState == 1; }));

            wallOffset = step;
            const int stepTick = counter.ticks;
            // Several further ticks make sure that at least one ran entirely after the clock was
            // moved.
            ASSERT_TRUE (test::pumpMessagesUntil ([&] { return counter.ticks >= stepTick + 3; }));
            EXPECT_EQ (session.members()[2].peerState, 0) << "carol, still connecting, has not failed";
            EXPECT_TRUE (actions == std::vector<juce::String> { "peer_audio_connected" });

            // Real time has to pass here, as bob's packet count must stand at 5 for some seconds
            // before the state turns to 2.
            EXPECT_TRUE (test::pumpMessagesUntil ([&] { return session.members()[1].peerState == 2; }))
                << "bob's standing packets show as an interruption";
            session.removeListener (&counter);
            store.setCurrentRoom (std::nullopt);
        }
        folder.deleteRecursively();
    }
}

TEST (JamSessionMonitor, SendMuteReportsWhoIsSentToAndSwitchesTheSelfMonitorOff)
{
    test::SessionRig rig;
    core::JamSession::Config config;
    config.prefs.selfMonitor = true;
    rig.start (std::move (config));
    rig.joinRoom (test::SessionRig::room ("A", { "u-me", "bob", "carol" }));
    auto& bob = rig.engine.peer ("bob");
    // Both peers are connected, but audio goes out only to bob, hence "sendingTo 1/2".
    bob.connected = bob.sendActive = true;
    rig.engine.peer ("carol").connected = true;
    EXPECT_TRUE (rig.session->selfMonitorState());

    rig.engine.calls.clear();
    rig.session->setSendMuted (true);
    EXPECT_THAT (rig.reportEvents ("sendMuted"), ElementsAre ("sendingTo 1/2"));
    EXPECT_THAT (rig.engine.callsOf ({ "setSelfMonitor " }), ElementsAre ("setSelfMonitor 0"));
    ASSERT_FALSE (rig.saved.empty());
    // Outside the plug-in the send mute is a stored preference.
    EXPECT_TRUE (rig.saved.back().sendMuted);
}

} // namespace
