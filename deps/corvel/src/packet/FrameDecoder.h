#pragma once
// One peer slot's decoder: turns a frame payload (16-bit PCM or Opus, mono or stereo) into 120
// interleaved stereo float pairs, and conceals a missing frame (Opus loss concealment for up to
// 50 ms in a row, the last frame of it faded out, or the last decoded pair faded out over 1 ms).
// After a faded concealment or a reset the next decoded frame fades in over its first 48 pairs.
// setUp allocates; everything else runs on the audio thread without allocating.
#include "packet/CodecError.h"
#include "rt/buffer/RingRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

struct OpusDecoder;

namespace corvel {

class FrameDecoder
{
public:
    static constexpr std::size_t kFadePairs = 48;
    // The Opus concealment's frames in a row: past them it holds a steady noise of its own for as
    // long as frames stay away, where a peer that went quiet must fall silent.
    static constexpr int kOpusConcealFrames = 20;

    enum class LastFormat : std::uint8_t { pcm = 0, opus = 1, none = 2 };

    // Creates the stereo 48 kHz Opus decoder.
    std::optional<CodecError> setUp();

    // Whether a payload is one 2.5 ms frame of the stated format (nothing is decoded).
    static bool payloadFits (bool opus, unsigned channels, const std::uint8_t* payload, std::size_t length);

    // Decodes one frame into `out` (240 floats); the output of a failed decode is not to be used.
    std::optional<CodecError> decode (bool opus, unsigned channels, const std::uint8_t* payload, std::size_t length, float* out);

    // One frame standing in for a missing one.
    void conceal (float* out);

    // Start of a new stream or resynchronisation: the next Opus frame starts from a reset
    // decoder and the next frame fades in.
    void reset();

    LastFormat lastFormat() const { return last; }
    bool fadeInPending() const { return fadeIn; }

private:
    struct Release { void operator() (OpusDecoder*) const; };

    std::unique_ptr<OpusDecoder, Release> decoder;
    float lastLeft = 0.0f;
    float lastRight = 0.0f;
    LastFormat last = LastFormat::none;
    bool fadeIn = false;
    int opusConcealed = 0; // Opus concealment frames since the last decoded frame
};

} // namespace corvel
