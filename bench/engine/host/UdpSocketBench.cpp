// The send thread's system call for one block of 256 samples at 48000 Hz: two or three audio
// datagrams of 552 bytes (2.13 on average) to one peer on loopback, whose receiver waits on its
// socket as a peer's receive thread does. One size to one address goes as one message the system
// cuts apart; beside it, the same datagrams a byte apart in size, each alone, as before. The
// sending thread's processor time a call ("segmented_us", "single_us", "ratio"), each call after
// a pause, so that the receiver sleeps again in between.
#include "engine/host/UdpSocket.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <thread>

namespace
{
using ravu::engine::UdpSocket;
using ravu::engine::WakeEvent;

constexpr int datagramBytes = 552;

double threadMicros()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return double (now.tv_sec) * 1.0e6 + double (now.tv_nsec) / 1.0e3;
}

/** A peer's socket on loopback, drained by a thread of its own until the bench ends. */
struct DrainedPeer
{
    DrainedPeer()
    {
        socket.open (0, 1 << 20);
        drain = std::thread ([this]
        {
            static uint8_t buffers[UdpSocket::batchLimit][2048];
            UdpSocket::Received got[UdpSocket::batchLimit];

            while (! stop.load())
            {
                socket.waitReadable (100, wake);
                while (socket.receiveMany (&buffers[0][0], 2048, got, UdpSocket::batchLimit) > 0) {}
            }
        });
    }

    ~DrainedPeer()
    {
        stop.store (true);
        wake.set();
        drain.join();
    }

    UdpSocket socket;
    WakeEvent wake;
    std::atomic<bool> stop { false };
    std::thread drain;
};

void BM_SendBlockDatagrams (benchmark::State& state)
{
    DrainedPeer peer;
    UdpSocket sender;
    sender.open (0, 1 << 20);
    const auto to = jamnet::Endpoint::fromText ("127.0.0.1", peer.socket.localPort());
    static uint8_t bytes[3][datagramBytes];
    const UdpSocket::Outgoing segmented[] = { { bytes[0], datagramBytes, to }, { bytes[1], datagramBytes, to }, { bytes[2], datagramBytes - 1, to } };
    const UdpSocket::Outgoing single[] = { { bytes[0], datagramBytes - 2, to }, { bytes[1], datagramBytes - 1, to }, { bytes[2], datagramBytes, to } };
    double segmentedUs = 0.0, singleUs = 0.0;
    int64_t calls = 0;

    for (auto _ : state)
    {
        const int count = calls % 8 == 0 ? 3 : 2;
        double took[2] {};

        for (int way = 0; way < 2; ++way)
        {
            std::this_thread::sleep_for (std::chrono::microseconds (500));
            const auto start = threadMicros();
            benchmark::DoNotOptimize (sender.sendMany (way == 0 ? segmented : single, count));
            took[way] = threadMicros() - start;
        }

        segmentedUs += took[0];
        singleUs += took[1];
        ++calls;
        state.SetIterationTime (took[0] / 1.0e6);
    }

    state.counters["segmented_us"] = segmentedUs / double (calls);
    state.counters["single_us"] = singleUs / double (calls);
    state.counters["ratio"] = segmentedUs / singleUs;
}

BENCHMARK (BM_SendBlockDatagrams)->Iterations (4000)->UseManualTime();

} // namespace
