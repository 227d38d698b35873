// corvel_audio_process's work for one 120-sample block at 48000 Hz with 1 to 16 peers, as a share
// of the 2.5 ms the block lasts ("block_%").
#include "corvel/support/MonotonicClock.h"
#include "packet/FrameEncoder.h"
#include "rt/audio/AudioHandle.h"

#include <benchmark/benchmark.h>
#include <opus/opus.h>

#include <cmath>
#include <vector>

namespace {

using namespace corvel;

// Encodes its payloads in advance, then times whole blocks run one after another on a single
// thread. Each block plays the part of both neighbours of the audio handle: it puts a frame per
// peer into the receive ring, lets the handle process, and empties the ring of sent frames. The
// time reported therefore includes this ring work and the payload copies as well as process()
// itself.
constexpr std::uint32_t kBlock = 120;
constexpr double kBlockSeconds = 0.0025;

// An audio handle with `peers` open slots, each fed one frame per block, and a sending input.
struct PeerMix
{
    PeerMix (int peers, bool opus) : peerCount (peers), opusPeers (opus)
    {
        AudioSettings settings;
        settings.sampleRate = 48000;
        settings.maxBlock = kBlock;
        audio = AudioHandle::build (settings).take();
        for (int i = 0; i < peers; ++i)
        {
            ControlCommand open;
            open.kind = ControlKind::open;
            open.slot = static_cast<std::uint8_t> (i);
            open.latencyFrames = 4;
            // Must equal the generation that block() writes into each frame; change the two
            // together.
            open.generation = 1;
            audio->state().controlProducer.push (open);
        }
        received = audio->state().receiveProducer;
        sent = audio->state().sendConsumer;

        FrameEncoder encoder;
        encoder.setUp (opus, 2, 128000);
        float frame[240];
        // The sample index runs on from frame to frame, so the sine has no jump inside the 64
        // frames, only where block() wraps from the last to the first.
        for (int n = 0; n < 64; ++n)
        {
            for (int k = 0; k < 120; ++k)
                frame[2 * k] = frame[2 * k + 1] = 0.4f * std::sin (0.07f * float (n * 120 + k));
            // Room for a stereo frame of 16-bit PCM: 120 samples * 2 channels * 2 bytes = 480.
            std::uint8_t out[480];
            const auto e = encoder.encode (frame, out, sizeof (out));
            payloads.emplace_back (out, out + e.length);
        }
        for (std::uint32_t k = 0; k < kBlock; ++k)
            input[k] = 0.3f * std::sin (0.05f * float (k));
    }

    void block()
    {
        // All peers get the same payload. At sequence 64 the payloads start again from the first,
        // while the sequence number keeps rising.
        const auto& payload = payloads[sequence % payloads.size()];
        // When claim() gives no slot, that peer simply goes without a frame in this block.
        for (int i = 0; i < peerCount; ++i)
            if (ReceivedFrame* f = received.claim())
            {
                std::copy (payload.begin(), payload.end(), f->payload);
                f->sequence = sequence;
                f->generation = 1;
                f->length = static_cast<std::uint16_t> (payload.size());
                f->slot = static_cast<std::uint8_t> (i);
                f->format = opusPeers ? 1 : 0;
                f->channels = 2;
                f->newStream = 0;
                received.publish();
            }
        // Advances once a block, after the loop, so that each peer's stream counts up by one.
        ++sequence;
        const float* inputs[] = { input };
        float* const outputs[] = { left, right };
        audio->process (inputs, 1, nullptr, outputs, 2, kBlock, 0);
        SentFrame frame;
        // Nothing else here takes frames from this ring, so it would fill up over the run.
        while (sent.pop (frame)) {}
    }

    int peerCount;
    bool opusPeers;
    std::unique_ptr<AudioHandle> audio;
    RingProducer<ReceivedFrame> received;
    RingConsumer<SentFrame> sent;
    std::vector<std::vector<std::uint8_t>> payloads;
    std::uint64_t sequence = 0;
    float input[kBlock] {}, left[kBlock] {}, right[kBlock] {};
};

void runBlocks (benchmark::State& state, bool opusPeers)
{
    PeerMix mix (int (state.range (0)), opusPeers);
    // 200 blocks, half a second of audio, run before the clock starts.
    for (int i = 0; i < 200; ++i)
        mix.block();
    const auto start = test::monotonicNanos();
    for (auto _ : state)
        mix.block();
    const double elapsed = test::secondsBetween (start, test::monotonicNanos());
    // Example: 50 us a block is 0.00005 / 0.0025 * 100 = 2 %.
    state.counters["block_%"] = elapsed / double (state.iterations()) / kBlockSeconds * 100.0;
}

void BM_AudioProcessPcmPeers (benchmark::State& state) { runBlocks (state, false); }
BENCHMARK (BM_AudioProcessPcmPeers)->Arg (1)->Arg (4)->Arg (16);

void BM_AudioProcessOpusPeers (benchmark::State& state) { runBlocks (state, true); }
BENCHMARK (BM_AudioProcessOpusPeers)->Arg (16);

} // namespace
