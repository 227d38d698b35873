/*
 * Drives whole blocks through the audio side and checks what comes out: device outputs, framed
 * packets, meters and counters. Settings are changed through the control handle and take effect in
 * the blocks processed afterwards, so a test makes its change, runs a block and then looks. Peer
 * audio goes in as delivered frames, passes the payload checks and the slot's playout, and is
 * mixed at the device rate. Frames last 2.5 ms, or 120 samples at 48000 Hz, and many expected
 * numbers below follow from that.
 */
#include "rt/audio/BlockProcessor.h"

#include "corvel/support/AudioRig.h"

#include <gtest/gtest.h>
#include <opus/opus.h>

#include <cmath>
#include <functional>
#include <limits>

namespace corvel {
namespace {

using test::AudioRig;
using test::constant;
using test::pcmPayload;

// Length of the gain ramps and of the send fade. A test that needs a settled level processes at
// least this much first.
constexpr std::size_t kRamp = 480; // 10 ms at 48000 Hz
// The span over which the meters hold a peak.
constexpr std::size_t kWindow = 1200; // 25 ms

AudioRig rigAt (std::uint32_t rate, std::uint32_t block = 480)
{
    return AudioRig (AudioRig::settingsAt (rate, block));
}

// Reads sample i of a PCM payload, low byte first. For stereo frames i counts the interleaved
// samples, not the pairs.
std::int16_t sampleOf (const SentFrame& f, std::size_t i)
{
    return static_cast<std::int16_t> (f.payload[2 * i] | f.payload[2 * i + 1] << 8);
}

TEST (BlockProcessorTest, SettingChangesRampLinearlyOverTenMilliseconds)
{
    // Each change starts from a self-monitor at gain 1, so the output is the input times the
    // changing gain. The monitored signal is expected to follow the send gain as well.
    const struct { const char* name; std::function<void (ControlHandle&)> change; float to; } cases[] = {
        { "master gain", [] (ControlHandle& c) { c.setMasterGain (0.5f); }, 0.5f },
        { "monitor muted", [] (ControlHandle& c) { c.setMonitorMuted (true); }, 0.0f },
        { "self-monitor gain", [] (ControlHandle& c) { c.setSelfMonitorGain (2.0f); }, 2.0f },
        { "self-monitor off", [] (ControlHandle& c) { c.setSelfMonitor (false); }, 0.0f },
        { "send gain", [] (ControlHandle& c) { c.setSendGain (0.25f); }, 0.25f },
    };
    for (const auto& c : cases)
    {
        auto rig = rigAt (48000);
        rig.control->setSelfMonitor (true);
        // Takes exactly one ramp, so the gain stands at 1 when the change is made.
        rig.process (480, { constant (480, 0.5f), constant (480, 0.25f) }); // the self-monitor fades in
        c.change (*rig.control);
        const auto out = rig.process (480, { constant (480, 0.5f), constant (480, 0.25f) });
        for (std::size_t k = 0; k < kRamp; ++k)
        {
            // The first sample already moves and the last one arrives: towards 0.5, k = 0 gives 1
            // - 0.5 / 480 = 0.99896 and k = 479 gives 0.5.
            const float g = 1.0f + (c.to - 1.0f) * float (k + 1) / float (kRamp);
            ASSERT_NEAR (out[0][k], 0.5f * g, 1e-5f) << c.name << " sample " << k;
            ASSERT_NEAR (out[1][k], 0.25f * g, 1e-5f) << c.name << " sample " << k;
        }
        // Compared exactly, because a ramp that ended a rounding step off the target would carry
        // that error into later blocks.
        EXPECT_EQ (out[0][kRamp - 1], 0.5f * c.to) << c.name << ": the last sample lands on the target";
        const auto rest = rig.process (480, { constant (480, 0.5f), constant (480, 0.25f) });
        EXPECT_EQ (rest[0][479], 0.5f * c.to) << c.name << ": the next block keeps it";
        EXPECT_EQ (rest[1][0], 0.25f * c.to) << c.name << ": the next block keeps it";
    }
}

TEST (BlockProcessorTest, NewEngineDoesNotMonitorTheInputWhileSelfMonitorIsOff)
{
    auto rig = rigAt (48000);
    const auto out = rig.process (480, { constant (480, 0.8f) });
    // Exact zeros from the first sample on, so not even a fade-out of the input is heard.
    for (std::size_t k = 0; k < 480; ++k)
        ASSERT_EQ (out[0][k], 0.0f) << k;
}

TEST (BlockProcessorTest, SelfMonitorPlacesTheInputWithThePanLaw)
{
    // A single input at the centre goes to both sides at 0.596, about -4.5 dB. With two inputs
    // each channel has a place of its own, which the pan moves.
    const struct { unsigned inputs; float pan; float left; float right; } cases[] = {
        { 1, 0.0f, 0.596f, 0.596f }, { 1, 1.0f, 0.0f, 1.0f }, { 1, -1.0f, 1.0f, 0.0f },
        // Stereo input with signal on the left only: at the centre left stays left; at pan 0.5
        // the left channel sits in the middle.
        { 2, 0.0f, 1.0f, 0.0f }, { 2, 0.5f, 0.596f, 0.596f },
    };
    for (const auto& c : cases)
    {
        auto rig = rigAt (48000);
        rig.control->setSelfMonitor (true);
        rig.control->setSelfMonitorPan (c.pan);
        std::vector<std::vector<float>> in { constant (960, 1.0f) };
        if (c.inputs == 2)
            in.push_back (constant (960, 0.0f));
        // Two ramps long, so the last sample shows the settled gains.
        const auto out = rig.process (960, in);
        EXPECT_NEAR (out[0][959], c.left, 1e-6f) << c.inputs << " inputs, pan " << c.pan;
        EXPECT_NEAR (out[1][959], c.right, 1e-6f) << c.inputs << " inputs, pan " << c.pan;
    }
}

TEST (BlockProcessorTest, OneOutputAveragesAndOverRangeIsCountedNotLimited)
{
    auto rig = rigAt (48000);
    rig.control->setSelfMonitor (true);
    rig.process (480, { constant (480, 1.5f), constant (480, 0.5f) });
    // The fade-in above also passes 1 on the left and is counted, so the checks use differences
    // from here.
    const auto overBefore = rig.counter (MixCounter::overRange);
    const auto two = rig.process (100, { constant (100, 1.5f), constant (100, 0.5f) });
    EXPECT_EQ (two[0][99], 1.5f);
    EXPECT_EQ (two[1][99], 0.5f);
    EXPECT_EQ (rig.counter (MixCounter::overRange) - overBefore, 100u);
    // The average (1.5 + 0.5) / 2 is 1.0, which is not over range by itself, yet the count must
    // rise by another 100.
    const auto one = rig.process (100, { constant (100, 1.5f), constant (100, 0.5f) }, 1);
    EXPECT_EQ (one[0][99], 1.0f);
    EXPECT_EQ (rig.counter (MixCounter::overRange) - overBefore, 200u); // counted before averaging
}

TEST (BlockProcessorTest, NonFiniteInputBecomesSilence)
{
    auto rig = rigAt (48000);
    rig.control->setSelfMonitor (true);
    rig.control->setSendMuted (false);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<float> in (480);
    // Alternates NaN and minus infinity, so no finite sample is there to hide a value that slipped
    // through.
    for (std::size_t k = 0; k < in.size(); ++k)
        in[k] = k % 2 == 0 ? nan : -inf;
    const auto out = rig.process (480, { in });
    for (std::size_t k = 0; k < 480; ++k)
        ASSERT_EQ (out[0][k], 0.0f);
    CorvelMeters meters;
    // The meter is checked too, since a NaN or an infinity reaching the peak would show up there.
    rig.control->meters (meters);
    EXPECT_EQ (meters.input_left, 0.0f);
    for (const auto& f : rig.takeSent())
        for (std::size_t i = 0; i < 120; ++i)
            ASSERT_EQ (sampleOf (f, i), 0);
}

TEST (BlockProcessorTest, InputMeterLatchesThePeakForAWindow)
{
    auto rig = rigAt (48000);
    std::vector<float> burst (480, 0.1f);
    // A single negative sample: the meter has to take magnitudes and look at each sample, not at
    // the block's average.
    burst[7] = -0.75f;
    rig.process (480, { burst });
    CorvelMeters meters;
    rig.control->meters (meters);
    EXPECT_FLOAT_EQ (meters.input_left, 0.75f);
    EXPECT_FLOAT_EQ (meters.input_right, 0.75f); // one input feeds both sides
    // After 480 + 1200 = 1680 samples the peak still shows. Another 1200 samples of silence bring
    // the meter to 0.
    rig.process (kWindow, { constant (kWindow, 0.0f) });
    rig.control->meters (meters);
    EXPECT_FLOAT_EQ (meters.input_left, 0.75f) << "latched for the rest of the window";
    rig.process (kWindow, { constant (kWindow, 0.0f) });
    rig.control->meters (meters);
    EXPECT_EQ (meters.input_left, 0.0f);
}

TEST (BlockProcessorTest, InputIsFramedAsSixteenBitPcm)
{
    // Both cases feed one second of audio: 100 blocks of 480 or of 441 samples, for 400 frames of
    // 2.5 ms.
    const struct { std::uint32_t rate; std::size_t blocks; std::size_t expected; } cases[] = {
        { 48000, 100, 400 }, // 48000 samples: exactly 400 frames, no resampler
        { 44100, 100, 400 }, // 44100 samples through the resampler
    };
    for (const auto& c : cases)
    {
        auto rig = rigAt (c.rate, 1024);
        EXPECT_EQ (rig.audio->state().input == nullptr, c.rate == 48000) << "framed directly at 48000 Hz";
        const std::size_t n = c.rate / c.blocks;
        std::vector<SentFrame> frames;
        for (std::size_t b = 0; b < c.blocks; ++b)
        {
            rig.process (n, { constant (n, 0.5f) });
            for (const auto& f : rig.takeSent())
                frames.push_back (f);
        }
        // One frame of tolerance covers samples that are still on their way when the input ends.
        EXPECT_NEAR (double (frames.size()), double (c.expected), 1.0) << c.rate;
        ASSERT_FALSE (frames.empty());
        EXPECT_EQ (frames[0].flags, kSentFrameNewStream);
        for (std::size_t i = 0; i < frames.size(); ++i)
        {
            // Numbers run from 0 without gaps, and only the first frame carries the new-stream
            // flag. The length is 120 samples of two bytes.
            ASSERT_EQ (frames[i].sequence, i);
            ASSERT_EQ (frames[i].length, 240u);
            ASSERT_EQ (frames[i].format, 0u);
            ASSERT_EQ (frames[i].channels, 1u);
            if (i > 0)
                ASSERT_EQ (frames[i].flags, 0u);
        }
        // Taken from the last frame, well after the stream's start. 0.5 gives about 16384, and the
        // margin allows for the resampler.
        EXPECT_NEAR (sampleOf (frames.back(), 60), 16384, 20) << c.rate;
        EXPECT_EQ (rig.counter (MixCounter::framesSent), frames.size());
    }
}

TEST (BlockProcessorTest, SendFormatSwitchesAtTheNextBlock)
{
    auto rig = rigAt (48000);
    // Requested before the first block, so all four frames of that block must already be stereo
    // Opus.
    ASSERT_EQ (rig.control->setSendFormat (CORVEL_FORMAT_OPUS, 2), ControlResult::ok);
    rig.process (480, { constant (480, 0.25f), constant (480, -0.25f) });
    const auto frames = rig.takeSent();
    ASSERT_EQ (frames.size(), 4u);
    for (const auto& f : frames)
    {
        EXPECT_EQ (f.format, 1u);
        EXPECT_EQ (f.channels, 2u);
        // 120 samples per channel at 48000 Hz, the same 2.5 ms as a PCM frame.
        EXPECT_EQ (opus_packet_get_nb_samples (f.payload, f.length, 48000), 120);
        EXPECT_EQ (opus_packet_get_nb_channels (f.payload), 2);
    }
}

TEST (BlockProcessorTest, MuteWithinTheFadeContinuesTheStream)
{
    auto rig = rigAt (48000);
    rig.process (240, { constant (240, 0.5f) });
    rig.control->setSendMuted (true);
    rig.process (240, { constant (240, 0.5f) }); // half of the fade
    // Only 240 of the fade's 480 samples have passed, so the send has not stopped and the fade
    // turns back. The 240 + 240 + 480 samples give eight frames numbered without a break.
    rig.control->setSendMuted (false);
    rig.process (480, { constant (480, 0.5f) });
    const auto frames = rig.takeSent();
    ASSERT_EQ (frames.size(), 8u);
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_EQ (frames[i].sequence, i);
        EXPECT_EQ (frames[i].flags, i == 0 ? kSentFrameNewStream : 0);
    }
}

TEST (BlockProcessorTest, UnmuteAfterTheFadeRestartsTheStream)
{
    auto rig = rigAt (48000);
    rig.process (300, { constant (300, 0.5f) }); // two frames and 60 samples
    rig.control->setSendMuted (true);
    rig.process (480, { constant (480, 0.5f) }); // the fade ends: the partial frame is flushed
    auto frames = rig.takeSent();
    // 780 samples fill six frames and half of a seventh. That half is sent padded when the fade
    // ends, instead of being kept for the next stream.
    ASSERT_EQ (frames.size(), 7u); // 780 samples
    EXPECT_EQ (sampleOf (frames.back(), 119), 0) << "padded with silence";

    // The input goes on while the send is muted: no frame may appear and the send meter must fall,
    // but the input meter keeps showing the signal.
    rig.process (2 * kWindow, { constant (2 * kWindow, 0.5f) });
    EXPECT_TRUE (rig.takeSent().empty());
    CorvelMeters meters;
    rig.control->meters (meters);
    EXPECT_EQ (meters.send_left, 0.0f) << "the send meter falls to 0 within two windows";
    EXPECT_GT (meters.input_left, 0.0f);

    rig.control->setSendMuted (false);
    rig.process (240, { constant (240, 0.5f) });
    frames = rig.takeSent();
    ASSERT_EQ (frames.size(), 2u);
    // Numbering starts again at 0 with the new-stream flag, unlike after a mute that was lifted
    // within the fade.
    EXPECT_EQ (frames[0].sequence, 0u);
    EXPECT_EQ (frames[0].flags, kSentFrameNewStream);
    EXPECT_EQ (frames[1].sequence, 1u);
    EXPECT_EQ (sampleOf (frames[0], 0), 34) << "fades in from 0: 16384 / 480";
}

TEST (BlockProcessorTest, ReceivedFramesAreCheckedBeforeTheJitterBuffer)
{
    int status = 0;
    // Makes a valid Opus packet of 240 samples, which is 5 ms. It can be refused only for its
    // duration, since frames must last 2.5 ms.
    OpusEncoder* raw = opus_encoder_create (48000, 1, OPUS_APPLICATION_RESTRICTED_LOWDELAY, &status);
    std::vector<float> silence (240, 0.0f);
    std::vector<std::uint8_t> fiveMs (480);
    // The encoder returns the packet's size, and the buffer is cut down to it.
    fiveMs.resize (std::size_t (opus_encode_float (raw, silence.data(), 240, fiveMs.data(), 480)));
    opus_encoder_destroy (raw);

    struct Case { const char* name; std::vector<std::uint8_t> payload; unsigned channels; bool opus; int slotDelta; std::uint32_t generationDelta; MixCounter counted; };
    // Each case departs from an acceptable frame in one respect. The 720 bytes are the right
    // length for three channels, so there it is the channel count that fails.
    const Case cases[] = {
        { "239 bytes", std::vector<std::uint8_t> (239), 1, false, 0, 0, MixCounter::invalidPayload },
        { "241 bytes", std::vector<std::uint8_t> (241), 1, false, 0, 0, MixCounter::invalidPayload },
        { "stereo length, mono", std::vector<std::uint8_t> (480), 1, false, 0, 0, MixCounter::invalidPayload },
        { "three channels", std::vector<std::uint8_t> (720), 3, false, 0, 0, MixCounter::invalidPayload },
        { "5 ms Opus", fiveMs, 1, true, 0, 0, MixCounter::invalidPayload },
        { "older generation", pcmPayload (0.1f, 1), 1, false, 0, 1, MixCounter::staleFrames },
        { "slot not open", pcmPayload (0.1f, 1), 1, false, 1, 0, MixCounter::staleFrames },
    };
    for (const auto& c : cases)
    {
        auto rig = rigAt (48000);
        const auto slot = rig.open (42);
        rig.process (120);
        const auto target = slot + std::uint32_t (c.slotDelta);
        // A delta of 1 makes the frame's generation one older than the open slot's. In the last
        // case the neighbouring slot gets the same generation number as the open one, but was
        // never opened.
        rig.generations[target] = rig.generations[slot] - c.generationDelta;
        rig.deliver (target, 0, c.payload, c.channels, c.opus);
        rig.process (120);
        EXPECT_EQ (rig.counter (c.counted), 1u) << c.name;
        // The sum shows that the frame was counted once, under one reason only.
        EXPECT_EQ (rig.counter (MixCounter::invalidPayload) + rig.counter (MixCounter::staleFrames), 1u) << c.name;
    }
}

// A peer streaming 16-bit PCM stereo frames of a constant level, one frame per 2.5 ms of device time.
struct PeerStream
{
    AudioRig& rig;
    std::uint32_t slot;
    std::uint32_t rate;
    float level = 0.5f;
    std::uint64_t sequence = 0;
    // The part of a frame still due. With 256 samples at 44100 Hz each block adds 2.32 frames, and
    // the fraction waits here for the next block. Like the sequence number it lasts from one run
    // to the next, so separate runs form one stream.
    double owed = 0.0;

    // Processes the given number of blocks of n samples and returns the output of the last one,
    // where levels have settled.
    std::vector<std::vector<float>> run (std::size_t blocks, std::size_t n)
    {
        std::vector<std::vector<float>> out;
        for (std::size_t b = 0; b < blocks; ++b)
        {
            owed += double (n) * 400.0 / double (rate);
            for (; owed >= 1.0; owed -= 1.0)
                rig.deliver (slot, sequence++, pcmPayload (level, 2), 2);
            out = rig.process (n);
        }
        return out;
    }
};

TEST (BlockProcessorTest, PeerIsMixedAtTheDeviceRateWithItsGainAndAudibility)
{
    for (std::uint32_t rate : { 48000u, 44100u })
    {
        auto rig = rigAt (rate, 256);
        const auto slot = rig.open (7);
        PeerStream peer { rig, slot, rate };
        auto out = peer.run (200, 256);
        EXPECT_NEAR (out[0][255], 0.5f, 2e-3f) << rate;
        EXPECT_NEAR (out[1][255], 0.5f, 2e-3f) << rate;
        CorvelMeters meters;
        rig.control->meters (meters);
        EXPECT_NEAR (meters.slot[slot][0], 0.5f, 3e-3f);

        rig.control->setSlotGain (slot, 0.5f);
        // Ten blocks are 2560 samples, well past the 10 ms ramp, so the new gain has settled.
        out = peer.run (10, 256);
        EXPECT_NEAR (out[0][255], 0.25f, 2e-3f) << rate;
        rig.control->setSlotAudible (slot, false);
        out = peer.run (10, 256);
        EXPECT_EQ (out[0][255], 0.0f) << rate;
        // No frame had to be concealed, neither at the resampled rate nor while the slot was
        // inaudible.
        EXPECT_EQ (read (rig.mix().slots[slot].framesConcealed), 0u) << rate;
    }
}

// The interface's buffer mode numbers reach the slot's playout unchanged, on opening and later.
TEST (BlockProcessorTest, BufferModesReachThePlayout)
{
    // Each of the three modes appears once on opening and once as a change.
    const struct { std::uint32_t opened, changed; BufferMode atOpen, afterChange; } cases[] = {
        { CORVEL_BUFFER_ADAPTIVE, CORVEL_BUFFER_FIXED, BufferMode::adaptive, BufferMode::fixed },
        { CORVEL_BUFFER_GROW_ONLY, CORVEL_BUFFER_ADAPTIVE, BufferMode::growOnly, BufferMode::adaptive },
        { CORVEL_BUFFER_FIXED, CORVEL_BUFFER_GROW_ONLY, BufferMode::fixed, BufferMode::growOnly },
    };
    for (const auto& c : cases)
    {
        auto rig = rigAt (48000, 256);
        const auto slot = rig.open (9, 4, c.opened);
        // The slot's state is read after a block, because the audio side takes up the request
        // while processing.
        rig.process (256);
        EXPECT_EQ (rig.audio->state().slots[slot]->bufferMode(), c.atOpen) << c.opened;
        ASSERT_EQ (rig.control->setBufferMode (slot, c.changed), ControlResult::ok);
        rig.process (256);
        EXPECT_EQ (rig.audio->state().slots[slot]->bufferMode(), c.afterChange) << c.changed;
    }
}

TEST (BlockProcessorTest, DeviceBlocksSetTheBlockFloor)
{
    auto rig = rigAt (48000, 1024);
    const auto slot = rig.open (9, 2, CORVEL_BUFFER_ADAPTIVE);
    rig.process (1024); // ceil(1024 / 120) = 9 frames
    EXPECT_EQ (relaxedLoad (rig.mix().largestBlock), 1024u);
    EXPECT_EQ (relaxedLoad (rig.mix().slots[slot].targetDepth), 9u);
    // 1876 blocks of 256 make 480256 samples, just over ten seconds. The floor then falls to
    // ceil(256 / 120) = 3 frames.
    for (int b = 0; b < 48000 * 10 / 256 + 1; ++b)
        rig.process (256); // ten seconds of smaller blocks lower it again
    EXPECT_EQ (relaxedLoad (rig.mix().largestBlock), 256u);
    EXPECT_EQ (relaxedLoad (rig.mix().slots[slot].targetDepth), 3u);
    // One sample would need only one frame, but the floor is never below 2.
    EXPECT_EQ (BlockProcessor::blockFloor (1, 48000), 2);
    // 16384 samples at 8000 Hz last 2.048 s, or 820 frames, and are held to the maximum of 64.
    EXPECT_EQ (BlockProcessor::blockFloor (16384, 8000), 64);
}

// A frame missed in a block that began late on the host's clock, or in the blocks that catch up
// on it, is this side's lateness: it comes late without deepening the playout. On time, a little
// late or without a clock, the same lateness deepens it.
TEST (BlockProcessorTest, LatenessMissedInALateBlockDoesNotDeepenThePlayout)
{
    constexpr std::int64_t kBlockUs = 2500; // 120 samples at 48000 Hz
    using Gaps = std::vector<std::int64_t>; // each block's start after the previous one's end
    const Gaps onTime (6, 0);
    // The first gap belongs to the block that misses its frame. In the last case the five short
    // gaps add up to -12000, which cancels the late start, so the clock is back on schedule after
    // six blocks.
    const struct { const char* name; Gaps gaps; bool clock; std::uint32_t increases; } cases[] = {
        { "on time", onTime, true, 1 },
        { "without a clock", Gaps (6, 3000), false, 1 },
        { "a little late", Gaps (6, 500), true, 1 },
        { "late blocks", Gaps (6, 2000), true, 0 },
        { "catching up", { 12000, -2400, -2400, -2400, -2400, -2400 }, true, 0 },
    };
    for (const auto& c : cases)
    {
        auto rig = rigAt (48000, 120);
        const auto slot = rig.open (7, 4, CORVEL_BUFFER_ADAPTIVE);
        std::int64_t at = 1000000;
        std::uint64_t sequence = 0;
        const auto block = [&] (std::int64_t gap, bool withheld)
        {
            if (! withheld)
                rig.deliver (slot, sequence, pcmPayload (0.5f, 2), 2);
            // Moves on even when the frame is withheld, which leaves a hole in the numbering for
            // the late frame to fill.
            ++sequence;
            at += gap;
            // A start time of 0 means that the host gives no clock.
            rig.startUs = c.clock ? std::uint64_t (at) : 0;
            rig.process (120);
            at += kBlockUs;
        };
        // Withholds the frame of the first block and delivers it after all six blocks have run.
        // With a playout four frames deep it then comes too late to be played.
        const auto missed = [&] (const Gaps& gaps)
        {
            const auto late = sequence;
            for (std::size_t i = 0; i < gaps.size(); ++i)
                block (gaps[i], i == 0);
            rig.deliver (slot, late, pcmPayload (0.5f, 2), 2);
        };
        for (int i = 0; i < 100; ++i)
            block (0, false);
        // One late frame alone does not deepen the playout; a second one within 800 frames does.
        // The second miss below comes 306 frames after this one.
        missed (onTime); // arms
        for (int i = 0; i < 300; ++i)
            block (0, false);
        missed (c.gaps); // within 800 frames
        for (int i = 0; i < 10; ++i)
            block (0, false);
        EXPECT_EQ (read (rig.mix().slots[slot].lateFrames), 2u) << c.name;
        // Both misses count as late frames in each case, but at most the second one raises the
        // depth.
        EXPECT_EQ (relaxedLoad (rig.mix().slots[slot].depthIncreases), c.increases) << c.name;
    }
}

TEST (BlockProcessorTest, ReconfigurationKeepsOpenSlotsAndRestartsTheirPlayback)
{
    auto rig = rigAt (44100, 256);
    const auto slot = rig.open (11);
    PeerStream peer { rig, slot, 44100 };
    peer.run (100, 256);
    rig.control->setSendMuted (true);
    // 1024 samples last 23 ms, so the fade is over and the send has stopped before the
    // reconfiguration.
    rig.process (1024);
    rig.takeSent();
    const auto decoded = read (rig.mix().slots[slot].framesDecoded);
    ASSERT_GT (decoded, 0u);

    ASSERT_FALSE (rig.audio->prepare (48000, 512).has_value());
    // The slot stays open under the same generation and keeps its totals, while its buffer has to
    // fill again before playback starts.
    EXPECT_EQ (rig.audio->state().slots[slot]->generation(), rig.generations[slot]);
    EXPECT_TRUE (rig.audio->state().slots[slot]->isActive());
    EXPECT_FALSE (rig.audio->state().slots[slot]->buffer().started);
    EXPECT_EQ (rig.audio->state().slots[slot]->counters().decoded, decoded);
    EXPECT_EQ (relaxedLoad (rig.mix().deviceRate), 48000u);

    rig.process (480);
    EXPECT_TRUE (rig.takeSent().empty()) << "a muted send stays muted";
    rig.control->setSendMuted (false);
    // The peer must be paced by the new rate. At 44100 it would deliver 4.64 frames per block of
    // 512 samples instead of 4.27, about 37 too many over 100 blocks.
    peer.rate = 48000;
    const auto out = peer.run (100, 512);
    const auto frames = rig.takeSent();
    ASSERT_FALSE (frames.empty());
    // The send begins a new stream after the reconfiguration, numbered from 0.
    EXPECT_EQ (frames[0].sequence, 0u);
    EXPECT_EQ (frames[0].flags, kSentFrameNewStream);
    EXPECT_NEAR (out[0][511], 0.5f, 2e-3f);
}

TEST (BlockProcessorTest, FailedPrepareLeavesTheAudioSideAsItWas)
{
    auto rig = rigAt (44100, 256);
    const auto slot = rig.open (12);
    PeerStream peer { rig, slot, 44100 };
    peer.run (100, 256);
    // Each pair has one value just outside its range and the other valid.
    for (auto [rate, block] : { std::pair { 7999u, 256u }, std::pair { 384001u, 256u }, std::pair { 48000u, 0u },
                                std::pair { 48000u, 16385u } })
    {
        const auto error = rig.audio->prepare (rate, block);
        ASSERT_TRUE (error.has_value()) << rate << " " << block;
    }
    EXPECT_EQ (relaxedLoad (rig.mix().deviceRate), 44100u);
    EXPECT_EQ (rig.audio->blockLimit(), 256u);
    // prepare has to refuse before it touches the slots: the buffer is still playing, and the zero
    // resyncs below show that the stream ran on without a restart.
    EXPECT_TRUE (rig.audio->state().slots[slot]->buffer().playing) << "playback goes on undisturbed";
    const auto out = peer.run (20, 256);
    EXPECT_NEAR (out[0][255], 0.5f, 2e-3f);
    EXPECT_EQ (read (rig.mix().slots[slot].resyncs), 0u);
}

} // namespace
} // namespace corvel
