/*
 * Drives a JamSession through the rig's scripted engine and checks what a mix operation leaves
 * behind: the engine calls it makes, the preferences it hands out for saving and the values read
 * back from the session. A table runs the operations with out-of-range arguments, and single tests
 * cover what is not saved, the own row and its level, display names and the file player. Engine
 * calls are compared as text and in order, so the order in which the session pushes its mix is
 * part of what is tested. Every case builds its own rig, so no preference carries over into the
 * next.
 */
#include "SessionRig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ravu;
using core::JamSession;
using ::testing::ElementsAreArray;

namespace
{
struct MixCase
{
    // Shown through SCOPED_TRACE when an expectation of the row fails.
    const char* what;
    std::function<void (JamSession&)> act;
    // Compared as a complete list including the numbers, so an empty list means that none of the
    // filtered calls may happen.
    std::vector<const char*> engineCalls; // of the prefixes below, in order
    // An exact count. With 0 the check below is not run, because there is no saved entry to look
    // at.
    int saves;
    std::function<bool (const core::JamPrefs&)> check;
};

// The space at the end of "setSelfMonitor " keeps that prefix from also matching
// setSelfMonitorGainDb and setSelfMonitorPan, while the bare "setPeer" takes in setPeerGainDb,
// setPeerPan and setPeerAudible on purpose.
const std::initializer_list<const char*> mixCalls = { "setSendGainDb", "setSelfMonitor ", "setSelfMonitorGainDb",
                                                      "setSelfMonitorPan", "setMasterVolumeDb", "setEarGuardMode",
                                                      "setInputChannels", "setPeer", "setMonitorMuted" };

TEST (JamSessionMix, OperationsClampApplyAndSaveAtOnce)
{
    // The same clamped value must reach both the engine and the preferences: a send gain of 20
    // becomes 10, a pan of 300 becomes 100, a master volume of 10 becomes 6. Self monitor and
    // master volume changes push a block of five calls, send gain just one. In VST mode the two
    // sides differ: channels 2 and 2 are saved as given, but the engine hears "setInputChannels 0
    // 2". The peer mix reaches the engine without any save.
    const MixCase cases[] = {
        { "send gain", [] (auto& s) { s.setSendGainDb (20.0f); }, { "setSendGainDb 10" }, 1,
          [] (auto& p) { return p.sendGainDb == 10.0f; } },
        { "self monitor gain", [] (auto& s) { s.setSelfMonitorGainDb (-100.0f); },
          { "setMasterVolumeDb 0", "setSelfMonitor 1", "setSelfMonitorGainDb -60", "setSelfMonitorPan 0", "setMonitorMuted 0" }, 1,
          [] (auto& p) { return p.selfMonitorDb == -60.0f; } },
        { "self monitor pan", [] (auto& s) { s.setSelfMonitorPan (300); },
          { "setMasterVolumeDb 0", "setSelfMonitor 1", "setSelfMonitorGainDb 0", "setSelfMonitorPan 100", "setMonitorMuted 0" }, 1,
          [] (auto& p) { return p.selfMonitorPan == 100; } },
        { "master volume kept", [] (auto& s) { s.setMasterVolumeDb (10.0f); },
          { "setMasterVolumeDb 6", "setSelfMonitor 1", "setSelfMonitorGainDb 0", "setSelfMonitorPan 0", "setMonitorMuted 0" }, 1,
          [] (auto& p) { return p.masterVolumeDb == 6.0f; } },
        { "ear guard", [] (auto& s) { s.setEarGuardMode (5); }, { "setEarGuardMode 2" }, 1,
          [] (auto& p) { return p.earGuard == 2; } },
        { "input channels", [] (auto& s) { s.setInputChannels (-3, 0); }, { "setInputChannels 0 1" }, 1,
          [] (auto& p) { return p.inputChannelStart == 0 && p.inputChannelCount == 1; } },
        { "input channels in VST mode", [] (auto& s) { s.setDeviceMode (true); s.setInputChannels (2, 2); },
          { "setInputChannels 0 2", "setMasterVolumeDb 0", "setSelfMonitor 0", "setSelfMonitorGainDb 0", "setSelfMonitorPan 0",
            "setMonitorMuted 0" }, 1,
          [] (auto& p) { return p.inputChannelStart == 2 && p.inputChannelCount == 2; } },
        { "plug-in send channels outside VST mode", [] (auto& s) { s.setPluginSendChannels (0); }, {}, 1,
          [] (auto& p) { return p.pluginSendChannels == 1; } },
        { "self monitor in VST mode is the VST switch", [] (auto& s) { s.setDeviceMode (true); s.setSelfMonitor (true); },
          { "setInputChannels 0 2", "setMasterVolumeDb 0", "setSelfMonitor 0", "setSelfMonitorGainDb 0", "setSelfMonitorPan 0",
            "setMonitorMuted 0", "setMasterVolumeDb 0", "setSelfMonitor 1", "setSelfMonitorGainDb 0", "setSelfMonitorPan 0",
            "setMonitorMuted 0" }, 1,
          [] (auto& p) { return p.selfMonitorPlugin && p.selfMonitor; } },
        { "peer mix", [] (auto& s) { s.setPeerGainDb ("bob", 9.0f); s.setPeerPan ("bob", -300); s.setPeerMuted ("bob", true); s.resetPeerMix ("bob"); },
          { "setPeerGainDb bob 6", "setPeerPan bob -100", "setPeerAudible bob 0", "setPeerGainDb bob 0", "setPeerPan bob 0" }, 0,
          [] (auto&) { return true; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        test::SessionRig rig;
        JamSession::Config config;
        // Together with the room set below this makes the expected blocks say "setSelfMonitor 1";
        // outside a room the session would push 0.
        config.prefs.selfMonitor = true;
        rig.start (std::move (config));
        rig.store.setCurrentRoom (test::SessionRig::room ("A"));
        // Drops the calls made by the start and by entering the room, so that the list holds only
        // what the operation itself caused.
        rig.engine.calls.clear();

        c.act (*rig.session);
        std::vector<juce::String> expected (c.engineCalls.begin(), c.engineCalls.end());
        EXPECT_THAT (rig.engine.callsOf (mixCalls), ElementsAreArray (expected));
        // An ASSERT because the check below reads saved.back(), which must not be called on an
        // empty list. A failure here ends the whole test, not just this row.
        ASSERT_EQ ((int) rig.saved.size(), c.saves);
        if (c.saves > 0)
            EXPECT_TRUE (c.check (rig.saved.back()));
    }
}

TEST (JamSessionMix, WhatIsNotSaved)
{
    // Declared before the rig so that the callback's reference stays valid for as long as the
    // session may poll it.
    int shared = -1;
    test::SessionRig rig;
    JamSession::Config config;
    config.plugin = true;
    config.prefs.keepMasterVolume = false;
    config.prefs.masterVolumeDb = -12.0f;
    config.sharedEarGuardMode = [&] { return shared; };
    auto& session = rig.start (std::move (config));
    EXPECT_EQ (session.masterVolumeDb(), 0.0f); // not kept: every start at 0 dB

    // Takes effect for this run only: with keepMasterVolume off, a change of the volume causes no
    // save either.
    session.setMasterVolumeDb (-3.0f);
    session.setSendMuted (true); // inside the plug-in the program's send mute is not ours to store
    EXPECT_TRUE (rig.saved.empty());

    rig.joinRoom (test::SessionRig::room ("A"));
    // The session learns of the new value by polling, so time has to pass before it shows. A value
    // taken over from the shared source is reported but not saved again.
    shared = 0;
    rig.scheduler.advance (1000);
    EXPECT_EQ (session.prefs().earGuard, 0);
    EXPECT_THAT (rig.reportEvents ("earGuard"), ::testing::ElementsAre ("0 (shared)"));
    EXPECT_TRUE (rig.saved.empty());
}

TEST (JamSessionMix, OutsideARoomTheSelfMonitorIsOffAndTheOwnRowUsesTheInputCount)
{
    test::SessionRig rig;
    JamSession::Config config;
    config.prefs.selfMonitor = true;
    auto& session = rig.start (std::move (config));
    EXPECT_FALSE (session.selfMonitorState());
    // The last call counts here: the preference is on, yet the engine must end up with the self
    // monitor off.
    EXPECT_EQ (rig.engine.callsOf ({ "setSelfMonitor " }).back(), "setSelfMonitor 0");

    // The own row takes its channel count from the engine's input, bob's row from his peer state.
    // His ping of 12.4 ms is shown as the whole number 12, and the own row has no ping at all.
    rig.engine.channelCount = 2;
    rig.engine.peer ("bob").connected = true;
    rig.engine.peer ("bob").pingMs = 12.4f;
    rig.engine.peer ("bob").channels = 2;
    rig.joinRoom (test::SessionRig::room ("A"));
    EXPECT_TRUE (session.selfMonitorState());

    const auto rows = session.members();
    // Guards the access to rows[1] below.
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_TRUE (rows[0].isMe);
    EXPECT_EQ (rows[0].channels, 2);
    EXPECT_FALSE (rows[0].pingMs.has_value());
    EXPECT_EQ (rows[1].pingMs, 12);
    EXPECT_EQ (rows[1].channels, 2);
    EXPECT_EQ (rows[1].part, "other");
}

TEST (JamSessionMix, EachRowCarriesTheMembersDisplayName)
{
    test::SessionRig rig;
    auto& session = rig.start();
    auto room = test::SessionRig::room ("A", { "u-me", "bob", "carol", "dan" });
    room.members[1].user.nickname = juce::String ("Bobby");
    // A nickname that is set but empty has to fall back to the user name, just as for dan, who was
    // given none.
    room.members[2].user.nickname = juce::String();
    rig.store.setCurrentRoom (room);

    std::vector<juce::String> names;
    for (const auto& row : session.members())
        names.push_back (row.displayName);
    EXPECT_THAT (names, ::testing::ElementsAre ("u-me-name", "Bobby", "carol-name", "dan-name"));
}

// The level of the own row is worked out from the raw input with the self monitor's gain and pan
// applied, so the meter follows the controls even though the input stays at 0.5.
TEST (JamSessionMix, OwnRowLevelIsTheSelfMonitorThroughItsPan)
{
    test::SessionRig rig;
    auto& session = rig.start();
    // Centred, each side gives 0.5 x 0.596 = 0.298.
    rig.engine.input[0] = 0.5f;
    // Centre: both sides 0.596 of the input at 0 dB.
    EXPECT_NEAR (session.inputLevel (0), 0.298f, 1e-4f);
    EXPECT_NEAR (session.inputLevel (1), 0.298f, 1e-4f);

    // At the far right the left side falls to nothing and the right side carries the full 0.5, as
    // does index 2.
    session.setSelfMonitorPan (100); // hard right
    EXPECT_NEAR (session.inputLevel (0), 0.0f, 1e-6f);
    EXPECT_NEAR (session.inputLevel (1), 0.5f, 1e-4f);
    EXPECT_NEAR (session.inputLevel (2), 0.5f, 1e-4f);

    // By plain arithmetic -60 dB would still leave 0.5 x 0.001 = 0.0005. The exact comparison with
    // 0 shows that the bottom of the range counts as silence.
    session.setSelfMonitorGainDb (-60.0f);
    EXPECT_EQ (session.inputLevel (1), 0.0f);
}

TEST (JamSessionMix, FilePlayerReportsOnlyWhatHappened)
{
    test::SessionRig rig;
    auto& session = rig.start();
    rig.joinRoom (test::SessionRig::room ("A"));

    // Nothing is loaded yet, so the call must not leave a fileClosed event in the report.
    session.closeFile();
    EXPECT_TRUE (rig.reportEvents ("fileClosed").empty());

    rig.engine.fileLoaded = true;
    session.setFilePlayerShown (false); // hiding closes the loaded file
    EXPECT_EQ (rig.engine.count ("closeFile"), 1);
    EXPECT_EQ (rig.reportEvents ("fileClosed").size(), 1u);
    ASSERT_EQ (rig.saved.size(), 1u);
    EXPECT_FALSE (rig.saved[0].filePlayerShown);

    // A file that fails to load has replaced the loaded one all the same; the screen is told too.
    struct Changes : JamSession::Listener
    {
        int count = 0;
        void filePlayerChanged() override { ++count; }
    } changes;
    // Added only now, so the count leaves out the change caused by hiding the player.
    session.addListener (&changes);
    ASSERT_TRUE (session.loadFile (juce::File ("/tmp/a.wav")));
    // The first failed load takes away the file that was playing, which gives the second
    // fileClosed event and the second notification. The second failure finds nothing loaded and
    // adds neither.
    rig.engine.fileLoads = false;
    EXPECT_FALSE (session.loadFile (juce::File ("/tmp/damaged.wav")));
    EXPECT_FALSE (session.loadFile (juce::File ("/tmp/damaged.wav")));
    EXPECT_EQ (rig.reportEvents ("fileClosed").size(), 2u) << "once, when the loaded file went";
    EXPECT_EQ (changes.count, 2);
    // The listener is a local declared after the rig and is destroyed before the session, so it
    // has to be removed first.
    session.removeListener (&changes);
}

} // namespace
