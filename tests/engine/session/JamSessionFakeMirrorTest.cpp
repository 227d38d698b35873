#include "SessionRig.h"
#include "core/fake/FakeWorld.h"

#include <gtest/gtest.h>

using namespace ravu;

namespace
{
/** A session in a jam whose fake service has the user signed in on its socket and inside the
    seeded room "r_seed_3"; the session's own room lists "u-me" and "bob". */
struct JamSessionFakeMirror : ::testing::Test, core::RealtimeTransport::Sink
{
    void SetUp() override
    {
        user = world.signUp ("anna");
        world.fake->connect (this);
        world.scheduler.advance (120);
        world.fake->sendMessage (core::jsonObject ({ { "type", "auth" }, { "access_token", user.access }, { "build", 0 } }));
        world.scheduler.advance (200);
        ASSERT_EQ (world.call ("POST", "/rooms/r_seed_3/join", {}, user.access).status, 200);
        world.scheduler.advance (200);

        core::JamSession::Config config;
        config.onPeerAdmitted = [this] (const juce::String& peer) { world.fake->addRoomPeer (peer, {}, {}, false); };
        config.onPeerLeft = [this] (const juce::String& peer) { world.fake->removeRoomPeer (peer); };
        rig.start (std::move (config));
    }

    void opened() override {}
    void messageReceived (const juce::var&) override {}
    void closed (int) override {}

    bool inFakeRoom (const juce::String& userId) const
    {
        const auto* r = world.fake->roomById ("r_seed_3");
        return r != nullptr && std::any_of (r->members.begin(), r->members.end(), [&] (const auto& m) { return m.user == userId; });
    }

    test::FakeWorld world { true };
    test::FakeWorld::User user;
    test::SessionRig rig;
};
} // namespace

TEST_F (JamSessionFakeMirror, aPeerOutsideTheRoomIsMirroredWhileItIsInTheJam)
{
    // Before the session is in a room, peers are ignored.
    rig.engine.raisePeerJoined ("u_strangerxyz");
    EXPECT_FALSE (inFakeRoom ("u_strangerxyz"));

    rig.joinRoom (test::SessionRig::room ("A"));
    rig.engine.raisePeerJoined ("u_peerabcdefgh");
    rig.engine.raisePeerJoined ("bob");
    EXPECT_TRUE (inFakeRoom ("u_peerabcdefgh"));
    ASSERT_NE (world.fake->accountOf ("u_peerabcdefgh"), nullptr);
    EXPECT_TRUE (world.fake->accountOf ("u_peerabcdefgh")->online);
    EXPECT_FALSE (inFakeRoom ("bob")); // a member of the room is not the fake's to add

    rig.engine.raisePeerLeft ("u_peerabcdefgh");
    EXPECT_FALSE (inFakeRoom ("u_peerabcdefgh"));
    EXPECT_FALSE (world.fake->accountOf ("u_peerabcdefgh")->online);
    EXPECT_TRUE (inFakeRoom (user.id));
}

TEST_F (JamSessionFakeMirror, aLeavingPeerTheSessionDidNotMirrorStaysInTheFakeRoom)
{
    // One of the fake's own members of the room, reachable as a peer of the jam as well.
    const auto* r = world.fake->roomById ("r_seed_3");
    ASSERT_NE (r, nullptr);
    juce::String seeded;
    for (const auto& m : r->members)
        if (m.user != user.id)
            seeded = m.user;
    ASSERT_TRUE (seeded.isNotEmpty());

    auto room = test::SessionRig::room ("A");
    room.connection.members.add (seeded);
    rig.joinRoom (room);
    rig.engine.raisePeerJoined (seeded);
    rig.engine.raisePeerLeft (seeded);
    EXPECT_TRUE (inFakeRoom (seeded));
}

TEST_F (JamSessionFakeMirror, aPeerMirroredInAnEarlierRoomIsNotRemovedFromTheNext)
{
    rig.joinRoom (test::SessionRig::room ("A"));
    rig.engine.raisePeerJoined ("u_peerabcdefgh");
    ASSERT_TRUE (inFakeRoom ("u_peerabcdefgh"));

    // Left while that peer was still in the jam; in the next room it is a member of its own.
    rig.store.setCurrentRoom (std::nullopt);
    rig.joinRoom (test::SessionRig::room ("B", { "u-me", "u_peerabcdefgh" }));
    rig.engine.raisePeerJoined ("u_peerabcdefgh");
    rig.engine.raisePeerLeft ("u_peerabcdefgh");
    EXPECT_TRUE (inFakeRoom ("u_peerabcdefgh"));
}
