/*
 * Runs two engines against each other in real time, with separate threads for the audio, send and
 * receive handle of each and the test's own thread for both control handles. Datagrams cross from
 * one engine's send loop to the other's receive loop through a locked queue, the only data the
 * test itself shares under a mutex. The slots are opened before the threads start, and the threads
 * are joined before the engines are destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "corvel.h"
#include "corvel/support/EngineConfig.h"
#include "corvel/support/MonotonicClock.h"

// Two engine instances, each handle driven by its own thread as the host does; the point is the
// threading contract (run it under ThreadSanitizer), not the sound.
namespace {

using Bytes = std::vector<uint8_t>;

using corvel::test::monotonicMicros;

// One direction of the network between a send thread and a receive thread.
struct Wire
{
    std::mutex lock;
    std::deque<Bytes> datagrams;

    void put (const uint8_t* d, int32_t n)
    {
        std::lock_guard<std::mutex> g (lock);
        // A full queue drops the new datagram, so a stalled receive thread cannot make memory grow
        // without bound.
        if (datagrams.size() < 4096)
            datagrams.emplace_back (d, d + n);
    }

    bool take (Bytes& out)
    {
        std::lock_guard<std::mutex> g (lock);
        if (datagrams.empty())
            return false;
        // The front is moved out and popped under one lock, so the bytes are not copied while the
        // sender waits.
        out = std::move (datagrams.front());
        datagrams.pop_front();
        return true;
    }
};

struct ThreadedPeer
{
    CorvelHandles h {};
    uint64_t id = 0;
    uint32_t slot = 0;

    explicit ThreadedPeer (const std::string& name)
    {
        CorvelConfig c = corvel::test::engineConfig (0, 0, 44100, 128);
        corvel_derive_session ("room", 4, "secret", 6, name.data(), name.size(), c.key, &c.room_id, &c.peer_id);
        id = c.peer_id;
        c.format = CORVEL_FORMAT_OPUS;
        c.channels = 2;
        c.bitrate = 96000;
        EXPECT_EQ (corvel_engine_create (&c, &h), 0);
    }

    ~ThreadedPeer() { corvel_engine_destroy (&h); }

    void audioLoop (const std::atomic<bool>& stop)
    {
        std::vector<float> in (128), left (128), right (128);
        for (uint32_t n = 0; ! stop; ++n)
        {
            // A sawtooth that repeats every 100 samples and runs on across blocks: block 1 starts
            // at 128 % 100 = 28, which gives 0.3 * 0.28 = 0.084.
            for (std::size_t i = 0; i < in.size(); ++i)
                in[i] = 0.3f * float ((n * 128 + i) % 100) / 100.0f;
            const float* inputs[1] = { in.data() };
            float* outputs[2] = { left.data(), right.data() };
            corvel_audio_process (h.audio, inputs, 1, nullptr, outputs, 2, 128);
            std::this_thread::yield();
        }
    }

    void sendLoop (Wire& out, const std::atomic<bool>& stop)
    {
        uint8_t buffer[CORVEL_DATAGRAM_MAX];
        uint32_t mask = 0;
        while (! stop)
        {
            // The burst is bounded so that the stop flag is read again even if the sender never
            // runs dry; a result of zero or less ends it early.
            for (int i = 0; i < 4096; ++i)
            {
                const auto n = corvel_sender_poll (h.send, monotonicMicros(), buffer, sizeof buffer, &mask);
                if (n <= 0)
                    break;
                out.put (buffer, n);
            }
            std::this_thread::yield();
        }
    }

    void receiveLoop (Wire& in, const std::atomic<bool>& stop)
    {
        Bytes d;
        while (! stop)
        {
            // The count is tested before take(), so no datagram is removed and then left unused.
            // The limit of 512 lets the tick below run while datagrams keep coming.
            for (int i = 0; i < 512 && in.take (d); ++i)
                corvel_receiver_ingest (h.receive, slot, d.data(), d.size(), monotonicMicros());
            corvel_receiver_tick (h.receive);
            std::this_thread::yield();
        }
    }

    // Reads everything the host reads and changes a few settings; true once audio arrived.
    bool controlStep (uint32_t round)
    {
        CorvelStats stats;
        CorvelMeters meters;
        CorvelPeerInfo info {};
        CorvelEvent event;
        corvel_control_stats (h.control, &stats);
        corvel_control_meters (h.control, &meters);
        while (corvel_control_poll_event (h.control, &event) == 1) {}
        corvel_control_set_slot_gain (h.control, slot, (round % 2) ? 0.5f : 1.0f);
        corvel_control_set_send_gain (h.control, (round % 3) ? 1.0f : 0.8f);
        corvel_control_set_device_latency (h.control, 3.0f, 5.0f);
        corvel_control_set_slot_buffer_mode (h.control, slot, round % 3);
        // The count is read only when the call returned 1, which means info was filled in; more
        // than 200 accepted datagrams show a lasting flow rather than a lucky start.
        return corvel_control_peer_info (h.control, slot, monotonicMicros(), &info) == 1 && info.audio_accepted > 200;
    }
};

TEST (EngineThreads, TwoInstancesExchangeWithOneThreadPerHandle)
{
    ThreadedPeer a ("alice"), b ("bora");
    uint32_t generation = 0;
    // Each slot number is written here, before any thread exists, and only read afterwards, so the
    // receive and control threads can share it without a lock.
    ASSERT_EQ (corvel_control_open_slot (a.h.control, b.id, 4, 0, &a.slot, &generation), 0);
    ASSERT_EQ (corvel_control_open_slot (b.h.control, a.id, 4, 0, &b.slot, &generation), 0);

    Wire toA, toB;
    // The loops hold references to this flag, the wires and the peers, so all of them must outlive
    // the joins below.
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
    threads.emplace_back ([&] { a.audioLoop (stop); });
    threads.emplace_back ([&] { b.audioLoop (stop); });
    threads.emplace_back ([&] { a.sendLoop (toB, stop); });
    threads.emplace_back ([&] { b.sendLoop (toA, stop); });
    threads.emplace_back ([&] { a.receiveLoop (toA, stop); });
    threads.emplace_back ([&] { b.receiveLoop (toB, stop); });

    // The message thread's part runs here; the deadline only guards against a hang.
    const auto deadline = monotonicMicros() + 60000000;
    bool bothHear = false;
    for (uint32_t round = 0; ! bothHear && monotonicMicros() < deadline; ++round)
    {
        // The single & is deliberate: && would skip b's step whenever a has not heard enough,
        // leaving b's control handle idle in that round.
        bothHear = a.controlStep (round) & b.controlStep (round);
        std::this_thread::yield();
    }
    // Every loop tests the flag between bursts, so the joins return; only then may the peers'
    // destructors destroy handles the threads were using.
    stop = true;
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE (bothHear);
}

} // namespace
