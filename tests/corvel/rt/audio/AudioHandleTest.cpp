/*
 * Tests how AudioHandle treats its callers: which settings build and prepare accept, which
 * arguments process refuses, and how accepted blocks reach the outputs and the send queue. What
 * process decided is read from two counters, one for calls and one for rejected calls. The rig
 * supplies the handle, the control side and the queue of sent frames.
 */
#include "rt/audio/AudioHandle.h"

#include "corvel/support/AudioRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvel {
namespace {

using test::AudioRig;

TEST (AudioHandleTest, BuildRefusesBadSettings)
{
    // Each case breaks one setting and keeps the others valid, so the text can only come from that
    // check. 65, 7999 and 16385 lie one step outside their ranges.
    const struct { std::uint32_t latency; std::uint32_t channels; std::uint32_t rate; std::uint32_t block; const char* text; } cases[] = {
        { 1, 1, 48000, 256, "latency frames must be 2..64" },
        { 65, 1, 48000, 256, "latency frames must be 2..64" },
        { 4, 3, 48000, 256, "invalid send format" },
        { 4, 1, 7999, 256, "device rate must be 8000..384000 Hz" },
        { 4, 1, 48000, 16385, "max block must be 1..16384" },
    };
    for (const auto& c : cases)
    {
        auto settings = AudioRig::settingsAt (c.rate, c.block);
        settings.latencyFrames = c.latency;
        settings.sendChannels = c.channels;
        const auto built = AudioHandle::build (settings);
        ASSERT_FALSE (built.ok());
        EXPECT_EQ (built.error().text(), c.text);
    }
}

TEST (AudioHandleTest, PrepareRangeEnds)
{
    AudioRig rig;
    // The order matters: the last case is an accepted one, and the checks after the loop expect
    // its values to be in force.
    const struct { std::uint32_t rate; std::uint32_t block; bool accepted; } cases[] = {
        { 8000, 1, true }, { 384000, 16384, true }, { 7999, 256, false }, { 384001, 256, false },
        { 48000, 0, false }, { 48000, 16385, false }, { 44100, 512, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (! rig.audio->prepare (c.rate, c.block).has_value(), c.accepted) << c.rate << " / " << c.block;
    EXPECT_EQ (rig.audio->blockLimit(), 512u);
    EXPECT_EQ (relaxedLoad (rig.mix().deviceRate), 44100u);
}

// Three output buffers of 64 samples pre-filled with 9, and inputs of 64 samples.
class AudioHandleCalls : public ::testing::Test
{
protected:
    std::uint64_t calls() { return rig.counter (MixCounter::processCalls); }
    std::uint64_t rejected() { return rig.counter (MixCounter::rejectedCalls); }

    AudioRig rig;
    // Buffer a holds 128 samples, enough for two outputs of 64 to adjoin or overlap within it. The
    // value 9 marks samples that process has not written.
    std::vector<float> a = std::vector<float> (128, 9.0f), b = std::vector<float> (64, 9.0f);
    std::vector<float> in = std::vector<float> (64, 0.25f);
};

TEST_F (AudioHandleCalls, RejectedCallsSilenceUsableOutputsAndCount)
{
    const float* oneInput[] = { in.data() };
    const float* nullInput[] = { nullptr };
    const float* halfFile[] = { in.data(), nullptr };
    float* const outs[] = { a.data(), b.data() };
    // The second output starts 32 samples into the first, so 64 frames would make them share a[32]
    // to a[63].
    float* const overlapping[] = { a.data(), a.data() + 32 };
    float* const withNull[] = { a.data(), nullptr };
    const struct { const char* name; const float* const* inputs; std::uint32_t inputCount; const float* const* file; float* const* outputs; } cases[] = {
        { "three inputs", oneInput, 3, nullptr, outs },
        { "inputs missing", nullptr, 1, nullptr, outs },
        { "input channel null", nullInput, 1, nullptr, outs },
        { "file pair half null", oneInput, 1, halfFile, outs },
        { "outputs overlap", oneInput, 1, nullptr, overlapping },
        { "output channel null", oneInput, 1, nullptr, withNull },
    };
    for (const auto& c : cases)
    {
        std::fill (a.begin(), a.end(), 9.0f);
        std::fill (b.begin(), b.end(), 9.0f);
        // The rig lives through the whole loop, so each case is measured against the count before
        // it.
        const auto before = rejected();
        rig.audio->process (c.inputs, c.inputCount, c.file, c.outputs, 2, 64, 0);
        EXPECT_EQ (rejected(), before + 1) << c.name;
        EXPECT_EQ (a[0], 0.0f) << c.name;
        EXPECT_EQ (a[63], 0.0f) << c.name;
    }
    // A rejected call still counts as a call, and here no call was accepted.
    EXPECT_EQ (calls(), rejected());
}

TEST_F (AudioHandleCalls, OutputCountOutsideOneToTwoWritesNothing)
{
    // Three valid pointers, so with a count of 3 it is the count itself that is refused.
    float* const outs[] = { a.data(), b.data(), b.data() };
    for (std::uint32_t count : { 0u, 3u })
        rig.audio->process (nullptr, 0, nullptr, outs, count, 64, 0);
    // Unlike the rejections above, a bad output count does not even silence the buffers.
    EXPECT_EQ (a[0], 9.0f);
    EXPECT_EQ (calls(), 2u);
    EXPECT_EQ (rejected(), 2u);
    rig.audio->process (nullptr, 0, nullptr, nullptr, 2, 64, 0);
    EXPECT_EQ (calls(), 2u) << "null outputs: nothing at all";
}

TEST_F (AudioHandleCalls, ZeroFramesAndAdjacentOutputsAreFine)
{
    // The second output begins right where the first ends, which is not an overlap.
    float* const adjacent[] = { a.data(), a.data() + 64 };
    // Zero frames return before the call is counted.
    rig.audio->process (nullptr, 0, nullptr, adjacent, 2, 0, 0);
    EXPECT_EQ (calls(), 0u);
    rig.audio->process (nullptr, 0, nullptr, adjacent, 2, 64, 0);
    EXPECT_EQ (rejected(), 0u);
    EXPECT_EQ (a[127], 0.0f);
}

TEST (AudioHandleTest, LongBlocksAreCutIntoPiecesAndMayBeProcessedInPlace)
{
    // With a limit of 100 samples, 1000 frames are cut into ten pieces, and each piece counts as a
    // call: two passes give 20.
    AudioRig rig (AudioRig::settingsAt (48000, 100));
    rig.control->setSelfMonitor (true);
    std::vector<float> left (1000, 0.5f), right (1000, -0.5f);
    for (int pass = 0; pass < 2; ++pass)
    {
        // The first pass wrote its output over the input, fade-in included. The second pass starts
        // from fresh input with the self-monitor at full gain, so its output must equal its input.
        std::fill (left.begin(), left.end(), 0.5f);
        std::fill (right.begin(), right.end(), -0.5f);
        const float* in[] = { left.data(), right.data() };
        float* const out[] = { left.data(), right.data() };
        rig.audio->process (in, 2, nullptr, out, 2, 1000, 0);
    }
    EXPECT_EQ (rig.counter (MixCounter::processCalls), 20u);
    EXPECT_FLOAT_EQ (left[999], 0.5f);
    EXPECT_FLOAT_EQ (right[999], -0.5f);
    // 2000 / 120 gives 16 full frames, and the other 80 samples wait for the next one.
    EXPECT_EQ (rig.takeSent().size(), 16u); // 2000 samples
}

TEST (AudioHandleTest, FilePlayerIsHeardAndSent)
{
    AudioRig rig;
    rig.control->setFileGain (0.5f);
    const std::vector<std::vector<float>> file { std::vector<float> (480, 0.4f), std::vector<float> (480, 0.2f) };
    rig.process (480, {}, 2, &file); // the file gain ramps from 1 to 0.5
    // The ramp is over after the first 480 samples, so the gain is a steady 0.5: 0.4 becomes 0.2
    // and 0.2 becomes 0.1.
    const auto out = rig.process (240, {}, 2, &file);
    EXPECT_FLOAT_EQ (out[0][239], 0.2f);
    EXPECT_FLOAT_EQ (out[1][239], 0.1f);
    const auto frames = rig.takeSent();
    // 480 + 240 samples make six frames of 120. The last one lies wholly behind the ramp, so its
    // level is exact.
    ASSERT_EQ (frames.size(), 6u);
    // PCM samples are stored low byte first.
    const auto s = static_cast<std::int16_t> (frames.back().payload[0] | frames.back().payload[1] << 8);
    EXPECT_EQ (s, 4915); // mono send: (0.2 + 0.1) / 2 x 32767
}

} // namespace
} // namespace corvel
