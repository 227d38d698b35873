/*
 * Drives a UdpSocket against probes on loopback. The fixture opens the socket on a port the system
 * picks, and each test sends to or from it, then checks counts, lengths, senders and bytes.
 * Receiving goes through takeBatch, which waits first because a receive with nothing queued
 * returns 0. Sending goes through sendMany, whose result is compared with what the probes really
 * get. The last test times the wait itself, so it needs every earlier datagram and event taken
 * before the next measurement.
 */
#include "engine/host/UdpSocket.h"

#include "jamnet/UdpProbe.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace ravu::engine
{
namespace
{

// The stride between buffers as well as the largest datagram that fits: 64 bytes still arrive as a
// datagram, 65 are reported as oversized.
constexpr int capacity = 64;

/** Our socket and a probe of the test's own, both on loopback. */
struct UdpSocketFixture : ::testing::Test
{
    // Port 0 lets the system choose a free port, so tests must ask localPort(). The check is an
    // EXPECT because an ASSERT returns from its function, which a constructor does not allow.
    UdpSocketFixture() { EXPECT_TRUE (socket.open (0, 1 << 20)) << socket.error(); }

    jamnet::Endpoint probeEndpoint() const { return jamnet::Endpoint::fromText ("127.0.0.1", probe.port()); }

    /** Waits (bounded) until a datagram is there, then takes what one call hands over. */
    int takeBatch (int count)
    {
        // The result is not looked at: if the wait runs out, the receive finds nothing and the
        // caller's count check fails.
        socket.waitReadable (10000, wake);
        return socket.receiveMany (&buffers[0][0], capacity, got, count);
    }

    UdpSocket socket;
    jamnet::test::UdpProbe probe;
    WakeEvent wake;
    // The rows lie end to end, so the call gets one flat block and datagram i starts at byte i *
    // capacity.
    uint8_t buffers[UdpSocket::batchLimit][capacity] {};
    UdpSocket::Received got[UdpSocket::batchLimit];
};

TEST_F (UdpSocketFixture, TheDatagramsWaitingAreTakenInOneCallEachWithItsLengthAndSender)
{
    struct Case { int size; UdpSocket::Status status; };
    const Case cases[] = {
        { 1, UdpSocket::Status::datagram },
        { 10, UdpSocket::Status::datagram },
        { capacity, UdpSocket::Status::datagram },
        { capacity + 1, UdpSocket::Status::oversized },
        { 30, UdpSocket::Status::datagram },
    };
    // Each payload is filled with its index plus one, never 0, so it can't be mistaken for the
    // zeroed buffers.
    for (int i = 0; i < 5; ++i)
        probe.sendTo (socket.localPort(), std::vector<uint8_t> (size_t (cases[i].size), uint8_t (i + 1)));

    ASSERT_EQ (takeBatch (8), 5);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (got[i].status, cases[i].status);
        EXPECT_EQ (got[i].sender, probeEndpoint());
        // For an oversized datagram only status and sender are checked; its length and bytes are
        // left open.
        if (cases[i].status == UdpSocket::Status::datagram)
        {
            EXPECT_EQ (got[i].length, cases[i].size);
            // The last byte shows the whole payload arrived: for the 64-byte case, buffers[2][63]
            // must be 3.
            EXPECT_EQ (buffers[i][cases[i].size - 1], uint8_t (i + 1));
        }
    }
    EXPECT_EQ (socket.receiveMany (&buffers[0][0], capacity, got, 8), 0);
}

TEST_F (UdpSocketFixture, ACallTakesNoMoreThanItsBatch)
{
    const int sent = UdpSocket::batchLimit + 5;
    for (int i = 0; i < sent; ++i)
        probe.sendTo (socket.localPort(), { uint8_t (i) });

    // Asks for more than got and buffers can hold, so the call itself must stop at batchLimit. The
    // five left over stay queued for the next call.
    EXPECT_EQ (takeBatch (UdpSocket::batchLimit + 10), UdpSocket::batchLimit);
    EXPECT_EQ (takeBatch (UdpSocket::batchLimit), sent - UdpSocket::batchLimit);
    EXPECT_EQ (got[0].length, 1);
    // The first batch took indexes 0 to batchLimit - 1, so the second must begin with the datagram
    // numbered batchLimit.
    EXPECT_EQ (buffers[0][0], uint8_t (UdpSocket::batchLimit));
}

TEST_F (UdpSocketFixture, SendManyHandsEveryDatagramOverAndSkipsOneTheSystemRefuses)
{
    // 70000 bytes is beyond the 65507 a UDP datagram can carry over IPv4, so the system refuses
    // it.
    const std::vector<uint8_t> first (12, 1), tooLarge (70000, 2), last (3, 3);
    const UdpSocket::Outgoing datagrams[] = {
        { first.data(), int (first.size()), probeEndpoint() },
        { tooLarge.data(), int (tooLarge.size()), probeEndpoint() },
        { last.data(), int (last.size()), probeEndpoint() },
    };

    EXPECT_EQ (socket.sendMany (datagrams, 3), 2);
    EXPECT_EQ (probe.receive(), first);
    EXPECT_EQ (probe.receive(), last);
}

/** Sends a table of datagrams to two probes in one call and checks that each probe gets its own,
    each alone and in the order given, whatever runs of one size the call could hand over whole. */
struct TwoProbes
{
    struct Datagram { int probe, size; };

    int sendAll (const UdpSocket& socket, const std::vector<Datagram>& table)
    {
        std::vector<std::vector<uint8_t>> bytes;
        std::vector<UdpSocket::Outgoing> outgoing;
        for (size_t i = 0; i < table.size(); ++i)
            bytes.emplace_back (size_t (table[i].size), uint8_t (i + 1));
        // An entry is built from a pointer into bytes, which therefore has to outlive the sendMany
        // call.
        for (size_t i = 0; i < table.size(); ++i)
            outgoing.push_back ({ bytes[i].data(), table[i].size, jamnet::Endpoint::fromText ("127.0.0.1", probes[table[i].probe].port()) });
        const auto whole = socket.sendMany (outgoing.data(), int (outgoing.size()));

        // Reading in table order checks the order per probe, since each probe queues only its own.
        // The fill byte tells datagrams of equal size apart.
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_EQ (probes[table[i].probe].receive(), bytes[i]) << "datagram " << i;
        return whole;
    }

    jamnet::test::UdpProbe probes[2];
};

TEST_F (UdpSocketFixture, SendManyDeliversRunsOfOneSizeAsTheDatagramsTheyHold)
{
    const std::vector<TwoProbes::Datagram> table = {
        { 0, 1200 }, { 0, 1200 }, { 0, 1200 }, { 0, 40 },   // a run whose last is shorter
        { 0, 1200 },                                       // after a shorter one: a new run
        { 1, 480 }, { 1, 480 }, { 0, 480 }, { 1, 480 },   // another address between
        { 0, 200 }, { 0, 300 },                            // one longer than the one before
    };
    std::vector<TwoProbes::Datagram> many (UdpSocket::batchLimit + 7, { 1, 64 });
    TwoProbes two;

    EXPECT_EQ (two.sendAll (socket, table), int (table.size()));
    EXPECT_EQ (two.sendAll (socket, many), int (many.size())) << "more than one system call's batch";
}

TEST_F (UdpSocketFixture, WhereTheSystemRefusesToCutAMessageEachDatagramGoesAlone)
{
    // A socket without checksums may not have its messages cut: the system refuses every run.
    int refusing = -1;
    // Finds the socket's descriptor by its local port among all those the process has open;
    // getsockname fails for the ones that are not sockets.
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd"))
    {
        const int descriptor = std::atoi (entry.path().filename().c_str());
        sockaddr_in address {};
        socklen_t length = sizeof (address);
        if (::getsockname (descriptor, reinterpret_cast<sockaddr*> (&address), &length) == 0
            && address.sin_family == AF_INET && ntohs (address.sin_port) == socket.localPort())
            refusing = descriptor;
    }
    const int on = 1;
    // Also stops the test if no descriptor matched, as setsockopt fails on -1.
    ASSERT_EQ (::setsockopt (refusing, SOL_SOCKET, SO_NO_CHECK, &on, sizeof (on)), 0);
    TwoProbes two;

    EXPECT_EQ (two.sendAll (socket, { { 0, 100 }, { 0, 100 }, { 1, 100 }, { 1, 100 }, { 1, 60 } }), 5);
    // A second call on the same socket must still deliver everything after the first was refused.
    EXPECT_EQ (two.sendAll (socket, { { 1, 100 }, { 1, 100 } }), 2);
}

TEST_F (UdpSocketFixture, AWaitEndsForADatagramOrItsEventWhichItResetsAndOtherwiseAfterItsTime)
{
    using Clock = std::chrono::steady_clock;
    const auto waitTakes = [this] (WakeEvent& event, int timeoutMs)
    {
        const auto start = Clock::now();
        socket.waitReadable (timeoutMs, event);
        return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
    };
    // A wait that missed its event would last 10000 ms, so anything under 5000 proves it was
    // answered, even on a slow machine.
    constexpr int patienceMs = 10000, answeredMs = 5000;

    // The cast drops fractions, so a wait of 39.9 ms reads as 39.
    EXPECT_GE (waitTakes (wake, 40), 39) << "nothing came";

    wake.set();
    EXPECT_LT (waitTakes (wake, patienceMs), answeredMs) << "the event";
    EXPECT_FALSE (wake.wait (0)) << "the wait resets the event it answered";

    probe.sendTo (socket.localPort(), { 7 });
    EXPECT_LT (waitTakes (wake, patienceMs), answeredMs) << "a datagram";
    // Takes the datagram away, or it would end the following waits in place of the event.
    EXPECT_EQ (socket.receiveMany (&buffers[0][0], capacity, got, 1), 1);

    // Another event given, and the socket reopened: each is the one the wait answers.
    WakeEvent other;
    other.set();
    EXPECT_LT (waitTakes (other, patienceMs), answeredMs) << "another event";
    EXPECT_FALSE (other.wait (0));

    ASSERT_TRUE (socket.open (0, 1 << 16)) << socket.error();
    other.set();
    EXPECT_LT (waitTakes (other, patienceMs), answeredMs) << "the same event after a reopen";
    EXPECT_FALSE (other.wait (0));
    EXPECT_GE (waitTakes (other, 40), 39) << "nothing came after the reopen";
}

} // namespace
} // namespace ravu::engine
