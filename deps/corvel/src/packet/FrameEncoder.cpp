// encode and reset are audio-thread code: no allocation, lock or system call.
#include "packet/FrameEncoder.h"

#include "rt/PairKernels.h"

#include <algorithm>
#include <cmath>

#include <opus/opus.h>

namespace corvel {
namespace {

constexpr int kEngineRate = 48000;
constexpr int kFramePairs = int (kFrameSamples);
constexpr int kComplexity = 5;

// Little-endian 16-bit samples of count floats, each as toSample makes it; eight at a time where
// the processor has SSE2.
void floatsToSamples (const float* values, std::uint8_t* out, std::size_t count)
{
    std::size_t i = 0;
#if defined(CORVEL_PAIR_SSE)
    const __m128 one = _mm_set1_ps (1.0f), full = _mm_set1_ps (32767.0f);
    const __m128 half = _mm_set1_ps (0.5f), minusHalf = _mm_set1_ps (-0.5f);
    const auto convert = [&] (const float* from)
    {
        // Done before the limits, so that no NaN reaches the minimum, the maximum or the integer
        // conversion.
        const __m128 v = finiteOrZero (_mm_loadu_ps (from));
        const __m128 scaled = _mm_mul_ps (_mm_min_ps (_mm_max_ps (v, _mm_sub_ps (_mm_setzero_ps(), one)), one), full);
        // Truncates toward zero, so the rest keeps the value's sign: -2.5 gives whole -2 and rest
        // -0.5, and the second comparison below takes it to -3.
        const __m128i whole = _mm_cvttps_epi32 (scaled);
        const __m128 rest = _mm_sub_ps (scaled, _mm_cvtepi32_ps (whole));
        // A comparison that holds is -1 in every bit: subtracting it rounds up, adding it down.
        return _mm_add_epi32 (_mm_sub_epi32 (whole, _mm_castps_si128 (_mm_cmpge_ps (rest, half))),
                              _mm_castps_si128 (_mm_cmple_ps (rest, minusHalf)));
    };
    // Packing keeps the order of the eight values and its saturation changes nothing, as each is
    // within +-32767 already. The store is little-endian on this processor.
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + 2 * i), _mm_packs_epi32 (convert (values + i), convert (values + i + 4)));
#endif
    // Takes what the vector loop left, or everything without SSE2. Writing the low byte first
    // gives the same payload on a machine of either byte order.
    for (; i < count; ++i)
    {
        const auto s = static_cast<std::uint16_t> (FrameEncoder::toSample (values[i]));
        out[2 * i] = static_cast<std::uint8_t> (s & 0xFF);
        out[2 * i + 1] = static_cast<std::uint8_t> (s >> 8);
    }
}

} // namespace

void FrameEncoder::Release::operator() (OpusEncoder* e) const { opus_encoder_destroy (e); }

std::optional<CodecError> FrameEncoder::setUp (bool useOpus, unsigned channelCount, std::int32_t bitrate)
{
    // The old encoder goes first, so no failure below can leave one that belongs to an earlier
    // format.
    encoder.reset();
    opus = useOpus;
    channels = channelCount;
    if (channelCount != 1 && channelCount != 2)
        return CodecError::invalidFormat();
    // PCM needs no encoder, and the bitrate is not looked at.
    if (! useOpus)
        return std::nullopt;

    int status = OPUS_OK;
    // Held locally until every setting is accepted; an early return destroys it and leaves the
    // member empty.
    std::unique_ptr<OpusEncoder, Release> made (
        opus_encoder_create (kEngineRate, int (channelCount), OPUS_APPLICATION_RESTRICTED_LOWDELAY, &status));
    if (status != OPUS_OK || made == nullptr)
        return CodecError::opus (status != OPUS_OK ? status : OPUS_ALLOC_FAIL);
    // The three calls run in this order while the list is built, before the loop looks at a
    // result; the first failure in the list is the one reported.
    for (int ctl : { opus_encoder_ctl (made.get(), OPUS_SET_BITRATE (bitrate)),
                     opus_encoder_ctl (made.get(), OPUS_SET_VBR (0)),
                     opus_encoder_ctl (made.get(), OPUS_SET_COMPLEXITY (kComplexity)) })
        if (ctl != OPUS_OK)
            return CodecError::opus (ctl);
    encoder = std::move (made);
    return std::nullopt;
}

std::int16_t FrameEncoder::toSample (float value)
{
    // Tested before the clamp, which would let a NaN through to an integer conversion that is
    // undefined for it.
    if (! std::isfinite (value))
        return 0;
    // Rounded half away from zero without a library call: the scaled value is within +-32767,
    // so its whole part converts exactly and the rest is exact too.
    const float scaled = std::clamp (value, -1.0f, 1.0f) * 32767.0f;
    // The conversion drops the fraction: 2.5 gives whole 2 and rest 0.5, so 3; -2.5 gives -2 and
    // -0.5, so -3.
    const int whole = int (scaled);
    const float rest = scaled - float (whole);
    return static_cast<std::int16_t> (whole + (rest >= 0.5f) - (rest <= -0.5f));
}

EncodeOutcome FrameEncoder::encode (const float* frame, std::uint8_t* out, std::size_t capacity)
{
    // Also catches encode before setUp, when the channel count is still 0.
    if (channels != 1 && channels != 2)
        return { 0, CodecError::invalidFormat() };

    const float* source = frame;
    if (channels == 1)
    {
        // The mean of both sides can't exceed the louder one: 1.0 and 0.5 give 0.75. It is written
        // to a member, so calls on one encoder must not overlap.
        for (int k = 0; k < kFramePairs; ++k)
            mono[k] = (frame[2 * k] + frame[2 * k + 1]) * 0.5f;
        source = mono;
    }
    const std::size_t values = std::size_t (kFramePairs) * channels;

    if (! opus)
    {
        const std::size_t length = values * 2;
        // 240 bytes for mono, 480 for stereo, checked before the first byte is written.
        if (capacity < length)
            return { 0, CodecError::outputTooSmall() };
        floatsToSamples (source, out, values);
        return { length, std::nullopt };
    }

    // The state after a failed Opus setUp.
    if (encoder == nullptr)
        return { 0, CodecError::opus (OPUS_INVALID_STATE) };
    // Opus takes a signed 32-bit size; limiting to its largest value keeps a huge capacity from
    // turning negative in the cast.
    const auto limit = static_cast<opus_int32> (std::min<std::size_t> (capacity, 0x7FFFFFFF));
    // The result is the packet's length in bytes, or a negative error code.
    const opus_int32 length = opus_encode_float (encoder.get(), source, kFramePairs, out, limit);
    if (length < 0)
        return { 0, CodecError::opus (length) };
    return { std::size_t (length), std::nullopt };
}

void FrameEncoder::reset()
{
    if (encoder != nullptr)
        opus_encoder_ctl (encoder.get(), OPUS_RESET_STATE);
}

} // namespace corvel
