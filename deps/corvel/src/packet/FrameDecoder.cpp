// decode, conceal and reset are audio-thread code: no allocation, lock or system call.
#include "packet/FrameDecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <opus/opus.h>

namespace corvel {
namespace {

constexpr int kEngineRate = 48000;
constexpr int kFramePairs = int (kFrameSamples);
constexpr std::size_t kPcmChannelBytes = kFrameSamples * sizeof (std::int16_t);

} // namespace

void FrameDecoder::Release::operator() (OpusDecoder* d) const { opus_decoder_destroy (d); }

std::optional<CodecError> FrameDecoder::setUp()
{
    int status = OPUS_OK;
    decoder.reset (opus_decoder_create (kEngineRate, 2, &status));
    if (status != OPUS_OK || decoder == nullptr)
    {
        decoder.reset();
        return CodecError::opus (status != OPUS_OK ? status : OPUS_ALLOC_FAIL);
    }
    last = LastFormat::none;
    fadeIn = false;
    lastLeft = lastRight = 0.0f;
    return std::nullopt;
}

bool FrameDecoder::payloadFits (bool opus, unsigned channels, const std::uint8_t* payload, std::size_t length)
{
    if (channels != 1 && channels != 2)
        return false;
    if (! opus)
        return length == channels * kPcmChannelBytes;
    return length >= 1 && length <= kMaxFramePayload
        && opus_packet_get_nb_samples (payload, opus_int32 (length), kEngineRate) == kFramePairs;
}

std::optional<CodecError> FrameDecoder::decode (bool opus, unsigned channels, const std::uint8_t* payload, std::size_t length, float* out)
{
    if (! payloadFits (opus, channels, payload, length))
        return CodecError::invalidPayload();

    if (opus)
    {
        if (decoder == nullptr)
            return CodecError::opus (OPUS_INVALID_STATE);
        if (last != LastFormat::opus)
            opus_decoder_ctl (decoder.get(), OPUS_RESET_STATE);
        const int produced = opus_decode_float (decoder.get(), payload, opus_int32 (length), out, kFramePairs, 0);
        if (produced < 0)
            return CodecError::opus (produced);
        std::fill (out + 2 * produced, out + kFrameValues, 0.0f);
    }
    else
    {
        // -32768 / 32767 would fall below -1: the sample is limited to -32767 first.
        std::int16_t samples[kFrameValues];
        const std::size_t count = std::size_t (kFramePairs) * channels;
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy (samples, payload, count * 2);
        else
            for (std::size_t i = 0; i < count; ++i)
                samples[i] = static_cast<std::int16_t> (std::uint16_t (payload[2 * i]) | std::uint16_t (payload[2 * i + 1]) << 8);
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = std::max<std::int16_t> (samples[i], -32767);
        if (channels == 2)
            for (std::size_t i = 0; i < kFrameValues; ++i)
                out[i] = float (samples[i]) / 32767.0f;
        else
            for (std::size_t k = 0; k < std::size_t (kFramePairs); ++k)
                out[2 * k] = out[2 * k + 1] = float (samples[k]) / 32767.0f;
    }

    if (fadeIn)
        for (std::size_t k = 0; k < kFadePairs; ++k)
        {
            const float g = float (k + 1) / float (kFadePairs);
            out[2 * k] *= g;
            out[2 * k + 1] *= g;
        }

    last = opus ? LastFormat::opus : LastFormat::pcm;
    fadeIn = false;
    lastLeft = out[kFrameValues - 2];
    lastRight = out[kFrameValues - 1];
    return std::nullopt;
}

void FrameDecoder::conceal (float* out)
{
    if (last == LastFormat::opus && decoder != nullptr)
    {
        const int produced = opus_decode_float (decoder.get(), nullptr, 0, out, kFramePairs, 0);
        if (produced >= 0)
        {
            std::fill (out + 2 * produced, out + kFrameValues, 0.0f);
            return;
        }
    }
    for (int k = 0; k < kFramePairs; ++k)
    {
        const float g = std::max (0.0f, 1.0f - float (k + 1) / float (kFadePairs));
        out[2 * k] = lastLeft * g;
        out[2 * k + 1] = lastRight * g;
    }
    lastLeft = lastRight = 0.0f;
    fadeIn = true;
}

void FrameDecoder::reset()
{
    last = LastFormat::none;
    fadeIn = true;
}

} // namespace corvel
