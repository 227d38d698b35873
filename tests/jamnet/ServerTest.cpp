/*
 * Runs the server in the test process and talks to it over loopback in two ways: through our own
 * client, and through raw connections that can leave out arguments, repeat a login or stay silent.
 * The fixture gives each of its tests a fresh server on a free port; the last tests make their own
 * server to choose its limits or its port. Client requests are only queued, so a test first checks
 * that and then waits for the event that carries the server's answer.
 */
#include "ClientRig.h"
#include "GroupRefusals.h"

#include "jamnet/OscWriter.h"
#include "jamnet/Server.h"
#include "jamnet/SlipFramer.h"
#include "jamnet/Wire.h"
#include "support/SilentServers.h"
#include "support/TimeFactor.h"

#include <gtest/gtest.h>

#include <deque>

namespace jamnet::test
{
namespace
{
    Endpoint loopback (int port) { return { 0x7f000001, uint16_t (port) }; }

    /** One TCP connection to the server that speaks in raw SLIP frames, so a test can send what
        our client never sends. Waits are bounded and scaled by the test time factor. */
    class RawConnection
    {
    public:
        // A failed connect counts as closed, so that next() returns empty at once instead of
        // waiting for its deadline.
        explicit RawConnection (int port)
        {
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            address.sin_port = htons (uint16_t (port));
            if (::connect (socket.handle(), reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
                closed = true;
        }

        // MSG_NOSIGNAL turns a write to a connection the server has closed into a failed assertion
        // instead of a SIGPIPE that ends the process. A failed assertion here leaves only this
        // function, not the test that called it.
        void send (const OscWriter& message)
        {
            const auto framed = SlipFramer::encode (message.bytes());
            ASSERT_EQ (::send (socket.handle(), framed.data(), framed.size(), MSG_NOSIGNAL), ssize_t (framed.size()));
        }

        /** The next message from the server; empty when none comes or the server closed. */
        std::vector<uint8_t> next()
        {
            // Reads in slices of 100 ms, so the loop ends soon after a packet or a close. Packets
            // that came before the close are still handed out.
            const auto until = ravu::test::deadlineIn (std::chrono::seconds (10));
            while (packets.empty() && ! closed && std::chrono::steady_clock::now() < until)
                read (100);
            if (packets.empty())
                return {};
            auto packet = std::move (packets.front());
            packets.pop_front();
            return packet;
        }

        /** Whether the server answers a ping on this connection. */
        bool answersPing()
        {
            send (OscWriter (wire::serverPing));
            // Compares the very next message, so answers to earlier requests must have been taken
            // before.
            return next() == OscWriter (wire::clientPing).bytes();
        }

        /** Waits for the server to close the connection; true when it did. */
        bool closedByServer()
        {
            const auto until = ravu::test::deadlineIn (std::chrono::seconds (10));
            while (! closed && std::chrono::steady_clock::now() < until)
                read (100);
            return closed;
        }

    private:
        ravu::test::LoopbackSocket socket { SOCK_STREAM };
        // Lives as long as the connection, because a frame may be spread over several reads; one
        // read may also complete several frames, hence the queue.
        SlipFramer framer { wire::maxPacketSize };
        std::deque<std::vector<uint8_t>> packets;
        bool closed = false;

        void read (int timeoutMs)
        {
            if (! socket.readable (timeoutMs))
                return;
            uint8_t data[4096];
            const auto size = ::recv (socket.handle(), data, sizeof (data), 0);
            // 0 is an orderly close by the server and -1 an error such as a reset; both end the
            // connection for the test.
            if (size <= 0)
                closed = true;
            else
                framer.feed (data, size_t (size), [this] (const std::vector<uint8_t>& p) { packets.push_back (p); });
        }
    };

    OscWriter login (const char* user, bool withToken = true)
    {
        OscWriter message (wire::serverLogin);
        message.string (user).string ("5EBE2294ECD0E0F08EAB7690D2A6EE69").string ("127.0.0.1").int32 (4000)
            .string ("127.0.0.1").int32 (4000);
        // The token is the last argument, so leaving it out gives a shorter message that is still
        // well formed.
        if (withToken)
            message.int64 (7);
        return message;
    }

    // An empty error text stands for success: "" gives the result 1, any other text gives 0
    // followed by that text.
    std::vector<uint8_t> loginAnswer (const char* error)
    {
        return OscWriter (wire::clientLogin).int32 (*error == 0 ? 1 : 0).string (error).bytes();
    }

    /** Logs in on the connection and says whether the server let it in. */
    bool logsIn (RawConnection& connection, const char* user)
    {
        connection.send (login (user));
        return connection.next() == loginAnswer ("");
    }

    /** Our own server on a port the system picked, and clients of ours against it. */
    class OwnServerTest : public ::testing::Test
    {
    protected:
        Server server;

        void SetUp() override
        {
            // start() returns an empty text on success and the reason otherwise; port 0 lets the
            // system choose, so tests do not compete for a fixed port.
            ASSERT_EQ (server.start (0), "");
            ASSERT_GT (server.port(), 0);
        }
    };
}

TEST_F (OwnServerTest, AnswersTheAddressQueryAndLogsInOnceAName)
{
    ClientRig alice, again;
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));

    // The request is accepted by the client itself and fails only at the server, so the refusal
    // comes as a connect event with result 0.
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

// Both clients must hear of each other although alice joined first: she is told of the newcomer,
// and bob of the member already there. The address has to be the one the other's UDP socket really
// uses.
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

    // The one who leaves gets groupLeave as the answer to its request, while the member who stays
    // gets peerLeave with the name.
    ASSERT_EQ (bob.client().leaveGroup ("band"), Client::queued);
    const auto left = bob.waitFor (EventType::groupLeave);
    ASSERT_TRUE (left);
    EXPECT_GT (left->result, 0);
    const auto peerLeft = alice.waitFor (EventType::peerLeave);
    ASSERT_TRUE (peerLeft);
    EXPECT_EQ (peerLeft->user, "bob");
}

// Prepares what expectGroupRefusals needs: alice in the group under "pw1", and bob logged in but
// outside it.
TEST_F (OwnServerTest, RefusesAsTheRealServerDoes)
{
    ClientRig alice, bob;
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    ASSERT_TRUE (bob.connectTo (server.port(), "bob"));
    ASSERT_TRUE (alice.join ("band", "pw1"));

    expectGroupRefusals (alice, bob);
}

// Leaving alone does not free the group: bob's other password is refused although nobody is in it.
// Once alice's connection has gone, the same request succeeds and sets the new password.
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
    // The client did not ask for this disconnect, and learns of it through an event with result 0.
    server.stop();
    EXPECT_EQ (server.port(), 0);
    const auto lost = alice.waitFor (EventType::disconnect);
    ASSERT_TRUE (lost);
    EXPECT_EQ (lost->result, 0);
}

// The cases form a sequence on two connections. The stranger never logs in; the member logs in
// with the second case, is refused a second name in the third, enters the group in the fourth and
// is therefore already in it in the fifth. Changing their order changes the expected answers.
TEST_F (OwnServerTest, AnswersEveryRequestTheRealServerAnswers)
{
    RawConnection member (server.port()), stranger (server.port());
    const auto joinAnswer = [] (const char* error) {
        return OscWriter (wire::clientGroupJoin).string ("band").int32 (*error == 0 ? 1 : 0).string (error).bytes();
    };
    // The public flag is the last argument, and the server has to accept the request with it and
    // without it.
    const auto join = [] (bool withFlag) {
        OscWriter message (wire::serverGroupJoin);
        message.string ("band").string ("5EBE2294ECD0E0F08EAB7690D2A6EE69");
        if (withFlag)
            message.boolean (false);
        return message;
    };

    struct Case { const char* what; RawConnection& connection; OscWriter request; std::vector<uint8_t> answer; };
    const Case cases[] = {
        { "join before login, without the public flag", stranger, join (false), joinAnswer ("not logged in") },
        { "login without the token", member, login ("alice", false), loginAnswer ("") },
        { "a second login on one connection", member, login ("bob"), loginAnswer ("already logged in") },
        { "join without the public flag", member, join (false), joinAnswer ("") },
        { "join with it", member, join (true), joinAnswer ("already a group member") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.connection.send (c.request);
        EXPECT_EQ (c.connection.next(), c.answer);
    }

    // The name of the refused second login stays free.
    RawConnection bob (server.port());
    EXPECT_TRUE (logsIn (bob, "bob"));
}

TEST (OwnServer, AConnectionThatNeverLogsInIsClosedAndAMemberStays)
{
    // The first value is the time allowed for a login, 1000 ms before scaling; the second is the
    // number of connections that may wait for one. The member connects before the idle connection,
    // so when that one is closed the member has outlived the same time.
    Server server (Server::Config { ravu::test::scaledMs (1000), 64 });
    ASSERT_EQ (server.start (0), "");
    RawConnection member (server.port());
    ASSERT_TRUE (logsIn (member, "alice"));

    RawConnection idle (server.port());
    EXPECT_TRUE (idle.closedByServer());
    EXPECT_TRUE (member.answersPing()) << "a member is past its login time and stays";
}

TEST (OwnServer, OnlyConnectionsWaitingForALoginCountTowardsTheLimit)
{
    // Ten minutes for the login, so that within the test only the limit of 2 can close a
    // connection. Three members are let in, which shows that a connection stops counting once it
    // has logged in.
    Server server (Server::Config { 600000, 2 });
    ASSERT_EQ (server.start (0), "");
    // A deque builds each connection in place and never moves the earlier ones.
    std::deque<RawConnection> members;
    for (const char* user : { "alice", "bob", "carol" })
    {
        SCOPED_TRACE (user);
        EXPECT_TRUE (logsIn (members.emplace_back (server.port()), user));
    }

    RawConnection first (server.port()), second (server.port());
    // The answers show that the server has taken in both connections before the third one is
    // opened, so the third is the one above the limit.
    EXPECT_TRUE (first.answersPing());
    EXPECT_TRUE (second.answersPing());
    RawConnection third (server.port());
    EXPECT_TRUE (third.closedByServer()) << "the limit holds for connections without a login";
    for (auto& m : members)
        EXPECT_TRUE (m.answersPing());
}

// One port is taken for TCP only and the other for UDP only; the server needs both protocols on
// its port and must refuse either. The sockets stay open during the loop, so the system cannot
// hand out a taken port for the same protocol.
TEST (OwnServer, APortTakenForEitherProtocolIsRefusedAndAnyPortServes)
{
    ravu::test::LoopbackSocket tcp (SOCK_STREAM), udp (SOCK_DGRAM);
    for (int taken : { tcp.port(), udp.port() })
    {
        Server server;
        EXPECT_NE (server.start (taken), "") << taken;
        EXPECT_EQ (server.port(), 0);
        // The same object starts after the failure, so a refused start must leave nothing behind
        // that blocks the next one.
        EXPECT_EQ (server.start (0), "");
        EXPECT_NE (server.port(), taken);
    }
}

} // namespace jamnet::test
