// The frame codec's Opus encode and decode against the plain libopus calls on the same frames.
// Both run in the same loop, alternately; "vs_raw" is the codec's time over libopus's.
#include "corvel/support/MonotonicClock.h"
#include "packet/FrameDecoder.h"
#include "packet/FrameEncoder.h"

#include <benchmark/benchmark.h>
#include <opus/opus.h>

#include <cmath>
#include <vector>

namespace {

using namespace corvel;
using test::monotonicNanos;
using test::secondsBetween;

// Prepares 64 frames of a tone, then walks through them in a circle, handing each to the codec and
// to libopus in turn. compare() holds the shared timing loop; the two benchmarks supply the pair
// of calls as lambdas and keep the coders alive around it. Coders carry state from one frame to
// the next, so both sides see the frames in the same order.
constexpr int kFrames = 64;
constexpr int kBitrate = 128000;

// Frames are interleaved stereo whatever the channel count: 120 pairs, 240 floats. For one channel
// the right sample repeats the left.
std::vector<std::vector<float>> tone (unsigned channels)
{
    std::vector<std::vector<float>> frames (kFrames, std::vector<float> (240));
    for (int n = 0; n < kFrames; ++n)
        for (int k = 0; k < 120; ++k)
        {
            const float t = float (n * 120 + k);
            frames[n][2 * k] = 0.4f * std::sin (0.031f * t);
            frames[n][2 * k + 1] = channels == 2 ? 0.3f * std::sin (0.047f * t) : frames[n][2 * k];
        }
    return frames;
}

// The caller owns the encoder and must destroy it.
OpusEncoder* rawEncoder (unsigned channels)
{
    int status = 0;
    OpusEncoder* e = opus_encoder_create (48000, int (channels), OPUS_APPLICATION_RESTRICTED_LOWDELAY, &status);
    opus_encoder_ctl (e, OPUS_SET_BITRATE (kBitrate));
    // Constant bitrate gives every packet the same size: 128000 bit/s * 2.5 ms / 8 = 40 bytes.
    opus_encoder_ctl (e, OPUS_SET_VBR (0));
    opus_encoder_ctl (e, OPUS_SET_COMPLEXITY (5));
    return e;
}

// Times `ours` and `raw` alternately on frame n; reports the codec's time per call.
template <typename Ours, typename Raw>
void compare (benchmark::State& state, Ours ours, Raw raw)
{
    double oursSeconds = 0.0, rawSeconds = 0.0;
    int n = 0;
    for (auto _ : state)
    {
        // Three clock readings serve two intervals: b ends the codec's call and starts libopus's.
        const auto a = monotonicNanos();
        ours (n);
        const auto b = monotonicNanos();
        raw (n);
        const auto c = monotonicNanos();
        oursSeconds += secondsBetween (a, b);
        rawSeconds += secondsBetween (b, c);
        // Only the codec's time counts as the iteration's; libopus's shows up in the counters
        // alone.
        state.SetIterationTime (secondsBetween (a, b));
        n = (n + 1) % kFrames;
    }
    state.counters["raw_ns"] = rawSeconds / double (state.iterations()) * 1e9;
    // Example: 1.05 means that the codec took 5 % longer than libopus.
    state.counters["vs_raw"] = oursSeconds / rawSeconds;
}

void BM_FrameEncodeOpus (benchmark::State& state)
{
    const auto channels = unsigned (state.range (0));
    const auto frames = tone (channels);
    // A libopus encoder for one channel reads 120 consecutive samples, so it needs the left
    // samples without the right ones between them. FrameEncoder is given the interleaved frame in
    // both cases.
    std::vector<std::vector<float>> mono (kFrames, std::vector<float> (120));
    for (int n = 0; n < kFrames; ++n)
        for (int k = 0; k < 120; ++k)
            mono[n][k] = frames[n][2 * k];
    FrameEncoder encoder;
    encoder.setUp (true, channels, kBitrate);
    OpusEncoder* raw = rawEncoder (channels);
    // Both encoders write here, each over the other's packet; the bytes are not read.
    std::uint8_t out[480];
    compare (state,
             [&] (int n) { benchmark::DoNotOptimize (encoder.encode (frames[n].data(), out, sizeof (out))); },
             [&] (int n) {
                 benchmark::DoNotOptimize (opus_encode_float (raw, channels == 2 ? frames[n].data() : mono[n].data(), 120, out, sizeof (out)));
             });
    opus_encoder_destroy (raw);
}
// Without UseManualTime the library would ignore SetIterationTime and report both calls together.
BENCHMARK (BM_FrameEncodeOpus)->Arg (1)->Arg (2)->UseManualTime();

void BM_FrameDecodeOpus (benchmark::State& state)
{
    const auto channels = unsigned (state.range (0));
    const auto frames = tone (channels);
    FrameEncoder encoder;
    encoder.setUp (true, channels, kBitrate);
    std::vector<std::vector<std::uint8_t>> packets;
    // Encoded ahead of the timing by one encoder in frame order, so that the packets form a
    // continuous stream up to the wrap.
    for (const auto& f : frames)
    {
        std::uint8_t out[480];
        const auto e = encoder.encode (f.data(), out, sizeof (out));
        packets.emplace_back (out, out + e.length);
    }
    FrameDecoder decoder;
    decoder.setUp();
    int status = 0;
    // Always two channels: libopus decodes a mono packet to both, so out takes 120 * 2 = 240
    // floats in either case.
    OpusDecoder* raw = opus_decoder_create (48000, 2, &status);
    float out[240];
    compare (state,
             [&] (int n) { benchmark::DoNotOptimize (decoder.decode (true, channels, packets[n].data(), packets[n].size(), out)); },
             [&] (int n) {
                 benchmark::DoNotOptimize (opus_decode_float (raw, packets[n].data(), opus_int32 (packets[n].size()), out, 120, 0));
             });
    opus_decoder_destroy (raw);
}
BENCHMARK (BM_FrameDecodeOpus)->Arg (1)->Arg (2)->UseManualTime();

} // namespace
