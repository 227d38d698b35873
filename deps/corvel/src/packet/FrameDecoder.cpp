// decode, conceal and reset are audio-thread code: no allocation, lock or system call.
#include "packet/FrameDecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <opus/opus.h>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace corvel {
namespace {

// An engine frame is 120 samples per channel, 2.5 ms at this rate.
constexpr int kEngineRate = 48000;
constexpr int kFramePairs = int (kFrameSamples);
// 120 samples of 2 bytes make 240 bytes per channel, so a PCM payload is 240 bytes for mono and
// 480 for stereo.
constexpr std::size_t kPcmChannelBytes = kFrameSamples * sizeof (std::int16_t);

// out[i] = max (samples[i], -32767) / 32767, eight at a time where the processor has SSE2.
void samplesToFloat (const std::int16_t* samples, float* out, std::size_t count)
{
    // Shared by both loops: the vector loop leaves it at the first sample not yet converted and
    // the plain loop goes on from there.
    std::size_t i = 0;
#if defined(__x86_64__) || defined(_M_X64)
    const __m128i lowest = _mm_set1_epi16 (-32767);
    const __m128 full = _mm_set1_ps (32767.0f);
    for (; i + 8 <= count; i += 8)
    {
        const __m128i v = _mm_max_epi16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (samples + i)), lowest);
        // Each 16-bit sample moved into the top of a 32-bit lane and shifted back down keeps its sign.
        const __m128i low = _mm_srai_epi32 (_mm_unpacklo_epi16 (v, v), 16);
        const __m128i high = _mm_srai_epi32 (_mm_unpackhi_epi16 (v, v), 16);
        _mm_storeu_ps (out + i, _mm_div_ps (_mm_cvtepi32_ps (low), full));
        _mm_storeu_ps (out + i + 4, _mm_div_ps (_mm_cvtepi32_ps (high), full));
    }
#endif
    for (; i < count; ++i)
        out[i] = float (std::max<std::int16_t> (samples[i], -32767)) / 32767.0f;
}

} // namespace

void FrameDecoder::Release::operator() (OpusDecoder* d) const { opus_decoder_destroy (d); }

std::optional<CodecError> FrameDecoder::setUp()
{
    int status = OPUS_OK;
    // Created for two channels whatever the stream holds: Opus then writes a mono packet to both
    // sides, so the output layout stays the same.
    decoder.reset (opus_decoder_create (kEngineRate, 2, &status));
    if (status != OPUS_OK || decoder == nullptr)
    {
        decoder.reset();
        // A null decoder with an OK status is reported as an allocation failure, so the caller
        // never gets OPUS_OK as an error.
        return CodecError::opus (status != OPUS_OK ? status : OPUS_ALLOC_FAIL);
    }
    // With no last format the first Opus frame resets the decoder; unlike after reset(), the first
    // frame starts at full level.
    last = LastFormat::none;
    fadeIn = false;
    opusConcealed = 0;
    lastLeft = lastRight = 0.0f;
    return std::nullopt;
}

bool FrameDecoder::payloadFits (bool opus, unsigned channels, const std::uint8_t* payload, std::size_t length)
{
    if (channels != 1 && channels != 2)
        return false;
    if (! opus)
        return length == channels * kPcmChannelBytes;
    // The length is tested first because the Opus call reads the packet's first byte. It returns a
    // negative code for a malformed packet, which can't equal 120 and so is refused as well.
    return length >= 1 && length <= kMaxFramePayload
        && opus_packet_get_nb_samples (payload, opus_int32 (length), kEngineRate) == kFramePairs;
}

std::optional<CodecError> FrameDecoder::decode (bool opus, unsigned channels, const std::uint8_t* payload, std::size_t length, float* out)
{
    // Refused before any member changes, so a bad payload leaves a pending fade-in and the
    // concealment state as they were.
    if (! payloadFits (opus, channels, payload, length))
        return CodecError::invalidPayload();

    if (opus)
    {
        if (decoder == nullptr)
            return CodecError::opus (OPUS_INVALID_STATE);
        // Coming from PCM or from none, the decoder's prediction state belongs to older audio.
        // Between consecutive Opus frames it must be kept, as each packet builds on it.
        if (last != LastFormat::opus)
            opus_decoder_ctl (decoder.get(), OPUS_RESET_STATE);
        const int produced = opus_decode_float (decoder.get(), payload, opus_int32 (length), out, kFramePairs, 0);
        if (produced < 0)
            return CodecError::opus (produced);
        // An empty range when all 120 pairs were produced; otherwise the rest of the frame becomes
        // silence instead of old buffer contents.
        std::fill (out + 2 * produced, out + kFrameValues, 0.0f);
    }
    else
    {
        // -32768 / 32767 would fall below -1: the sample is limited to -32767 first.
        std::int16_t samples[kFrameValues];
        const std::size_t count = std::size_t (kFramePairs) * channels;
        // The payload is little-endian and may lie at any address, so it is copied rather than
        // read in place. The other branch joins the bytes: 0x34, 0x12 gives 0x1234.
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy (samples, payload, count * 2);
        else
            for (std::size_t i = 0; i < count; ++i)
                samples[i] = static_cast<std::int16_t> (std::uint16_t (payload[2 * i]) | std::uint16_t (payload[2 * i + 1]) << 8);
        if (channels == 2)
            samplesToFloat (samples, out, kFrameValues);
        else
        {
            float mono[kFrameSamples];
            samplesToFloat (samples, mono, kFrameSamples);
            for (std::size_t k = 0; k < std::size_t (kFramePairs); ++k)
                out[2 * k] = out[2 * k + 1] = mono[k];
        }
    }

    if (fadeIn)
        for (std::size_t k = 0; k < kFadePairs; ++k)
        {
            // Rises from 1/48 at the first pair to 48/48 at k = 47, so pair 48 follows at full
            // level without a step.
            const float g = float (k + 1) / float (kFadePairs);
            out[2 * k] *= g;
            out[2 * k + 1] *= g;
        }

    // Reached only after a successful decode: a failed one returns earlier and keeps the fade-in
    // pending for the next frame.
    last = opus ? LastFormat::opus : LastFormat::pcm;
    fadeIn = false;
    opusConcealed = 0;
    // Taken after the fade-in: conceal ramps down from the level that was really put out.
    lastLeft = out[kFrameValues - 2];
    lastRight = out[kFrameValues - 1];
    return std::nullopt;
}

void FrameDecoder::conceal (float* out)
{
    if (last == LastFormat::opus && decoder != nullptr)
    {
        // A null payload of length 0 asks Opus to extrapolate a lost frame from its own state.
        const int produced = opus_decode_float (decoder.get(), nullptr, 0, out, kFramePairs, 0);
        if (produced >= 0)
        {
            std::fill (out + 2 * produced, out + kFrameValues, 0.0f);
            // Frames 1 to 19 in a row go out as Opus made them; the 20th ends the 50 ms and takes
            // the fade below.
            if (++opusConcealed < kOpusConcealFrames)
                return;
            // Faded out to silence; the stream's next frame starts a reset decoder and fades in.
            for (int k = 0; k < kFramePairs; ++k)
            {
                const float g = 1.0f - float (k + 1) / float (kFramePairs);
                out[2 * k] *= g;
                out[2 * k + 1] *= g;
            }
            // Later missing frames now take the path below with a zero pair, which gives silence,
            // and the next Opus frame resets the decoder.
            last = LastFormat::none;
            lastLeft = lastRight = 0.0f;
            fadeIn = true;
            return;
        }
    }
    for (int k = 0; k < kFramePairs; ++k)
    {
        // Runs from 47/48 at k = 0 to 0 at k = 47; the maximum keeps the other 72 pairs at zero
        // instead of letting the gain go negative.
        const float g = std::max (0.0f, 1.0f - float (k + 1) / float (kFadePairs));
        out[2 * k] = lastLeft * g;
        out[2 * k + 1] = lastRight * g;
    }
    // The ramp is used once: a second missing frame in a row starts from zero and is silent.
    lastLeft = lastRight = 0.0f;
    fadeIn = true;
}

void FrameDecoder::reset()
{
    // Only marks the state; decode does the Opus reset when the next Opus frame comes. The last
    // pair is kept, so a conceal before that can still ramp down from it.
    last = LastFormat::none;
    fadeIn = true;
}

} // namespace corvel
