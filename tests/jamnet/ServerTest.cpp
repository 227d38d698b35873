#include "ClientRig.h"
#include "GroupRefusals.h"

#include "jamnet/Server.h"
#include "support/SilentServers.h"

#include <gtest/gtest.h>

namespace jamnet::test
{
namespace
{
    Endpoint loopback (int port) { return { 0x7f000001, uint16_t (port) }; }

    /** Our own server on a port the system picked, and clients of ours against it. */
    class OwnServerTest : public ::testing::Test
    {
    protected:
        Server server;

        void SetUp() override
        {
            ASSERT_EQ (server.start (0), "");
            ASSERT_GT (server.port(), 0);
        }
    };
}

TEST_F (OwnServerTest, AnswersTheAddressQueryAndLogsInOnceAName)
{
    ClientRig alice, again;
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));

    ASSERT_EQ (again.client().connect ("127.0.0.1", server.port(), "alice", "secret"), Client::queued);
    const auto refused = again.waitFor (EventType::connect);
    ASSERT_TRUE (refused);
    EXPECT_EQ (refused->result, 0);
    EXPECT_EQ (refused->errorText, "access denied");

    // The name is free again once its connection has gone.
    ASSERT_EQ (alice.client().disconnect(), Client::queued);
    ASSERT_TRUE (alice.waitFor (EventType::disconnect));
    ClientRig later;
    EXPECT_TRUE (later.connectTo (server.port(), "alice"));
}

TEST_F (OwnServerTest, MembersOfAGroupMeetAtTheirUdpAddressesAndHearOfLeaves)
{
    ClientRig alice, bob;
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    ASSERT_TRUE (bob.connectTo (server.port(), "bob"));
    ASSERT_TRUE (alice.join ("band"));
    ASSERT_TRUE (bob.join ("band"));

    struct Case { ClientRig& rig; const char* other; int otherPort; };
    for (const auto& c : { Case { alice, "bob", bob.udpPort() }, Case { bob, "alice", alice.udpPort() } })
    {
        SCOPED_TRACE (c.other);
        const auto peer = c.rig.waitFor (EventType::peerJoin);
        ASSERT_TRUE (peer);
        EXPECT_GT (peer->result, 0);
        EXPECT_EQ (peer->group, "band");
        EXPECT_EQ (peer->user, c.other);
        EXPECT_EQ (peer->address, loopback (c.otherPort));
    }

    ASSERT_EQ (bob.client().leaveGroup ("band"), Client::queued);
    const auto left = bob.waitFor (EventType::groupLeave);
    ASSERT_TRUE (left);
    EXPECT_GT (left->result, 0);
    const auto peerLeft = alice.waitFor (EventType::peerLeave);
    ASSERT_TRUE (peerLeft);
    EXPECT_EQ (peerLeft->user, "bob");
}

TEST_F (OwnServerTest, RefusesAsTheRealServerDoes)
{
    ClientRig alice, bob;
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    ASSERT_TRUE (bob.connectTo (server.port(), "bob"));
    ASSERT_TRUE (alice.join ("band", "pw1"));

    expectGroupRefusals (alice, bob);
}

TEST_F (OwnServerTest, AnEmptiedGroupKeepsItsPasswordUntilAConnectionCloses)
{
    ClientRig alice, bob;
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    ASSERT_TRUE (bob.connectTo (server.port(), "bob"));
    ASSERT_TRUE (alice.join ("band", "pw1"));
    ASSERT_EQ (alice.client().leaveGroup ("band"), Client::queued);
    ASSERT_TRUE (alice.waitFor (EventType::groupLeave));

    ASSERT_EQ (bob.client().joinGroup ("band", "pw2"), Client::queued);
    const auto refused = bob.waitFor (EventType::groupJoin);
    ASSERT_TRUE (refused);
    EXPECT_EQ (refused->errorText, "wrong password");

    ASSERT_EQ (alice.client().disconnect(), Client::queued);
    ASSERT_TRUE (alice.waitFor (EventType::disconnect));
    EXPECT_TRUE (bob.join ("band", "pw2"));
}

TEST_F (OwnServerTest, StoppingDisconnectsItsClients)
{
    ClientRig alice;
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    server.stop();
    EXPECT_EQ (server.port(), 0);
    const auto lost = alice.waitFor (EventType::disconnect);
    ASSERT_TRUE (lost);
    EXPECT_EQ (lost->result, 0);
}

TEST (OwnServer, APortTakenForEitherProtocolIsRefusedAndAnyPortServes)
{
    ravu::test::LoopbackSocket tcp (SOCK_STREAM), udp (SOCK_DGRAM);
    for (int taken : { tcp.port(), udp.port() })
    {
        Server server;
        EXPECT_NE (server.start (taken), "") << taken;
        EXPECT_EQ (server.port(), 0);
        EXPECT_EQ (server.start (0), "");
        EXPECT_NE (server.port(), taken);
    }
}

} // namespace jamnet::test
