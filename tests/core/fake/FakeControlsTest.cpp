/*
 * Works the fake server's manual controls and checks both sides of their effect: the state the
 * fake holds and the events a connected client hears. SignedInMember is that client; it registers
 * itself as the sink of the fake's socket and writes what arrives to a log. Time is manual, so the
 * tests act, advance the scheduler and then read the log.
 */
#include "FakeWorld.h"

using namespace ravu;
using namespace ravu::core;

namespace
{
/** A user signed in on the fake's socket and a member of a seeded room. */
struct SignedInMember : RealtimeTransport::Sink
{
    // The order matters: the socket is connected and given time to open before the auth message
    // goes out, and the room is joined after that. The members are already built when the body
    // runs, so callbacks may write to the log at once. Clearing it last hides the events of the
    // setup from the tests.
    SignedInMember()
    {
        user = world.signUp ("anna");
        world.fake->connect (this);
        world.scheduler.advance (120);
        world.fake->sendMessage (jsonObject ({ { "type", "auth" }, { "access_token", user.access }, { "build", 0 } }));
        world.scheduler.advance (200);
        EXPECT_EQ (world.call ("POST", "/rooms/r_seed_3/join", {}, user.access).status, 200);
        world.scheduler.advance (200);
        log.clear();
    }

    void opened() override { log.add ("open"); }
    // Keeps the type alone, which lets a test compare a whole exchange as one joined string.
    void messageReceived (const juce::var& m) override { log.add (m["type"].toString()); }
    void closed (int code) override { log.add ("closed:" + juce::String (code)); }

    test::FakeWorld world { true };
    test::FakeWorld::User user;
    juce::StringArray log;
};

// SignedInMember is kept apart from the gtest base so that a test can also build further members
// of its own, as the table test does for its rows.
struct FakeControls : ::testing::Test, SignedInMember
{
};

// One row: the control to run, the exact sequence of log entries it must cause, and the room
// membership and online state to be found on the fake afterwards.
struct ControlCase
{
    const char* name;
    std::function<void (FakeRavuServer&, const juce::String& me)> act;
    const char* events;
    bool stillInRoom;
    bool online;
};
} // namespace

TEST_F (FakeControls, eachControlChangesTheWorldAndTellsTheClient)
{
    // A kick takes the user out of the room but leaves the account online. Closing the socket does
    // the reverse: the seat is kept, and after code 4001 the account is offline while after 4000
    // it still counts as online. Adding the same peer twice reports twice, so that row expects two
    // pairs of events.
    const std::vector<ControlCase> cases {
        { "kick", [] (FakeRavuServer& f, auto&) { f.simulateKick(); }, "room.kicked,rooms.updated", false, true },
        { "host closes", [] (FakeRavuServer& f, auto&) { f.simulateHostClosesRoom(); }, "room.closed,rooms.removed", false, true },
        { "capacity", [] (FakeRavuServer& f, auto&) { f.setCurrentRoomCapacity (1); }, "room.updated,rooms.updated", true, true },
        { "build numbers", [] (FakeRavuServer& f, auto&) { f.setBuildNumbers (5, 6); }, "config.updated", true, true },
        { "peer", [] (FakeRavuServer& f, auto&) { f.addRoomPeer ("u_peerabcdefgh", "", "", false); f.addRoomPeer ("u_peerabcdefgh", "", "", false); },
          "room.updated,rooms.updated,room.updated,rooms.updated", true, true },
        { "own id as peer", [] (FakeRavuServer& f, auto& me) { f.addRoomPeer (me, "", "", false); }, "", true, true },
        { "close 4000", [] (FakeRavuServer& f, auto&) { f.closeRealtime (4000); }, "closed:4000", true, true },
        { "close 4001", [] (FakeRavuServer& f, auto&) { f.closeRealtime (4001); }, "closed:4001", true, false },
    };

    for (const auto& c : cases)
    {
        // A new world per row, because a control such as the kick would leave the next row without
        // a room to act on.
        SignedInMember fresh;
        fresh.world.call ("POST", "/rooms/r_seed_3/join", {}, fresh.user.access); // already a member: changes nothing
        // Subscribed before the control acts, as the expected lists hold rooms.* events beside the
        // room.* ones.
        fresh.world.fake->sendMessage (jsonObject ({ { "type", "subscribe" }, { "topic", "public_rooms" } }));
        fresh.world.scheduler.advance (200);
        // Cleared after the clock has moved, so that late answers to the setup do not end up in
        // the comparison.
        fresh.log.clear();

        c.act (*fresh.world.fake, fresh.user.id);
        fresh.world.scheduler.advance (200);
        EXPECT_EQ (fresh.log.joinIntoString (","), c.events) << c.name;
        EXPECT_EQ (fresh.world.fake->roomOfUser (fresh.user.id) != nullptr, c.stillInRoom) << c.name;
        EXPECT_EQ (fresh.world.fake->accountOf (fresh.user.id)->online, c.online) << c.name;
    }
}

TEST_F (FakeControls, peersGetPlaceholderAccountsAndTheLastOneLeavingClosesQuietly)
{
    world.fake->addRoomPeer ("u_peerabcdefgh", "", "", false);
    const auto* peer = world.fake->accountOf ("u_peerabcdefgh");
    ASSERT_NE (peer, nullptr);
    // The name is built from the id: "u_" is dropped and the first eight characters that follow,
    // "peerabcd", go behind "peer_".
    EXPECT_EQ (peer->username, "peer_peerabcd");
    EXPECT_EQ (peer->nickname, juce::String::fromUTF8 ("멤버"));
    EXPECT_EQ (peer->part, juce::String ("other"));

    world.call ("POST", "/rooms/r_seed_3/leave", {}, user.access);
    const auto* r = world.fake->roomById ("r_seed_3");
    ASSERT_NE (r, nullptr);
    // The ids are copied before anyone is removed: removal changes the list being walked, and with
    // the last member the room that r points to is gone.
    juce::StringArray members;
    for (const auto& m : r->members)
        members.add (m.user);
    for (const auto& m : members)
        world.fake->removeRoomPeer (m);
    EXPECT_EQ (world.fake->roomById ("r_seed_3"), nullptr);
    // Gives a room.closed event the time to arrive before its absence is checked; the user had
    // left before the room emptied.
    world.scheduler.advance (200);
    EXPECT_FALSE (log.contains ("room.closed"));
}

TEST_F (FakeControls, simulationsFindPeopleAndTheScriptKeepsItsPace)
{
    world.call ("POST", "/rooms/r_seed_3/leave", {}, user.access);
    world.fake->simulateFriendInvite();
    world.scheduler.advance (3200);
    EXPECT_TRUE (log.contains ("invite.received"));

    const auto joinable = world.fake->findJoinableRoom (true, {}, 15000);
    ASSERT_TRUE (joinable.has_value());
    EXPECT_TRUE (joinable->member.id.isNotEmpty());

    const auto first = world.fake->bringFriendOnline ({});
    // The list passed here holds the friend already chosen, and somebody else has to come back.
    const auto second = world.fake->bringFriendOnline ({ first });
    EXPECT_NE (first, second);
    EXPECT_TRUE (world.fake->accountOf (second)->online);

    // The user has left the seeded room and hosts none, so the simulated request must find nowhere
    // to go.
    int requestsBefore = static_cast<int> (world.fake->pendingJoinRequests().size());
    world.fake->simulateJoinRequest();
    EXPECT_EQ (static_cast<int> (world.fake->pendingJoinRequests().size()), requestsBefore) << "not in an approval room of one's own";

    // The script ticks every 6-12 s and keeps going with nobody changing anything by hand.
    world.fake->setScriptEnabled (true);
    log.clear();
    // Two minutes hold at least ten ticks even at the slowest pace of 12 s, enough for one of them
    // to reach the client.
    world.scheduler.advance (120000);
    EXPECT_GT (log.size(), 0);
    world.fake->setScriptEnabled (false);
}
