/*
 * Runs clients against a jam server in a process of its own and checks both ends: the events a
 * client publishes and the lines the server reports. A fixture starts the server, ClientRig
 * supplies the client's threads, and server commands such as "udp off" or "flood alice" bring on
 * the failures. Since everything is asynchronous, the tests first wait for an event or a server
 * line that proves a step is done, and only then act or check that something did not happen. The
 * last tests run a bare Client to measure how fast quit() ends its loop.
 */
#include "ClientRig.h"
#include "CuttableLink.h"
#include "GroupRefusals.h"
#include "JamServerProcess.h"
#include "UdpProbe.h"

#include "jamnet/OscWriter.h"
#include "jamnet/Wire.h"
#include "support/SilentServers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace jamnet::test
{
namespace
{
    /** One time limit or interval cut short, for a test that waits for it; the others stay. */
    Timing shortened (int Timing::* limit, int ms = 300)
    {
        // The limit is chosen by pointer to member: shortened (&Timing::peerTimeoutMs) sets that
        // one field to 300 ms and leaves the rest at their defaults.
        Timing timing;
        timing.*limit = ms;
        return timing;
    }

    Endpoint loopback (int port) { return { 0x7f000001, uint16_t (port) }; }

    // Looks only at events already collected and does not wait. A false result means something
    // only after waitFor() has returned an event that would have come later than the one asked
    // about.
    bool sawAny (const ClientRig& rig, EventType type)
    {
        return std::any_of (rig.events().begin(), rig.events().end(), [type] (const Event& e) { return e.type == type; });
    }

    class JamServerTest : public ::testing::Test
    {
    protected:
        // Made anew for each test, so logins, groups and their passwords do not carry over from
        // one test to the next.
        JamServerProcess server;

        void SetUp() override { ASSERT_TRUE (server.isRunning()); }
    };

    /** alice and bob, logged in and both in the group "band". */
    class BandTest : public JamServerTest
    {
    protected:
        // The server is a member of the base class, so it is running before these clients are made
        // and outlives them.
        ClientRig alice, bob;

        void SetUp() override
        {
            JamServerTest::SetUp();
            ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
            ASSERT_TRUE (bob.connectTo (server.port(), "bob"));
            ASSERT_TRUE (alice.join ("band"));
            ASSERT_TRUE (bob.join ("band"));
        }
    };
}

TEST_F (JamServerTest, LogsInWithHashedPasswordAndBothAddresses)
{
    ClientRig alice;
    ASSERT_TRUE (alice.connectTo (server.port(), "alice", "secret"));

    const auto udp = std::to_string (alice.udpPort());
    // The password travels as a hash, never as "secret" itself. On loopback the two addresses are
    // the same, so the IP and the UDP port appear twice; the token comes last.
    EXPECT_EQ (server.waitForLine ("login "),
               "login alice 5EBE2294ECD0E0F08EAB7690D2A6EE69 127.0.0.1 " + udp + " 127.0.0.1 " + udp + " "
                   + std::to_string (alice.client().token()));
    EXPECT_EQ (alice.client().connect ("127.0.0.1", server.port(), "alice", "secret"), Client::notNow);

    ASSERT_EQ (alice.client().disconnect(), Client::queued);
    const auto gone = alice.waitFor (EventType::disconnect);
    ASSERT_TRUE (gone);
    EXPECT_GT (gone->result, 0);
    // The client's event shows only its own side; this line shows that the server has let the
    // login go too.
    EXPECT_TRUE (server.waitForLine ("gone alice"));
}

TEST_F (JamServerTest, NameAlreadyLoggedInIsRefused)
{
    ClientRig first, second;
    ASSERT_TRUE (first.connectTo (server.port(), "alice"));

    ASSERT_EQ (second.client().connect ("127.0.0.1", server.port(), "alice", "secret"), Client::queued);
    const auto refused = second.waitFor (EventType::connect);
    ASSERT_TRUE (refused);
    EXPECT_EQ (refused->result, 0);
    EXPECT_EQ (refused->errorText, "access denied");

    // A refused login leaves the client unconnected but usable: a join is answered notNow, and the
    // same object can log in at once under a free name.
    EXPECT_EQ (second.client().joinGroup ("band", "pw"), Client::notNow);
    EXPECT_TRUE (second.connectTo (server.port(), "bob"));
}

TEST_F (JamServerTest, UnansweredHandshakeTimesOut)
{
    // `silence` is the part of the handshake that the server leaves unanswered. `ending` is the
    // event that must then report the timeout, and `absent` the one that must not appear.
    struct Case { const char* silence; EventType ending, absent; bool impostorReplies; };
    const Case cases[] = {
        { "udp", EventType::disconnect, EventType::connect, true },   // blocked UDP: never a connect event
        { "login", EventType::connect, EventType::disconnect, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.silence);
        ASSERT_TRUE (server.command (std::string (c.silence) + " off"));
        // A new client for each case, so that the absent event cannot be one left over from the
        // case before.
        ClientRig alice (shortened (&Timing::replyTimeoutMs));

        ASSERT_EQ (alice.client().connect ("127.0.0.1", server.port(), "alice", "secret"), Client::queued);

        if (c.impostorReplies)
        {
            // The server's IP but another port: not the server's answer.
            ASSERT_TRUE (server.waitForLine ("request " + std::to_string (alice.udpPort())));
            // The reply is well formed and comes once the server has seen the client's request, so
            // its sender port is all that gives it away. Were it accepted, the handshake would go
            // on to the login and no longer end in the expected disconnect event.
            UdpProbe impostor;
            impostor.sendTo (alice.udpPort(), OscWriter (wire::clientReply).string ("127.0.0.1").int32 (alice.udpPort()).bytes());
        }

        const auto ended = alice.waitFor (c.ending);
        ASSERT_TRUE (ended);
        EXPECT_EQ (ended->result, 0);
        EXPECT_EQ (ended->errorText, "timed out");
        EXPECT_FALSE (sawAny (alice, c.absent));
        // The attempt that timed out must not leave the client busy; otherwise this would answer
        // notNow.
        EXPECT_EQ (alice.client().connect ("127.0.0.1", server.port(), "alice", "secret"), Client::queued);
        ASSERT_TRUE (server.command (std::string (c.silence) + " on"));
    }
}

TEST_F (JamServerTest, RefusedTcpConnectGivesFailedConnectEvent)
{
    // Read while the server still runs. After the kill nothing listens on this port, so the system
    // refuses the connection.
    const int closedPort = server.port();
    server.kill();
    ClientRig alice;

    ASSERT_EQ (alice.client().connect ("127.0.0.1", closedPort, "alice", "secret"), Client::queued);
    const auto failed = alice.waitFor (EventType::connect);
    ASSERT_TRUE (failed);
    EXPECT_EQ (failed->result, 0);
    EXPECT_FALSE (failed->errorText.empty());
}

TEST_F (JamServerTest, GroupRefusalsCarryTheServersText)
{
    ClientRig alice, bob;
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    ASSERT_TRUE (bob.connectTo (server.port(), "bob"));
    ASSERT_TRUE (alice.join ("band", "pw1"));

    expectGroupRefusals (alice, bob);

    // The refused second join kept alice in the group: bob, with the right password, meets her.
    ASSERT_TRUE (bob.join ("band", "pw1"));
    const auto met = bob.waitFor (EventType::peerJoin);
    ASSERT_TRUE (met);
    EXPECT_EQ (met->user, "alice");
}

TEST_F (JamServerTest, EmptiedGroupKeepsItsPasswordUntilAConnectionCloses)
{
    ClientRig alice, bob;
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    ASSERT_TRUE (bob.connectTo (server.port(), "bob"));
    ASSERT_TRUE (alice.join ("band", "pw1"));
    // alice leaves the group but stays connected, so the group is empty while no connection has
    // closed. That is the state in which the old password must still hold.
    ASSERT_EQ (alice.client().leaveGroup ("band"), Client::queued);
    ASSERT_TRUE (alice.waitFor (EventType::groupLeave));

    ASSERT_EQ (bob.client().joinGroup ("band", "pw2"), Client::queued);
    const auto refused = bob.waitFor (EventType::groupJoin);
    ASSERT_TRUE (refused);
    EXPECT_EQ (refused->errorText, "wrong password");

    ASSERT_EQ (alice.client().disconnect(), Client::queued);
    // Without this wait, bob's join could reach the server before it has noticed that alice's
    // connection is closed, and be refused again.
    ASSERT_TRUE (server.waitForLine ("gone alice"));
    EXPECT_TRUE (bob.join ("band", "pw2"));
}

TEST_F (JamServerTest, FloodingServerIsDisconnected)
{
    ClientRig alice;
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    ASSERT_TRUE (server.command ("flood alice"));

    // The client itself ends the connection here, as the error text tells; result 0 sets this
    // apart from a disconnect that was asked for, which has a positive result.
    const auto lost = alice.waitFor (EventType::disconnect);
    ASSERT_TRUE (lost);
    EXPECT_EQ (lost->result, 0);
    EXPECT_EQ (lost->errorText, "server sends more than the client reads");
    EXPECT_TRUE (server.waitForLine ("gone alice"));
}

TEST_F (JamServerTest, ServerThatStopsReadingIsDisconnected)
{
    ClientRig alice;
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    ASSERT_TRUE (server.command ("deaf alice"));

    // Requests pile up in the system's buffers, then in the client's, until it gives up.
    const std::string group (4000, 'g');
    // The name of 4000 characters fits in a packet and makes each request about 4 KB, so the full
    // 20000 would come to some 80 MB. The loop normally ends long before that, once the client has
    // given up and joinGroup() no longer answers queued. The pause gives the client's loop time to
    // write.
    for (int i = 0; i < 20000 && alice.client().joinGroup (group + std::to_string (i), "pw") == Client::queued; ++i)
        std::this_thread::sleep_for (std::chrono::microseconds (50));

    const auto lost = alice.waitFor (EventType::disconnect);
    ASSERT_TRUE (lost);
    EXPECT_EQ (lost->result, 0);
    EXPECT_EQ (lost->errorText, "server does not read");
}

TEST_F (JamServerTest, DatagramsTheSendFunctionRefusesCountAsFailed)
{
    // A send function that refuses every datagram. The login goes on over TCP up to the point
    // where the client has a UDP request to send, and that is what fails.
    Client client (nullptr, [] (void*, const uint8_t*, int, const sockaddr*, int) { return -1; }, 4000);
    std::thread loop ([&] { client.run(); });
    ASSERT_EQ (client.connect ("127.0.0.1", server.port(), "alice", "secret"), Client::queued);

    int sent = 0;
    // Tries for about five seconds at most, since the first datagram is due only after the loop
    // thread has connected.
    for (int i = 0; i < 5000 && client.failedSends() == 0; ++i)
    {
        sent += client.send();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    client.quit();
    loop.join();
    EXPECT_GT (client.failedSends(), 0u);
    // send() must not count a refused datagram as sent, so the sum stays 0 however many calls were
    // made.
    EXPECT_EQ (sent, 0);
}

TEST_F (BandTest, MembersSeeEachOtherAtTheirUdpAddresses)
{
    struct Case { ClientRig& rig; const char* other; int otherPort; };
    // Both directions are checked, because each client confirms the other on its own and publishes
    // its own event. The address must hold the other's UDP port, not that of its TCP connection.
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
}

TEST_F (JamServerTest, SilentPeerFailsAndALatePingByTokenStillJoinsAndIsAnswered)
{
    auto timing = shortened (&Timing::peerTimeoutMs);
    timing.pingIntervalMs = 60000;   // every plain ping carol gets is an answer
    ClientRig alice (timing);
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    ASSERT_TRUE (alice.join ("band"));
    // The server announces carol to the group, but nobody answers alice's pings for her, so the
    // peer timeout of 300 ms runs out.
    const auto ghost = server.addGhost ("band", "carol");
    ASSERT_TRUE (ghost);

    const auto failed = alice.waitFor (EventType::peerJoinFailed);
    ASSERT_TRUE (failed);
    EXPECT_EQ (failed->result, 0);
    EXPECT_EQ (failed->group, "band");
    EXPECT_EQ (failed->user, "carol");
    EXPECT_EQ (failed->address, loopback (ghost->port));
    EXPECT_FALSE (sawAny (alice, EventType::peerJoin));

    // From an address nobody announced (a peer behind a symmetric NAT), known by its token.
    UdpProbe carol;
    carol.sendTo (alice.udpPort(), wire::peerHandshakePing (ghost->token).bytes());
    const auto joined = alice.waitFor (EventType::peerJoin);
    ASSERT_TRUE (joined);
    EXPECT_EQ (joined->user, "carol");
    // The event carries the address the ping came from, not the announced one in ghost->port that
    // the failure above reported.
    EXPECT_EQ (joined->address, loopback (carol.port()));
    EXPECT_EQ (carol.receive(), wire::plain<wire::peerPing>().bytes());

    // carol missed that answer and pings again: answered again, and still one join.
    carol.sendTo (alice.udpPort(), wire::peerHandshakePing (ghost->token).bytes());
    EXPECT_EQ (carol.receive(), wire::plain<wire::peerPing>().bytes());
    EXPECT_EQ (std::count_if (alice.events().begin(), alice.events().end(), [] (const Event& e) { return e.type == EventType::peerJoin; }), 1);
}

TEST_F (JamServerTest, PeerPingConfirmsOnlyThePeerItComesFrom)
{
    // carol pings from her local address, which mallory's login claimed as her own local one.
    struct Case { const char* firstPing; bool handshake; const char* announced[2]; };
    const Case cases[] = {
        { "carol's handshake ping, which carries her token", true, { "mallory", "carol" } },
        { "a plain ping, which goes to the first peer announced at its address", false, { "carol", "mallory" } },
    };

    ClientRig alice;
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.firstPing);
        // One alice serves both cases, so each has a group of its own, "band1" or "band2", by
        // which its events are picked out below.
        const auto group = std::string ("band") + (c.handshake ? "1" : "2");
        ASSERT_TRUE (alice.join (group.c_str()));
        UdpProbe carol;
        int64_t carolToken = 0;

        for (const char* user : c.announced)
        {
            // Both ghosts are announced with carol's port, so the address alone cannot tell them
            // apart. Only the token in a handshake ping can.
            const auto ghost = server.addGhost (group, user, carol.port());
            ASSERT_TRUE (ghost);
            if (std::string_view (user) == "carol")
                carolToken = ghost->token;
        }

        for (const char* user : c.announced)   // alice knows both and is shaking hands
            ASSERT_TRUE (server.waitForLine (std::string ("heard ") + user));

        // Then a plain ping, which is the confirmed peer's, and a handshake ping, which alice answers.
        const auto handshake = wire::peerHandshakePing (carolToken).bytes();
        // The first ping decides who is confirmed. In the first case it names carol by her token
        // although mallory was announced earlier; in the second it names nobody and goes to carol
        // as the first announced.
        carol.sendTo (alice.udpPort(), c.handshake ? handshake : wire::plain<wire::peerPing>().bytes());
        carol.sendTo (alice.udpPort(), wire::plain<wire::peerPing>().bytes());
        carol.sendTo (alice.udpPort(), handshake);

        // The second answer says all three pings were taken; alice's own handshake pings come in between.
        int answers = 0;
        for (int i = 0; i < 200 && answers < 2; ++i)
        {
            const auto datagram = carol.receive();
            ASSERT_TRUE (datagram);
            answers += *datagram == wire::plain<wire::peerPing>().bytes() ? 1 : 0;
        }

        // The leave's event comes after every event of the pings.
        ASSERT_EQ (alice.client().leaveGroup (group), Client::queued);
        ASSERT_TRUE (alice.waitFor (EventType::groupLeave));

        // Comparing the whole list checks three things at once: carol joined, she joined only
        // once, and mallory did not join.
        std::vector<std::pair<std::string, Endpoint>> joined;
        for (const auto& e : alice.events())
            if (e.type == EventType::peerJoin && e.group == group)
                joined.emplace_back (e.user, e.address);

        EXPECT_EQ (joined, (std::vector<std::pair<std::string, Endpoint>> { { "carol", loopback (carol.port()) } }));
    }
}

TEST_F (JamServerTest, PingsServerOverTcpAndUdpAndConfirmedPeersEveryInterval)
{
    ClientRig alice (shortened (&Timing::pingIntervalMs, 100));
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    EXPECT_TRUE (server.waitForLine ("ping tcp alice"));
    EXPECT_TRUE (server.waitForLine ("ping udp " + std::to_string (alice.udpPort())));

    ASSERT_TRUE (alice.join ("band"));
    const auto ghost = server.addGhost ("band", "carol");
    ASSERT_TRUE (ghost);
    // A ping that came before alice had heard of carol would carry a token she does not know yet.
    ASSERT_TRUE (server.waitForLine ("heard carol"));   // alice knows carol and is shaking hands

    UdpProbe carol;
    carol.sendTo (alice.udpPort(), wire::peerHandshakePing (ghost->token).bytes());
    // The first plain ping answers the handshake; the second can come only from the interval of
    // 100 ms, as carol sends nothing more.
    for (const char* ping : { "the answer", "a regular ping" })
        EXPECT_EQ (carol.receive(), wire::plain<wire::peerPing>().bytes()) << ping;
}

TEST_F (JamServerTest, BrokenAndMalformedServerMessagesAreIgnored)
{
    ClientRig alice;
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    ASSERT_TRUE (server.command ("junk alice"));

    // The stream still carries what follows, and nothing of the junk became an event.
    ASSERT_TRUE (alice.join ("band"));
    // The two events are the connect and this join. TCP keeps the order, so the client had already
    // read the junk when the join's answer arrived.
    ASSERT_EQ (alice.events().size(), 2u);
    EXPECT_EQ (alice.events()[1].group, "band");
}

TEST_F (BandTest, LeavingTellsTheOthersAndDropsOwnPeersSilently)
{
    // Both must have confirmed each other first: the test is about leaving a peer that had joined,
    // not one still shaking hands.
    ASSERT_TRUE (alice.waitFor (EventType::peerJoin));
    ASSERT_TRUE (bob.waitFor (EventType::peerJoin));

    ASSERT_EQ (bob.client().leaveGroup ("band"), Client::queued);
    const auto left = bob.waitFor (EventType::groupLeave);
    ASSERT_TRUE (left);
    EXPECT_GT (left->result, 0);
    EXPECT_EQ (left->group, "band");

    const auto peerLeft = alice.waitFor (EventType::peerLeave);
    ASSERT_TRUE (peerLeft);
    EXPECT_EQ (peerLeft->group, "band");
    EXPECT_EQ (peerLeft->user, "bob");
    EXPECT_EQ (peerLeft->address, loopback (bob.udpPort()));
    EXPECT_FALSE (sawAny (bob, EventType::peerLeave));
}

// One way to lose the server. `name` becomes part of the test's name, so it must hold only
// letters, digits or underscores. `lose` is a plain function pointer, so its lambda cannot capture
// and gets the server as an argument.
struct ServerLoss
{
    const char* name;
    void (*lose) (JamServerProcess&);
};

class ServerLossTest : public JamServerTest, public ::testing::WithParamInterface<ServerLoss>
{
};

TEST_P (ServerLossTest, GivesDisconnectWithResultZero)
{
    ClientRig alice;
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    ASSERT_TRUE (alice.join ("band"));

    GetParam().lose (server);
    const auto lost = alice.waitFor (EventType::disconnect);
    ASSERT_TRUE (lost);
    EXPECT_EQ (lost->result, 0);
    EXPECT_EQ (lost->errorText, "disconnected from server");
    // The loss must also reset the connection state: a client that still took itself for connected
    // would answer queued.
    EXPECT_EQ (alice.client().joinGroup ("band", "pw"), Client::notNow);
}

INSTANTIATE_TEST_SUITE_P (Ways, ServerLossTest,
    ::testing::Values (ServerLoss { "ServerClosesTheConnection", [] (JamServerProcess& s) { ASSERT_TRUE (s.command ("close alice")); } },
                       ServerLoss { "ServerProcessEnds", [] (JamServerProcess& s) { s.kill(); } }),
    [] (const auto& info) { return std::string (info.param.name); });

struct SilentLink
{
    const char* name;
    // At 200 ms, a ping is soon under way unacknowledged after the cut. With the default interval
    // the connection is idle, so the loss has to show through unanswered probes instead.
    int pingIntervalMs;
};

/** The server behind a link that the test cuts without a reset reaching either side. */
class SilentLinkTest : public ::testing::TestWithParam<SilentLink>
{
protected:
    CuttableLink link;

    // Where the link cannot be set up, the test is skipped with the reason rather than failed, and
    // its body does not run.
    void SetUp() override
    {
        if (! link.problem().empty())
            GTEST_SKIP() << link.problem();
    }
};

TEST_P (SilentLinkTest, LosesTheServerWithinTheBoundAndConnectsAgainOnceTheLinkIsBack)
{
    Timing timing;
    timing.pingIntervalMs = GetParam().pingIntervalMs;
    // One second keeps the loss well inside the ten seconds that waitFor() allows.
    timing.unacknowledgedTimeoutMs = 1000;
    ClientRig alice (timing, CuttableLink::clientAddress, CuttableLink::serverAddress);
    auto& server = link.server();
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    ASSERT_TRUE (alice.join ("band"));

    ASSERT_TRUE (link.cut());
    const auto lost = alice.waitFor (EventType::disconnect);
    ASSERT_TRUE (lost);
    EXPECT_EQ (lost->result, 0);
    // This is the system's own text for a connection that timed out, unlike "disconnected from
    // server", which stands for a connection the server's side closed.
    EXPECT_EQ (lost->errorText, "Connection timed out");
    EXPECT_EQ (alice.client().joinGroup ("band", "pw"), Client::notNow);

    // The server lets the old login go once the client's side answers its connection with a reset.
    ASSERT_TRUE (link.mend());
    // The server refuses a name that is still logged in, so the old login has to be gone before
    // alice connects again.
    EXPECT_TRUE (server.waitForLine ("gone alice"));
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    EXPECT_TRUE (alice.join ("band"));
}

INSTANTIATE_TEST_SUITE_P (Ways, SilentLinkTest,
    ::testing::Values (SilentLink { "PingsNeverAcknowledged", 200 },
                       SilentLink { "IdleConnectionNeverAnswersProbes", Timing().pingIntervalMs }),
    [] (const auto& info) { return std::string (info.param.name); });

// A Wi-Fi drop that swallows what the client sends leaves the server nothing to answer: its end
// of the connection stands, idle, holding the login. The client's next connection, from the same
// address and port, makes the server's system answer that old end, which this side's system
// resets; the server lets the login go, and the same login is taken again.
TEST (SilentLink, ServerThatNeverHeardOfTheLossTakesTheSameLoginBackOnceTheLinkIsBack)
{
    CuttableLink link;
    if (! link.problem().empty())
        GTEST_SKIP() << link.problem();

    Timing timing;
    timing.pingIntervalMs = 200;
    timing.unacknowledgedTimeoutMs = 1000;
    // Limits the attempt made while the link is down, so that its failed connect event comes
    // within the ten seconds of waitFor(). connectTo() then consumes that event, and the later
    // attempt cannot mistake it for its own.
    timing.connectTimeoutMs = 1000;
    ClientRig alice (timing, CuttableLink::clientAddress, CuttableLink::serverAddress);
    auto& server = link.server();
    ASSERT_TRUE (alice.connectTo (server.port(), "alice"));
    ASSERT_TRUE (alice.join ("band"));

    ASSERT_TRUE (link.cut (CuttableLink::Side::client));
    const auto lost = alice.waitFor (EventType::disconnect);
    ASSERT_TRUE (lost);
    EXPECT_EQ (lost->errorText, "Connection timed out");
    EXPECT_FALSE (alice.connectTo (server.port(), "alice")) << "an attempt while the link is still down";

    ASSERT_TRUE (link.mend (CuttableLink::Side::client));
    // Unlike in the test above, nothing waits for "gone alice" first. The connect itself has to
    // make the server drop the old login, so the order of these two checks matters.
    EXPECT_TRUE (alice.connectTo (server.port(), "alice")) << "the server still held the old login";
    EXPECT_TRUE (server.waitForLine ("gone alice"));
    EXPECT_TRUE (alice.join ("band"));
}

} // namespace jamnet::test

namespace jamnet::test
{
namespace
{
    /** A name lookup that never ends by itself: resolve() waits until cancel(). */
    class EndlessResolver final : public Resolver
    {
    public:
        // Keeps a reference to the caller's flag, which must therefore outlive the resolver and
        // the client that owns it.
        explicit EndlessResolver (std::atomic<bool>& entered) : inside (entered) {}

        bool resolve (const std::string&, uint32_t&, std::string& error, int) override
        {
            std::unique_lock lock (mutex);
            inside = true;
            // The wait tests a flag that stays set, so a cancel() that comes before resolve() is
            // not lost: resolve() then returns at once, with the same error.
            wakeUp.wait (lock, [this] { return cancelled; });
            error = "cancelled";
            return false;
        }

        void cancel() noexcept override
        {
            const std::lock_guard lock (mutex);
            cancelled = true;
            wakeUp.notify_all();
        }

    private:
        std::atomic<bool>& inside;
        std::mutex mutex;
        std::condition_variable wakeUp;
        bool cancelled = false;
    };

    /** How long quit() and the join of the loop's thread take. */
    std::chrono::milliseconds timeToStop (Client& client, std::thread& loop)
    {
        // The join is part of the measured time, because quit() only asks the loop to end. If the
        // lookup were not interrupted, the join would never return and the test would hang instead
        // of missing its limit.
        const auto start = std::chrono::steady_clock::now();
        client.quit();
        loop.join();
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start);
    }
}

TEST (ClientStop, QuitInterruptsANameLookup)
{
    std::atomic<bool> looking { false };
    Client client (nullptr, nullptr, 4000, {}, std::make_unique<EndlessResolver> (looking));
    std::thread loop ([&] { client.run(); });
    ASSERT_EQ (client.connect ("jam.example.test", 10999, "alice", "secret"), Client::queued);

    // Waits up to about five seconds for the lookup to begin. A quit() before that would end the
    // loop without having anything to interrupt.
    for (int i = 0; i < 5000 && ! looking; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    ASSERT_TRUE (looking);
    EXPECT_LT (timeToStop (client, loop).count(), 500);
    // A connect cut off by quit() publishes no event, not even a failed one.
    EXPECT_FALSE (client.eventsPending());
}

TEST (ClientStop, QuitInterruptsATcpConnectThatNeverCompletes)
{
    // Takes the place of a server whose TCP connect stays pending, so the loop is held in the
    // connect itself when quit() comes.
    const ravu::test::SilentListener stalled (ravu::test::SilentListener::connectsNever);
    ASSERT_TRUE (stalled.ok());
    Client client (nullptr, nullptr, 4000);
    std::thread loop ([&] { client.run(); });
    ASSERT_EQ (client.connect ("127.0.0.1", stalled.port(), "alice", "secret"), Client::queued);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));   // into the connect

    EXPECT_LT (timeToStop (client, loop).count(), 500);
    EXPECT_FALSE (client.eventsPending());
}

TEST (ClientStop, HostNamesNeedAResolver)
{
    // The rig gives its client no resolver. Addresses in numbers, as in the other tests, connect
    // without one; a name is accepted as a request and then fails through a connect event, not
    // through the return value.
    ClientRig alice;
    ASSERT_EQ (alice.client().connect ("jam.example.test", 10999, "alice", "secret"), Client::queued);
    const auto failed = alice.waitFor (EventType::connect);
    ASSERT_TRUE (failed);
    EXPECT_EQ (failed->result, 0);
    EXPECT_EQ (failed->errorText, "host names need a resolver");
}

} // namespace jamnet::test
