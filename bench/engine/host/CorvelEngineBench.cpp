// The engine host's process() for one 120-sample stereo block at 48000 Hz with 16 PCM peers, the
// ear guard in normal mode and the file player playing, and the ear guard alone on blocks of 120
// and of 256 samples (cold:1 with its state and the block flushed from every cache first, as
// after its core has slept), each as a share of the time its block lasts ("block_%").
#include "engine/host/CorvelEngine.h"

#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <immintrin.h>

namespace
{
using ravu::engine::CorvelEngine;
using ravu::engine::EarGuard;

constexpr int block = 120;
constexpr double blockSeconds = 0.0025;
constexpr uint64_t blockMicros = 2500;
constexpr int peerCount = 16;

/** A peer's own engine session in the host's room, listening to the host. */
struct Peer
{
    CorvelHandles handles {};
    uint64_t id = 0;
    uint32_t slotForHost = 0;
    std::vector<float> input = std::vector<float> (block), out[2] = { std::vector<float> (block), std::vector<float> (block) };
    double phase = 0.0;

    Peer (int index, uint64_t hostId)
    {
        const auto name = "peer" + std::to_string (index);
        CorvelConfig config {};
        corvel_derive_session ("bench", 5, "pw", 2, name.data(), name.size(), config.key, &config.room_id, &config.peer_id);
        id = config.peer_id;
        config.version = CORVEL_CONFIG_VERSION;
        config.sample_rate = 48000;
        config.max_block = block;
        config.latency_frames = 4;
        config.format = CORVEL_FORMAT_PCM16;
        config.channels = 1;
        config.bitrate = 128000;
        corvel_engine_create (&config, &handles);
        uint32_t generation = 0;
        corvel_control_open_slot (handles.control, hostId, 4, CORVEL_BUFFER_ADAPTIVE, &slotForHost, &generation);
        (void) corvel_control_set_self_monitor (handles.control, 0);
    }

    ~Peer() { corvel_engine_destroy (&handles); }

    void play()
    {
        for (auto& x : input)
        {
            x = 0.2f * float (std::sin (phase));
            phase = std::fmod (phase + 0.0577, 2.0 * M_PI);
        }

        const float* inputs[] = { input.data() };
        float* outputs[] = { out[0].data(), out[1].data() };
        corvel_audio_process (handles.audio, inputs, 1, nullptr, outputs, 2, block);
    }
};

/** The host in the room "bench" with 16 peers that exchange datagrams with it in memory. */
struct Band
{
    CorvelEngine host { [] { CorvelEngine::Options o; o.udpPort = -1; return o; }() };
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<uint32_t> hostSlots;
    juce::File folder = ravu::test::uniqueTempFolder ("ravu-bench");
    juce::AudioBuffer<float> buffer { 2, block };
    uint64_t now = 1000000;
    int turns = 0;
    double phase = 0.0;
    bool sessionReady = false;

    Band()
    {
        host.prepare (48000.0, block);
        sessionReady = host.installSession ("bench", "pw", "host");
        if (! sessionReady)
            return;
        host.setEarGuardMode (1);
        const auto& h = *host.sessionHandles();
        const auto hostId = corvel_peer_id ("host", 4);

        for (int i = 0; i < peerCount; ++i)
        {
            peers.push_back (std::make_unique<Peer> (i, hostId));
            uint32_t slot = 0, generation = 0;
            corvel_control_open_slot (h.control, peers.back()->id, 4, CORVEL_BUFFER_ADAPTIVE, &slot, &generation);
            hostSlots.push_back (slot);
        }

        folder.createDirectory();
        const auto file = folder.getChildFile ("backing.wav");
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 48000.0, 2, 16, {}, 0));
            juce::AudioBuffer<float> tone (2, 48000 * 60);

            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (0, i, 0.3f * float (std::sin (0.03 * i))), tone.setSample (1, i, 0.3f * float (std::sin (0.04 * i)));

            writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
        }
        host.loadFile (file);
        host.setFilePlaying (true);
    }

    ~Band()
    {
        host.closeFile();
        folder.deleteRecursively();
    }

    /** Everything around one host block: the peers play and the datagrams cross both ways. */
    void exchange()
    {
        const auto& h = *host.sessionHandles();
        uint8_t datagram[CORVEL_DATAGRAM_MAX];
        uint32_t mask = 0;

        for (size_t i = 0; i < peers.size(); ++i)
        {
            auto& peer = *peers[i];
            peer.play();

            for (int32_t n; (n = corvel_sender_poll (peer.handles.send, now, datagram, sizeof datagram, &mask)) > 0;)
                corvel_receiver_ingest (h.receive, hostSlots[i], datagram, size_t (n), now);
        }

        for (int32_t n; (n = corvel_sender_poll (h.send, now, datagram, sizeof datagram, &mask)) > 0;)
            for (size_t i = 0; i < peers.size(); ++i)
                if ((mask >> hostSlots[i]) & 1u)
                    corvel_receiver_ingest (peers[i]->handles.receive, peers[i]->slotForHost, datagram, size_t (n), now);

        if (++turns % 20 == 0)
        {
            corvel_receiver_tick (h.receive);

            for (auto& peer : peers)
                corvel_receiver_tick (peer->handles.receive);
        }

        for (int i = 0; i < block; ++i)
        {
            buffer.setSample (0, i, 0.5f * float (std::sin (phase)));
            buffer.setSample (1, i, 0.0f);
            phase = std::fmod (phase + 0.0911, 2.0 * M_PI);
        }

        now += blockMicros;
    }

    int peersHeard()
    {
        int heard = 0;

        for (const auto slot : hostSlots)
        {
            CorvelPeerInfo info {};
            heard += corvel_control_peer_info (host.sessionHandles()->control, slot, now, &info) == 1 && info.frames_decoded > 0 ? 1 : 0;
        }

        return heard;
    }
};

/** First argument 1: the full block path; 0: the same band with the ear guard off and no file,
    the sound engine's own share for reference. Second argument 1: blocks come at the device's
    pace (2.5 ms apart, caches cooled by the peers' work in between); 0: back to back. */
void BM_EngineHostBlock (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals; // as the program's audio callback sets
    juce::MessageManager::getInstance();
    Band band;
    if (! band.sessionReady)
    {
        state.SkipWithError ("the engine host could not build its session");
        return;
    }
    const bool full = state.range (0) != 0, paced = state.range (1) != 0;

    if (! full)
    {
        band.host.setEarGuardMode (0);
        band.host.closeFile();
    }

    auto warmUp = std::chrono::steady_clock::now();

    for (int i = 0; i < 400; ++i)
    {
        band.exchange();
        band.host.process (band.buffer, 1);
        std::this_thread::sleep_until (warmUp += std::chrono::microseconds (blockMicros));
    }

    double busy = 0.0;
    int fileSounding = 0;
    std::vector<double> times;
    times.reserve (size_t (state.max_iterations));
    auto due = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        band.exchange();

        if (full && ! band.host.isFilePlaying())
            band.host.setFilePlaying (true);   // back to back, the file ends within the run

        due += std::chrono::microseconds (blockMicros);

        while (paced && std::chrono::steady_clock::now() < due) {}   // spinning, as a busy audio thread's core stays awake

        const auto start = std::chrono::steady_clock::now();
        band.host.process (band.buffer, 1);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime (elapsed.count());
        busy += elapsed.count();
        times.push_back (elapsed.count());
        fileSounding += band.host.filePlayerLevel (-1) > 0.1f ? 1 : 0;
    }

    std::nth_element (times.begin(), times.begin() + long (times.size() / 2), times.end());
    state.counters["block_%"] = busy / double (state.iterations()) / blockSeconds * 100.0;
    state.counters["median_%"] = times[times.size() / 2] / blockSeconds * 100.0;
    state.counters["peers_heard"] = band.peersHeard();
    state.counters["file_sounding_%"] = 100.0 * fileSounding / double (state.iterations());
}
BENCHMARK (BM_EngineHostBlock)->ArgsProduct ({ { 1, 0 }, { 0, 1 } })->ArgNames ({ "full", "paced" })->UseManualTime()->Iterations (4000);

template <typename T>
void flushFromCaches (const T* object, size_t bytes = sizeof (T))
{
    const auto* p = reinterpret_cast<const char*> (object);
    for (size_t at = 0; at < bytes; at += 64)
        _mm_clflush (p + at);
    _mm_mfence();
}

void BM_EarGuardNormal (benchmark::State& state)
{
    const bool cold = state.range (0) != 0;
    const float level = state.range (1) != 0 ? 0.04f : 1.0f;
    const int frames = int (state.range (2));
    auto owned = std::make_unique<EarGuard>();
    auto& guard = *owned;
    guard.prepare (48000.0);
    juce::AudioBuffer<float> buffer (2, frames);
    double phase = 0.0;
    double busy = 0.0;
    juce::Random noise (1);

    for (auto _ : state)
    {
        // A loud mix, so that every stage works, or one under every threshold; with noise in it,
        // as in played music, so that the turns of its level do not repeat.
        for (int i = 0; i < frames; ++i)
        {
            buffer.setSample (0, i, level * (1.4f * float (std::sin (phase)) + 0.5f * (noise.nextFloat() - 0.5f)));
            buffer.setSample (1, i, level * (1.1f * float (std::sin (1.7 * phase)) + 0.5f * (noise.nextFloat() - 0.5f)));
            phase = std::fmod (phase + 0.39, 2.0 * M_PI);
        }

        if (cold)
        {
            flushFromCaches (&guard);
            for (int c = 0; c < 2; ++c)
                flushFromCaches (buffer.getReadPointer (c), size_t (frames) * sizeof (float));
        }

        const auto start = std::chrono::steady_clock::now();
        guard.process (buffer, 2, frames, 48000.0);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime (elapsed.count());
        busy += elapsed.count();
    }

    state.counters["block_%"] = busy / double (state.iterations()) / (frames / 48000.0) * 100.0;
}
BENCHMARK (BM_EarGuardNormal)->ArgNames ({ "cold", "quiet", "frames" })->ArgsProduct ({ { 0, 1 }, { 0, 1 }, { block, 256 } })->UseManualTime();

} // namespace
