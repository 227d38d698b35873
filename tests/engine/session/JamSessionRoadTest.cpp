/*
 * Follows the session's way from a room in the store through the server login and the group join
 * to joined, and back to idle. The tests change the store's room or realtime state, raise the
 * engine's answers by hand, and compare the ordered engine calls and the resulting state. The
 * steps of the large table share one rig, so each starts where the one before ended. The other
 * tests cover an engine already in the group, an empty jam server name, the send mute after a
 * switch, and what leaving or destroying the session cleans up.
 */
#include "SessionRig.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ravu;
using core::JamSession;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
// Leaves out the mix calls that are also made on entering a room, so the table depends only on the
// connection and the send switch.
const std::initializer_list<const char*> roadCalls = { "connectServer", "disconnectServer", "joinGroup", "leaveGroup",
                                                       "setAllowedPeers", "setSendMuted" };

struct RoadStep
{
    const char* what;
    std::function<void (test::SessionRig&)> act;
    // The complete filtered list for the step. An empty one means the event must be ignored
    // without touching the engine.
    std::vector<const char*> calls;
    JamSession::State state;
};

TEST (JamSessionRoad, FollowsTheStoreThroughEnterSwitchLeaveAndReplaced)
{
    test::SessionRig rig;
    const auto a = test::SessionRig::room ("A", { "u-me", "bob" });
    // The own user comes second here. The allowed peers must still be only the others, whatever
    // the order of the members.
    const auto b = test::SessionRig::room ("B", { "carol", "u-me" });

    // The switch to B first takes down A with three calls, then sets the send to 0 and at once to
    // 1, because a room entered by a switch starts with the send stopped. Leaving B undoes that
    // with "setSendMuted 0". The final leave from A was not preceded by a switch, so no such call
    // follows. The allowed peers are set before connecting and again once the group is joined.
    const RoadStep steps[] = {
        { "enter A", [&] (auto& r) { r.store.setCurrentRoom (a); },
          { "setSendMuted 0", "setAllowedPeers [bob]", "connectServer 127.0.0.1:10999 u-me upw" }, JamSession::connecting },
        { "connected", [] (auto& r) { r.engine.raiseServerConnected (true); }, { "joinGroup g-A gpw" }, JamSession::joining },
        { "group joined", [&] (auto& r) { r.engine.raiseGroupJoined (true, "g-A"); }, { "setAllowedPeers [bob]" }, JamSession::joined },
        { "join of another group", [] (auto& r) { r.engine.raiseGroupJoined (true, "g-X"); }, {}, JamSession::joined },
        { "switch to B", [&] (auto& r) { r.store.setCurrentRoom (b); },
          { "leaveGroup g-A", "disconnectServer", "setAllowedPeers []", "setSendMuted 0", "setSendMuted 1",
            "setAllowedPeers [carol]", "connectServer 127.0.0.1:10999 u-me upw" }, JamSession::connecting },
        { "B joined", [] (auto& r) { r.engine.raiseServerConnected (true); r.engine.raiseGroupJoined (true, "g-B"); },
          { "joinGroup g-B gpw", "setAllowedPeers [carol]" }, JamSession::joined },
        { "left: the send stopped for the switch comes back", [] (auto& r) { r.store.setCurrentRoom (std::nullopt); },
          { "leaveGroup g-B", "disconnectServer", "setAllowedPeers []", "setSendMuted 0" }, JamSession::idle },
        { "replaced while idle", [] (auto& r) { r.store.realtimeStateChanged (core::Realtime::Replaced); }, {}, JamSession::idle },
        { "rooms are ignored while replaced", [&] (auto& r) { r.store.setCurrentRoom (a); }, {}, JamSession::idle },
        { "back online enters on the next change", [&] (auto& r)
          {
              r.store.realtimeStateChanged (core::Realtime::Connected);
              r.store.setCurrentRoom (a);
              r.engine.raiseServerConnected (true);
              r.engine.raiseGroupJoined (true, "g-A");
          },
          { "setSendMuted 0", "setAllowedPeers [bob]", "connectServer 127.0.0.1:10999 u-me upw", "joinGroup g-A gpw",
            "setAllowedPeers [bob]" }, JamSession::joined },
        { "replaced in a room", [] (auto& r) { r.store.realtimeStateChanged (core::Realtime::Replaced); },
          { "leaveGroup g-A", "disconnectServer", "setAllowedPeers []" }, JamSession::idle },
    };

    test::LogCapture log;
    rig.start();
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // Keeps the calls of earlier steps out of the comparison.
        rig.engine.calls.clear();
        step.act (rig);
        std::vector<juce::String> expected (step.calls.begin(), step.calls.end());
        EXPECT_THAT (rig.engine.callsOf (roadCalls), ElementsAreArray (expected));
        EXPECT_EQ (rig.session->state(), step.state);
    }

    // Room A is left twice in the table, and each leave has to be logged once with its own reason.
    EXPECT_EQ (log.count ("jam", "방 입장: B (다른 기기가 들어간 방, 송출 정지)"), 1);
    EXPECT_EQ (log.count ("jam", "방 나감: A (switch)"), 1);
    EXPECT_EQ (log.count ("jam", "방 나감: A (replaced)"), 1);
}

TEST (JamSessionRoad, EngineAlreadyInTheRoomsGroupGoesStraightToJoined)
{
    test::SessionRig rig;
    // Connection, user name and group all have to be in place before the start, as the constructor
    // already looks at the current room.
    rig.engine.connected = true;
    rig.engine.userName = "u-me";
    rig.engine.group = "g-A";
    rig.store.setCurrentRoom (test::SessionRig::room ("A"));

    auto& session = rig.start(); // the current room is entered during construction
    EXPECT_EQ (session.state(), JamSession::joined);
    // Any of these calls would break a running connection for no reason.
    EXPECT_EQ (rig.engine.count ("connectServer"), 0);
    EXPECT_EQ (rig.engine.count ("disconnectServer"), 0);
    EXPECT_EQ (rig.engine.count ("joinGroup"), 0);
    EXPECT_THAT (rig.reportEvents ("joined"), ElementsAre ("g-A"));
}

TEST (JamSessionRoad, EmptyJamServerNameLogsInAndJoinsAsTheSignedInUser)
{
    test::SessionRig rig;
    rig.start();
    // The third argument is the empty name. The login then uses the id of the signed-in user,
    // u-me.
    rig.joinRoom (test::SessionRig::room ("A", { "u-me", "bob" }, ""));

    EXPECT_THAT (rig.engine.callsOf ({ "connectServer" }), ElementsAre ("connectServer 127.0.0.1:10999 u-me upw"));
    EXPECT_EQ (rig.session->state(), JamSession::joined);

    // A refresh of the same room without a name keeps the one in use.
    rig.engine.calls.clear();
    rig.store.setCurrentRoom (test::SessionRig::room ("A", { "u-me", "bob", "carol" }, ""));
    EXPECT_THAT (rig.engine.callsOf ({ "setAllowedPeers" }), ElementsAre ("setAllowedPeers [bob,carol]"));
    // The own row must still be recognised, though the refreshed room carries no name to compare
    // with.
    EXPECT_EQ (rig.session->members()[0].isMe, true);
}

TEST (JamSessionRoad, OwnSendChangeAfterASwitchIsNotUndoneOnLeaving)
{
    test::SessionRig rig;
    rig.start();
    rig.joinRoom (test::SessionRig::room ("A"));
    rig.store.setCurrentRoom (test::SessionRig::room ("B"));
    // The switch itself stopped the send, which is the state the next call starts from.
    ASSERT_TRUE (rig.engine.sendMuted);

    // Changes nothing audible, but makes the mute the user's own choice. The session then no
    // longer restores the send on leaving, so the engine gets no setSendMuted call.
    rig.session->setSendMuted (true);
    rig.engine.calls.clear();
    rig.store.setCurrentRoom (std::nullopt);
    EXPECT_EQ (rig.engine.count ("setSendMuted"), 0);
}

TEST (JamSessionRoad, LeavingFinishesTheReportAndClosesChatAndTimers)
{
    test::SessionRig rig;
    rig.start();
    rig.joinRoom (test::SessionRig::room ("A"));
    ASSERT_TRUE (rig.session->report().active);

    rig.store.setCurrentRoom (std::nullopt);
    EXPECT_FALSE (rig.session->report().active);
    EXPECT_THAT (rig.reportEvents ("leave"), ElementsAre ("left"));
    EXPECT_EQ (rig.session->report().root["endReason"].toString(), "left");
    EXPECT_TRUE (rig.session->chat().roomId.isEmpty());
    // Any other pending timer would mean that one belonging to the room outlived it.
    EXPECT_EQ (rig.scheduler.pending(), 1u); // only the ear-guard poll
}

TEST (JamSessionRoad, DestructionInARoomLeavesWithQuit)
{
    test::SessionRig rig;
    rig.start();
    rig.joinRoom (test::SessionRig::room ("A"));
    // Copied now, since the report belongs to the session and is gone after the reset.
    const auto reportFile = rig.session->report().file;

    rig.engine.calls.clear();
    rig.session.reset();
    EXPECT_THAT (rig.engine.callsOf ({ "leaveGroup", "disconnectServer" }), ElementsAre ("leaveGroup g-A", "disconnectServer"));
    // Read back from disk, which shows that the destructor wrote the finished report with its
    // reason.
    EXPECT_TRUE (reportFile.loadFileAsString().contains ("\"quit\""));
    // A callback still scheduled would run here on a destroyed session.
    rig.scheduler.advance (60000); // nothing left behind runs
}

} // namespace
