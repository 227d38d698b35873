/*
 * Checks how the encoder turns one frame of 120 float pairs into a PCM or Opus payload. setUp()
 * fixes format, channel count and bitrate and has to succeed before encode() is called, which
 * reports either a length or an error. A table of awkward sample values serves twice: first
 * against toSample() alone, then spread through entire frames, where toSample() becomes the
 * reference for the frame conversion.
 */
#include "packet/FrameEncoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace corvel {
namespace {

using Frame = std::array<float, kFrameValues>;

Frame constantFrame (float left, float right)
{
    Frame f;
    for (std::size_t k = 0; k < 120; ++k)
    {
        f[2 * k] = left;
        f[2 * k + 1] = right;
    }
    return f;
}

// Joins the low and high byte as an int; the cast back to 16 bits restores the sign, so 01 80
// becomes 0x8001 and then -32767.
std::int16_t sampleAt (const std::uint8_t* payload, std::size_t i)
{
    return static_cast<std::int16_t> (payload[2 * i] | payload[2 * i + 1] << 8);
}

// Samples are limited to -1..1, scaled by 32767 and rounded with ties away from zero: 0.5 gives
// 16383.5 and then 16384. The last entry tells this from rounding ties to even, which would turn
// -2.5 into -2. NaN and both infinities become silence, while the largest finite float is limited
// like any loud sample. The result is never -32768.
const struct { float in; std::int16_t out; } conversions[] = {
    { 1.0f, 32767 }, { -1.0f, -32767 }, { 1.5f, 32767 }, { -7.0f, -32767 },
    { std::numeric_limits<float>::quiet_NaN(), 0 }, { std::numeric_limits<float>::infinity(), 0 },
    { -std::numeric_limits<float>::infinity(), 0 }, { 0.5f, 16384 }, { -0.5f, -16384 }, { 0.0f, 0 },
    // just inside the ties at 16383.5 and -16383.5
    { std::nextafter (0.5f, 0.0f), 16383 }, { std::nextafter (-0.5f, 0.0f), -16383 },
    { -0.0f, 0 }, { std::numeric_limits<float>::max(), 32767 }, { 1.5f / 32767.0f, 2 }, { -2.5f / 32767.0f, -3 },
};

TEST (FrameEncoderTest, SampleConversion)
{
    for (const auto& c : conversions)
        EXPECT_EQ (FrameEncoder::toSample (c.in), c.out) << c.in;
}

// A frame converts many samples at once: each must come out as it does alone, wherever it lies.
TEST (FrameEncoderTest, PcmFrameConvertsEverySampleAsAlone)
{
    constexpr std::size_t count = std::size (conversions);
    // Each shift moves the 16 table values on by one place, so every value visits each of the
    // first 32 positions.
    for (std::size_t shift = 0; shift < count; ++shift)
    {
        Frame frame;
        // Two rounds of the table, then a ramp from about -0.8 up to 1.1, which also crosses the
        // upper limit.
        for (std::size_t i = 0; i < kFrameValues; ++i)
            frame[i] = i < 2 * count ? conversions[(i + shift) % count].in : float (i) / 239.0f * 2.2f - 1.1f;
        FrameEncoder encoder;
        ASSERT_FALSE (encoder.setUp (false, 2, 0).has_value());
        std::uint8_t out[480] {};
        ASSERT_TRUE (encoder.encode (frame.data(), out, sizeof (out)).ok());
        for (std::size_t i = 0; i < kFrameValues; ++i)
            ASSERT_EQ (sampleAt (out, i), FrameEncoder::toSample (frame[i])) << "value " << i << ", shift " << shift;
    }
}

TEST (FrameEncoderTest, PcmLayoutMonoMixesAndStereoInterleaves)
{
    const struct { unsigned channels; std::size_t length; std::int16_t first; std::int16_t second; } cases[] = {
        { 1, 240, 0, 0 },           // (1 + -1) / 2 for every sample
        { 2, 480, 32767, -32767 },  // left then right
    };
    const auto frame = constantFrame (1.0f, -1.0f);
    for (const auto& c : cases)
    {
        FrameEncoder encoder;
        // PCM accepts a bitrate and its length does not depend on it: the other PCM tests pass 0.
        ASSERT_FALSE (encoder.setUp (false, c.channels, 128000).has_value());
        std::uint8_t out[480] {};
        const auto outcome = encoder.encode (frame.data(), out, sizeof (out));
        ASSERT_TRUE (outcome.ok());
        EXPECT_EQ (outcome.length, c.length);
        EXPECT_EQ (sampleAt (out, 0), c.first);
        EXPECT_EQ (sampleAt (out, 1), c.second);
        // The last sample of the frame: index 119 for mono, 239 for stereo, where it belongs to
        // the right side.
        EXPECT_EQ (sampleAt (out, c.length / 2 - 1), c.channels == 1 ? c.first : c.second);
    }
}

TEST (FrameEncoderTest, PcmNeedsRoomForTheWholeFrame)
{
    FrameEncoder encoder;
    ASSERT_FALSE (encoder.setUp (false, 2, 0).has_value());
    const auto frame = constantFrame (0.1f, 0.1f);
    // A stereo PCM frame takes 480 bytes, so this is one short and has to be refused, not cut off.
    std::uint8_t out[479];
    const auto outcome = encoder.encode (frame.data(), out, sizeof (out));
    ASSERT_FALSE (outcome.ok());
    EXPECT_EQ (*outcome.error, CodecError::outputTooSmall());
}

TEST (FrameEncoderTest, ChannelCountsOtherThanOneOrTwoAreRefused)
{
    for (bool opus : { false, true })
        for (unsigned channels : { 0u, 3u })
        {
            FrameEncoder encoder;
            const auto error = encoder.setUp (opus, channels, 64000);
            ASSERT_TRUE (error.has_value());
            // Opus reports the same error as PCM here, not one of the library's own, unlike the
            // bitrate error in the next test.
            EXPECT_EQ (*error, CodecError::invalidFormat());
        }
}

TEST (FrameEncoderTest, OpusRefusesAnImpossibleBitrate)
{
    FrameEncoder encoder;
    // Opus reserves a few negative values for automatic and maximum bitrate, and -5 is not one of
    // them.
    const auto error = encoder.setUp (true, 2, -5);
    ASSERT_TRUE (error.has_value());
    EXPECT_TRUE (error->isOpus());
}

TEST (FrameEncoderTest, OpusPacketsAreOneShortFrameAtConstantBitrate)
{
    // The bitrate covers the packet and not each channel, so mono and stereo must give the same
    // length.
    for (unsigned channels : { 1u, 2u })
    {
        FrameEncoder encoder;
        ASSERT_FALSE (encoder.setUp (true, channels, 128000).has_value());
        Frame frame;
        for (int n = 0; n < 20; ++n)
        {
            for (std::size_t k = 0; k < 120; ++k)
                frame[2 * k] = frame[2 * k + 1] = 0.5f * std::sin (0.05f * float (n * 120 + k));
            std::uint8_t out[480];
            const auto outcome = encoder.encode (frame.data(), out, sizeof (out));
            ASSERT_TRUE (outcome.ok());
            // 128 kbit/s over 2.5 ms is 40 bytes, every time.
            EXPECT_EQ (outcome.length, 40u);
        }
    }
}

} // namespace
} // namespace corvel
