/*
 * Pings UDP servers on the loopback interface and checks which replies a burst counts, which
 * targets are refused and how quickly a running round ends. Some tests call probeRound directly
 * and look at the burst it returns. The others go through start, where the link and burst reports
 * pass through a PostQueue and reach the callbacks when the test runs that queue. Tests that
 * interrupt a round first wait until the silent server has seen traffic, so that the interruption
 * falls inside a burst.
 */
#include "core/app/net/NetProbe.h"

#include "support/PostQueue.h"
#include "support/SilentServers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using ravu::core::net::Burst;
using ravu::core::net::Link;
using ravu::core::net::NetProbe;
using namespace ravu::test;

namespace
{

/** A jam server's UDP side on loopback that answers each datagram with the given reply. */
class PingResponder
{
public:
    explicit PingResponder (std::string replyBytes) : reply (std::move (replyBytes))
    {
        // The thread starts in the constructor body, when socket, reply and stopping are already
        // initialised; the loop uses all three from its first pass.
        worker = std::thread ([this]
        {
            while (! stopping)
            {
                // Without a datagram the loop goes round again and looks at stopping, instead of
                // blocking in recvfrom where the destructor's join could not finish.
                if (! socket.readable (20))
                    continue;
                char buffer[64];
                sockaddr_in from {};
                socklen_t length = sizeof from;
                const auto got = ::recvfrom (socket.handle(), buffer, sizeof buffer, 0,
                                             reinterpret_cast<sockaddr*> (&from), &length);
                if (got <= 0)
                    continue;
                // Counted before the reply goes out, so a client that holds an answer can rely on
                // its ping being in the count already.
                ++received;
                ::sendto (socket.handle(), reply.data(), reply.size(), 0,
                          reinterpret_cast<sockaddr*> (&from), length);
            }
        });
    }
    ~PingResponder()
    {
        // The flag must be set before the join, since nothing else ends the worker's loop.
        stopping = true;
        worker.join();
    }

    int port() const { return socket.port(); }
    std::atomic<int> received { 0 };

private:
    LoopbackSocket socket { SOCK_DGRAM };
    std::string reply;
    std::atomic<bool> stopping { false };
    std::thread worker;
};

// The explicit length keeps the embedded zeros: 16 characters of address, four zeros, a comma and
// three zeros make 24 bytes. Built from the literal alone, the string would stop at the first zero
// and hold 16.
const std::string goodReply ("/aoo/client/ping\0\0\0\0,\0\0\0", 24);


double millisSince (std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t).count();
}

} // namespace

TEST (NetProbe, AnsweredPingsAllCount)
{
    PingResponder server (goodReply);
    NetProbe probe ({}, {}, {}, [] (std::function<void()>) {});
    const auto burst = probe.probeRound ("127.0.0.1", server.port(), {}, 20, 100, 1000);
    ASSERT_TRUE (burst.has_value());
    EXPECT_EQ (20, burst->sent);
    EXPECT_EQ (20u, burst->rttMs.size());
    EXPECT_EQ (20, server.received.load());
    for (auto rtt : burst->rttMs)
        EXPECT_GE (rtt, 0.0f);
}

TEST (NetProbe, SilentServerAndUnterminatedRepliesCountAsLost)
{
    // A 16-byte reply lacks the address terminator and must not count as an answer.
    for (const auto& reply : { std::string(), std::string ("/aoo/client/ping") })
    {
        SilentDnsServer silent;
        PingResponder unterminated (reply);
        // An empty reply would still be sent as a zero-length datagram, so the case of no answer
        // at all goes to the silent server.
        const int port = reply.empty() ? silent.port() : unterminated.port();
        NetProbe probe ({}, {}, {}, [] (std::function<void()>) {});
        const auto burst = probe.probeRound ("127.0.0.1", port, {}, 20, 100, 1000);
        // A round in which each ping is lost still yields a burst; an empty optional is kept for
        // refused or abandoned rounds.
        ASSERT_TRUE (burst.has_value());
        EXPECT_EQ (20, burst->sent);
        EXPECT_TRUE (burst->rttMs.empty());
    }
}

TEST (NetProbe, UnusableTargetsGiveNoBurst)
{
    NetProbe probe ({}, {}, {}, [] (std::function<void()>) {});
    EXPECT_FALSE (probe.probeRound ("127.0.0.1", 0, {}, 20, 100, 1000).has_value());
    // 70000 does not fit a 16-bit port. Cut down to 16 bits it would become 4464 and a wrong port
    // would be pinged.
    EXPECT_FALSE (probe.probeRound ("127.0.0.1", 70000, {}, 20, 100, 1000).has_value());
    EXPECT_FALSE (probe.probeRound ("", 10999, {}, 20, 100, 1000).has_value());
    EXPECT_FALSE (probe.probeRound ("::1", 10999, {}, 20, 100, 1000).has_value()); // IPv6 only
    EXPECT_FALSE (probe.probeRound ("127.0.0.1", 10999, {}, 0, 100, 1000).has_value());
}

TEST (NetProbe, StopTestAbandonsTheRoundMidBurst)
{
    SilentDnsServer silent;
    NetProbe probe ({}, {}, {}, [] (std::function<void()>) {});
    std::atomic<bool> stop { false };
    // Starts out holding a value, so that finding it empty later proves the round itself returned
    // nothing.
    std::optional<Burst> burst { Burst {} };
    double stoppedAfterMs = 0;
    std::thread round ([&] { burst = probe.probeRound ("127.0.0.1", silent.port(), [&] { return stop.load(); },
                                                       20, 100, 1000); });
    // Stopping before the first ping has arrived would test a round that never began.
    ASSERT_TRUE (silent.queried (5000));
    const auto asked = std::chrono::steady_clock::now();
    stop = true;
    round.join();
    stoppedAfterMs = millisSince (asked);
    EXPECT_FALSE (burst.has_value());
    EXPECT_LT (stoppedAfterMs, 500.0);
}

TEST (NetProbe, DeletingTheProbeDuringABurstReturnsPromptlyAndDropsQueuedReports)
{
    SilentDnsServer silent;
    PostQueue queue;
    std::atomic<int> links { 0 };
    bool burstSeen = false;
    auto probe = std::make_unique<NetProbe> ([&] (Link) { ++links; }, [&] (const Burst&) { burstSeen = true; },
                                             [] { return Link::wired; }, queue.function());
    probe->start ("127.0.0.1", silent.port());
    ASSERT_TRUE (silent.queried (10000)); // the first round has begun
    ASSERT_TRUE (queue.waitForQueued (1)); // its link report waits on the message thread
    const auto asked = std::chrono::steady_clock::now();
    probe.reset();
    EXPECT_LT (millisSince (asked), 500.0);
    // The link report queued before the deletion runs now, with its probe gone, and must reach
    // neither callback.
    queue.runQueued();
    EXPECT_EQ (0, links.load());
    EXPECT_FALSE (burstSeen);
}

TEST (NetProbe, ReportsLinkAndBurstThroughThePostFunction)
{
    PingResponder server (goodReply);
    PostQueue queue;
    std::vector<Link> links;
    std::optional<Burst> burst;
    NetProbe probe ([&] (Link l) { links.push_back (l); }, [&] (const Burst& b) { burst = b; },
                    [] { return Link::wifi; }, queue.function());
    probe.start ("127.0.0.1", server.port());
    // Waiting ends with the burst, so the link report has to have been delivered by then.
    ASSERT_TRUE (queue.runUntil ([&] { return burst.has_value(); }));
    EXPECT_EQ (std::vector<Link> { Link::wifi }, links);
    EXPECT_EQ (20, burst->sent);
    EXPECT_EQ (20u, burst->rttMs.size());
}
