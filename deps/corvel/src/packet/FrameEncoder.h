#pragma once
// Turns one engine frame (120 interleaved stereo float pairs at 48 kHz) into the payload of an
// audio datagram: 16-bit PCM (240 bytes per channel, little-endian) or one Opus packet (restricted
// low delay, constant bitrate, complexity 5). setUp allocates; encode and reset run on the audio
// thread and never allocate.
#include "packet/CodecError.h"
#include "rt/buffer/RingRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

struct OpusEncoder;

namespace corvel {

struct EncodeOutcome
{
    std::size_t length = 0;
    std::optional<CodecError> error;
    bool ok() const { return ! error.has_value(); }
};

class FrameEncoder
{
public:

    // Prepares the encoder for one format; an Opus failure leaves it without an encoder.
    std::optional<CodecError> setUp (bool opus, unsigned channels, std::int32_t bitrate);

    EncodeOutcome encode (const float* frame, std::uint8_t* out, std::size_t capacity);

    // Clears the Opus encoder's state (start of a new stream); nothing for PCM.
    void reset();

    bool isOpus() const { return opus; }
    unsigned channelCount() const { return channels; }

    // One float as a 16-bit sample: not finite 0, clamped to -1..1, x 32767 rounded half away.
    static std::int16_t toSample (float value);

private:
    struct Release { void operator() (OpusEncoder*) const; };

    bool opus = false;
    unsigned channels = 0;
    std::unique_ptr<OpusEncoder, Release> encoder;
    float mono[kFrameSamples] {};
};

} // namespace corvel
