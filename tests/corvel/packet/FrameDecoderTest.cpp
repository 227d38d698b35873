/*
 * Checks how the decoder turns a PCM or Opus payload into one frame of 120 left/right float pairs,
 * 2.5 ms at 48 kHz, and how it bridges frames that do not arrive. The format and channel count are
 * passed with each decode call, while the decoder remembers the last format, the last pair and
 * whether a fade-in is due. conceal() and reset() change that memory and the next decode() acts on
 * it, so the order of calls inside a test matters. Most signals come from a real FrameEncoder;
 * exact levels use handwritten PCM.
 */
#include "packet/FrameDecoder.h"
#include "packet/FrameEncoder.h"

#include <gtest/gtest.h>
#include <opus/opus.h>

#include <array>
#include <cmath>
#include <vector>

namespace corvel {
namespace {

using Frame = std::array<float, kFrameValues>;

constexpr float kTwoPi = 6.28318530718f;

// A decoder that is set up, and the frames of a test signal.
class FrameDecoderTest : public ::testing::Test
{
protected:
    // An empty result means success. A failed assertion here keeps the test body from running, so
    // no test works with a decoder that is not set up. The fixture is built anew for each test, so
    // no history carries over.
    void SetUp() override { ASSERT_FALSE (decoder.setUp().has_value()); }

    // One frame of a 1 kHz sine. A period is 48 samples, so a frame holds 2.5 of them, and index
    // sets the starting phase: frame 1 begins at sample 120. Consecutive indices therefore join
    // without a jump, which the Opus tests need for a steady tone.
    static Frame toneFrame (int index, float leftLevel, float rightLevel)
    {
        Frame f;
        for (std::size_t k = 0; k < 120; ++k)
        {
            const float s = std::sin (kTwoPi * 1000.0f * float (index * 120 + int (k)) / 48000.0f);
            f[2 * k] = leftLevel * s;
            f[2 * k + 1] = rightLevel * s;
        }
        return f;
    }

    // Builds one PCM frame of 120 samples per channel at 2 bytes each, which gives 240 bytes for
    // mono and 480 for stereo. Samples beyond the given ones stay silent.
    static std::vector<std::uint8_t> pcmPayload (std::initializer_list<std::int16_t> firstSamples, unsigned channels)
    {
        std::vector<std::uint8_t> p (channels * 240, 0);
        std::size_t i = 0;
        for (auto s : firstSamples)
        {
            // Going through uint16_t yields the two's complement bits, low byte first: -32768 is
            // 0x8000 and is stored as 00 80.
            p[2 * i] = std::uint8_t (std::uint16_t (s) & 0xFF);
            p[2 * i + 1] = std::uint8_t (std::uint16_t (s) >> 8);
            ++i;
        }
        return p;
    }

    FrameDecoder decoder;
    Frame out {};
};

TEST_F (FrameDecoderTest, PcmRoundTripsWithinOneStep)
{
    for (unsigned channels : { 1u, 2u })
    {
        FrameEncoder encoder;
        ASSERT_FALSE (encoder.setUp (false, channels, 0).has_value());
        // Mono needs equal sides. The encoder averages left and right and the decoder copies the
        // result to both, so different levels would not come back.
        const auto in = toneFrame (3, 0.8f, channels == 1 ? 0.8f : -0.3f);
        std::uint8_t payload[480];
        const auto encoded = encoder.encode (in.data(), payload, sizeof (payload));
        ASSERT_TRUE (encoded.ok());
        ASSERT_FALSE (decoder.decode (false, channels, payload, encoded.length, out.data()).has_value());
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR (out[i], in[i], 1.0f / 32767.0f) << channels << " channels, value " << i;
    }
}

TEST_F (FrameDecoderTest, PcmSampleScale)
{
    const auto payload = pcmPayload ({ -32768, 32767, -32767, 16384 }, 1);
    ASSERT_FALSE (decoder.decode (false, 1, payload.data(), payload.size(), out.data()).has_value());
    // The scale is 1/32767, so 32767 is exactly 1. The extra negative value -32768 would land just
    // below -1 and is limited to -1.
    const float expected[] = { -1.0f, 1.0f, -1.0f, 16384.0f / 32767.0f };
    for (std::size_t k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ (out[2 * k], expected[k]);
        EXPECT_FLOAT_EQ (out[2 * k + 1], expected[k]); // mono feeds both sides
    }
}

TEST_F (FrameDecoderTest, PayloadsThatAreNotOneFrameAreRefused)
{
    // A 5 ms Opus packet made with the library directly.
    int status = 0;
    // 240 samples at 48 kHz last 5 ms, twice the frame length, so the packet is well formed for
    // Opus and still not one frame here.
    OpusEncoder* raw = opus_encoder_create (48000, 1, OPUS_APPLICATION_RESTRICTED_LOWDELAY, &status);
    ASSERT_EQ (status, OPUS_OK);
    std::vector<float> silence (240, 0.0f);
    std::uint8_t fiveMs[480];
    const int fiveMsLength = opus_encode_float (raw, silence.data(), 240, fiveMs, sizeof (fiveMs));
    // Freed before the next assertion, since a failing ASSERT returns at once and would leak the
    // encoder.
    opus_encoder_destroy (raw);
    ASSERT_GT (fiveMsLength, 0);

    const std::vector<std::uint8_t> bytes (481, 0);
    // 239 and 241 sit on either side of the mono size of 240. Three channels with 720 bytes and
    // none with 0 bytes both agree with 240 bytes per channel, so it must be the channel count
    // that refuses them. 481 is one byte more than the largest payload buffer used in these tests.
    const struct { bool opus; unsigned channels; const std::uint8_t* data; std::size_t length; } cases[] = {
        { false, 1, bytes.data(), 239 }, { false, 1, bytes.data(), 241 },
        { false, 1, bytes.data(), 480 }, // stereo length for a mono stream
        { false, 2, bytes.data(), 240 }, { false, 3, bytes.data(), 720 }, { false, 0, bytes.data(), 0 },
        { true, 2, fiveMs, std::size_t (fiveMsLength) }, { true, 2, bytes.data(), 0 }, { true, 2, bytes.data(), 481 },
    };
    for (const auto& c : cases)
    {
        const auto error = decoder.decode (c.opus, c.channels, c.data, c.length, out.data());
        ASSERT_TRUE (error.has_value()) << c.opus << " " << c.channels << " " << c.length;
        EXPECT_EQ (*error, CodecError::invalidPayload());
        // The static check has to reach the same verdict as decode() without needing a decoder.
        EXPECT_FALSE (FrameDecoder::payloadFits (c.opus, c.channels, c.data, c.length));
    }
}

TEST_F (FrameDecoderTest, OpusRoundTripKeepsLevelAndChannels)
{
    const struct { unsigned channels; float left; float right; } cases[] = {
        { 1, 0.5f, 0.5f }, { 2, 0.5f, 0.0f },
    };
    for (const auto& c : cases)
    {
        FrameEncoder encoder;
        // A separate decoder for each case, so the stereo run does not start from the codec state
        // of the mono run.
        FrameDecoder fresh;
        ASSERT_FALSE (encoder.setUp (true, c.channels, 128000).has_value());
        ASSERT_FALSE (fresh.setUp().has_value());
        // Compares energy and not samples, because Opus delays and reshapes the waveform. The
        // measured 40 frames hold 100 whole periods, so a delay hardly shifts the sum.
        double inLeft = 0, outLeft = 0, outRight = 0;
        for (int n = 0; n < 80; ++n)
        {
            const auto in = toneFrame (n, c.left, c.right);
            std::uint8_t payload[480];
            const auto encoded = encoder.encode (in.data(), payload, sizeof (payload));
            ASSERT_TRUE (encoded.ok());
            ASSERT_FALSE (fresh.decode (true, c.channels, payload, encoded.length, out.data()).has_value());
            if (n < 40)
                continue; // past the codec's start-up
            for (std::size_t k = 0; k < 120; ++k)
            {
                inLeft += double (in[2 * k]) * in[2 * k];
                outLeft += double (out[2 * k]) * out[2 * k];
                outRight += double (out[2 * k + 1]) * out[2 * k + 1];
            }
        }
        // The square root turns the energy ratio into a level ratio, allowed to be off by 10
        // percent. The limit for the silent side further down is on energy: 1 percent of it is a
        // tenth of the level, or 20 dB down.
        EXPECT_NEAR (std::sqrt (outLeft / inLeft), 1.0, 0.1) << c.channels;
        if (c.channels == 1)
            EXPECT_NEAR (std::sqrt (outRight / inLeft), 1.0, 0.1);
        else
            EXPECT_LT (outRight, outLeft * 0.01);
        EXPECT_EQ (fresh.lastFormat(), FrameDecoder::LastFormat::opus);
    }
}

TEST_F (FrameDecoderTest, ConcealmentFadesTheLastPairOutAndTheNextFrameIn)
{
    auto loud = pcmPayload ({}, 2);
    for (std::size_t i = 0; i < 240; ++i)
    {
        loud[2 * i] = 0xFF;
        loud[2 * i + 1] = 0x3F; // 16383
    }
    ASSERT_FALSE (decoder.decode (false, 2, loud.data(), loud.size(), out.data()).has_value());
    // The left value of the last pair, 119. The right one is the same, so it can stand in for both
    // sides in the checks.
    const float last = out[238];

    decoder.conceal (out.data());
    // Pair k is scaled by 1 - (k + 1) / 48: 47/48 at pair 0, one half at pair 23 and zero at pair
    // 47. The fade thus takes 1 ms and the remaining 72 pairs are silent.
    EXPECT_FLOAT_EQ (out[0], last * (1.0f - 1.0f / 48.0f));
    EXPECT_FLOAT_EQ (out[2 * 23 + 1], last * 0.5f);
    EXPECT_FLOAT_EQ (out[2 * 47], 0.0f);
    EXPECT_FLOAT_EQ (out[2 * 119], 0.0f);
    EXPECT_TRUE (decoder.fadeInPending());

    decoder.conceal (out.data()); // the last pair is forgotten
    EXPECT_FLOAT_EQ (out[0], 0.0f);

    ASSERT_FALSE (decoder.decode (false, 2, loud.data(), loud.size(), out.data()).has_value());
    // The way back in mirrors the fade-out with a gain of (k + 1) / 48, reaching full level at
    // pair 47. Decoding this frame also clears the pending flag.
    EXPECT_FLOAT_EQ (out[0], last / 48.0f);
    EXPECT_FLOAT_EQ (out[2 * 23], last * 0.5f);
    EXPECT_FLOAT_EQ (out[2 * 47], last);
    EXPECT_FLOAT_EQ (out[2 * 48], last);
    EXPECT_FALSE (decoder.fadeInPending());
}

TEST_F (FrameDecoderTest, OpusConcealmentContinuesTheSignal)
{
    FrameEncoder encoder;
    ASSERT_FALSE (encoder.setUp (true, 2, 128000).has_value());
    for (int n = 0; n < 40; ++n)
    {
        const auto in = toneFrame (n, 0.5f, 0.5f);
        std::uint8_t payload[480];
        const auto encoded = encoder.encode (in.data(), payload, sizeof (payload));
        ASSERT_FALSE (decoder.decode (true, 2, payload, encoded.length, out.data()).has_value());
    }
    decoder.conceal (out.data());
    double energy = 0;
    // Starts well after pair 47, where the PCM fade has already reached zero, so any energy found
    // here comes from the codec carrying the tone on.
    for (std::size_t k = 60; k < 120; ++k)
        energy += double (out[2 * k]) * out[2 * k];
    EXPECT_GT (energy, 0.0); // a plain fade-out would be silent past pair 47
    EXPECT_FALSE (decoder.fadeInPending());
}

// An Opus peer that goes quiet without leaving is concealed for a moment, then silent: the
// decoder's own concealment would go on as a steady noise for as long as the peer stays away.
// Its next frame starts a reset decoder and fades in.
TEST_F (FrameDecoderTest, OpusConcealmentFallsSilentAndTheNextFrameFadesIn)
{
    FrameEncoder encoder;
    ASSERT_FALSE (encoder.setUp (true, 2, 128000).has_value());
    std::uint8_t payload[480];
    for (int n = 0; n < 40; ++n)
    {
        const auto in = toneFrame (n, 0.5f, 0.5f);
        const auto encoded = encoder.encode (in.data(), payload, sizeof (payload));
        ASSERT_FALSE (decoder.decode (true, 2, payload, encoded.length, out.data()).has_value());
    }

    double early = 0, late = 0;
    std::vector<double> energy;
    // Negative on purpose: a sum of absolute values cannot be below 0, so the check for 0 fails if
    // the loop never reaches that frame.
    float lastOfFadedFrame = -1.0f;
    for (int n = 0; n < 400; ++n) // a second without frames
    {
        decoder.conceal (out.data());
        energy.push_back (0.0);
        for (float v : out)
        {
            energy.back() += double (v) * v;
            if (n < 4)
                early += double (v) * v;
            else if (n >= 40)
                late += double (v) * v;
        }
        // Frame 19 is the last one concealed by the codec. Only its final pair must be zero, as
        // the frame itself still fades and carries energy.
        if (n == FrameDecoder::kOpusConcealFrames - 1)
            lastOfFadedFrame = std::abs (out[kFrameValues - 2]) + std::abs (out[kFrameValues - 1]);
    }
    EXPECT_GT (early, 0.0) << "the first frames still continue the signal";
    // Exactly zero and not merely quiet, since the frames from 40 on have to be real silence.
    EXPECT_EQ (late, 0.0) << "a hundred milliseconds on, nothing is heard";
    // 50 ms of concealment, its last frame faded out to nothing, then silence.
    EXPECT_GT (energy[size_t (FrameDecoder::kOpusConcealFrames - 2)], 0.0);
    EXPECT_GT (energy[size_t (FrameDecoder::kOpusConcealFrames - 1)], 0.0);
    EXPECT_EQ (lastOfFadedFrame, 0.0f);
    EXPECT_EQ (energy[size_t (FrameDecoder::kOpusConcealFrames)], 0.0);
    EXPECT_EQ (FrameDecoder::kOpusConcealFrames, 20);
    // Unlike after a single concealed Opus frame, the output has now gone silent, so the next
    // frame may not start at full level.
    EXPECT_TRUE (decoder.fadeInPending());

    const auto in = toneFrame (40, 0.5f, 0.5f);
    const auto encoded = encoder.encode (in.data(), payload, sizeof (payload));
    ASSERT_FALSE (decoder.decode (true, 2, payload, encoded.length, out.data()).has_value());
    // The first pair is scaled by 1/48, so a tone of level 0.5 has to start below about 0.0104.
    EXPECT_LT (std::abs (out[0]), 0.5f / 48.0f);
    EXPECT_EQ (decoder.lastFormat(), FrameDecoder::LastFormat::opus);
    EXPECT_FALSE (decoder.fadeInPending());
}

TEST_F (FrameDecoderTest, ResetFadesTheNextFrameIn)
{
    auto payload = pcmPayload ({}, 1);
    for (std::size_t i = 0; i < 120; ++i)
    {
        payload[2 * i] = 0xFF;
        payload[2 * i + 1] = 0x7F;
    }
    // A decoder fresh from setUp() plays its first frame at full level, as the PCM tests above
    // rely on. After reset() a fade-in is pending instead, even though nothing was concealed.
    decoder.reset();
    EXPECT_EQ (decoder.lastFormat(), FrameDecoder::LastFormat::none);
    ASSERT_FALSE (decoder.decode (false, 1, payload.data(), payload.size(), out.data()).has_value());
    // The payload is 32767 throughout, which decodes to 1, so the output shows the fade gain
    // itself: 1/48, then 24/48, then 1.
    EXPECT_FLOAT_EQ (out[0], 1.0f / 48.0f);
    EXPECT_FLOAT_EQ (out[2 * 23 + 1], 0.5f);
    EXPECT_FLOAT_EQ (out[2 * 47], 1.0f);
    EXPECT_EQ (decoder.lastFormat(), FrameDecoder::LastFormat::pcm);
}

} // namespace
} // namespace corvel
