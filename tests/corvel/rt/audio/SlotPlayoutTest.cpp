#include "rt/audio/SlotPlayout.h"

#include "corvel/support/AudioRig.h"
#include "corvel/support/TwoClocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

namespace corvel {
namespace {

using test::pcmPayload;

constexpr std::size_t kChunk = 120; // one frame of device samples at 48000 Hz

// One open slot at 48000 Hz, fed one frame per chunk like a peer with the same clock.
class SlotPlayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setup.filter = ResamplerFilter::build (1.0);
        setup.historyPairs = 2 * 1024;
        setup.nominalStep = 1.0;
        setup.pullLimit = 8;
        setup.rampSamples = 480;
        setup.meterWindow = 1200;
        ASSERT_FALSE (slot.setUp (setup, 4, record).has_value());
    }

    void open (int latency, BufferMode mode) { slot.open (1, latency, mode, record); }

    // Opens the slot at the least depth, its floor raised for device blocks of `block` samples.
    void openForBlock (std::size_t block, BufferMode mode = BufferMode::adaptive)
    {
        open (2, mode);
        slot.raiseFloor (int ((block + kChunk - 1) / kChunk));
    }

    void offer (std::uint64_t sequence, float value = 0.5f, unsigned channels = 2)
    {
        const auto p = pcmPayload (value, channels);
        ASSERT_EQ (slot.offer (sequence, false, std::uint8_t (channels), p.data(), p.size(), false), SlotPlayout::Offer::taken);
    }

    void play (int chunks = 1)
    {
        for (int i = 0; i < chunks; ++i)
        {
            std::fill (mix.begin(), mix.end(), 0.0f);
            slot.playInto (mix.data(), scratch.data(), kChunk, lateBlocks, record);
        }
    }

    // Plays `chunks` chunks, delivering the next frame of the stream before each one, except
    // the sequences in `withheld`.
    void stream (int chunks, std::vector<std::uint64_t> withheld = {})
    {
        for (int i = 0; i < chunks; ++i)
        {
            if (std::find (withheld.begin(), withheld.end(), sent) == withheld.end())
                offer (sent);
            ++sent;
            play();
        }
    }

    // Keeps `lead` frames waiting beyond the play position before every chunk.
    void streamWithLead (int chunks, double lead)
    {
        for (int i = 0; i < chunks; ++i)
        {
            while (! slot.buffer().started || slot.buffer().waitingFrames() < lead)
                offer (sent++);
            play();
        }
    }

    // Plays the device's blocks against `clocks` until they reach `seconds`, each peer frame
    // offered before the block it arrived before, with the time it was received (or, with
    // timedByBlock, that block's start); `afterBlock` runs after each block, which began at lastStart.
    template <typename AfterBlock>
    void playAgainst (test::TwoClocks& clocks, std::size_t block, double seconds, AfterBlock&& afterBlock)
    {
        const auto p = pcmPayload (0.5f, 2);
        std::vector<float> out (2 * block), work (2 * block);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> arrivals;
        while (clocks.seconds() < seconds)
        {
            arrivals.clear();
            lastStart = clocks.nextBlock ([&] (std::uint64_t sequence, std::uint64_t receivedUs) {
                arrivals.emplace_back (sequence, receivedUs);
            });
            for (const auto& [sequence, receivedUs] : arrivals)
                slot.offer (sequence, false, 2, p.data(), p.size(), false, timedByBlock ? lastStart : receivedUs);
            slot.playInto (out.data(), work.data(), block, false, record, lastStart);
            afterBlock();
        }
    }

    PlayoutSetup setup;
    MixSlot record;
    SlotPlayout slot;
    std::vector<float> mix = std::vector<float> (2 * kChunk), scratch = std::vector<float> (2 * kChunk);
    std::uint64_t sent = 0;
    bool lateBlocks = false; // the chunks played begin late on the host's clock
    std::uint64_t lastStart = 0;
    bool timedByBlock = false;
};

TEST_F (SlotPlayoutTest, SteadyStreamPlaysEveryFrameAtItsLevel)
{
    const struct { unsigned channels; float left; } cases[] = {
        { 2, 0.5f },          // stereo at the centre: left stays left
        { 1, 0.596f * 0.5f }, // mono at the centre: 0.596 on each side
    };
    for (const auto& c : cases)
    {
        open (4, BufferMode::fixed);
        for (int i = 0; i < 200; ++i)
        {
            offer (sent++, 0.5f, c.channels);
            play();
        }
        EXPECT_NEAR (mix[0], c.left, 1e-3f) << c.channels;
        EXPECT_NEAR (mix[2 * kChunk - 1], c.channels == 2 ? 0.5f : c.left, 1e-3f);
        EXPECT_EQ (slot.counters().concealed, 0u);
        EXPECT_GE (slot.counters().decoded, 190u);
    }
}

TEST_F (SlotPlayoutTest, PlayoutStartsOneTargetDepthAfterTheFirstFrame)
{
    for (int depth : { 2, 6 })
    {
        open (depth, BufferMode::fixed);
        sent = 0;
        std::vector<float> left;
        for (int i = 0; i < 12; ++i)
        {
            offer (sent++);
            play();
            for (std::size_t k = 0; k < kChunk; ++k)
                left.push_back (mix[2 * k]);
        }
        // The first frame is the depth-th one pulled; before it only the filter's lead-in rings.
        const std::size_t start = std::size_t (depth - 1) * kChunk;
        for (std::size_t k = 0; k + 16 < start; ++k)
            ASSERT_EQ (left[k], 0.0f) << "depth " << depth << " sample " << k;
        EXPECT_NEAR (left[std::max<std::size_t> (start + 60, 540)], 0.5f, 1e-3f) << depth; // past the opening fade
    }
}

TEST_F (SlotPlayoutTest, ReorderedFramesAreAllPlayed)
{
    open (4, BufferMode::fixed);
    for (std::uint64_t pair = 0; pair < 100; ++pair)
    {
        offer (2 * pair + 1);
        offer (2 * pair);
        play (2);
    }
    EXPECT_EQ (slot.counters().concealed, 0u);
    EXPECT_EQ (slot.counters().duplicate, 0u);
    EXPECT_EQ (slot.counters().late, 0u);
    EXPECT_GE (slot.counters().decoded, 190u);
}

TEST_F (SlotPlayoutTest, LostFrameIsConcealedAndItsLateArrivalCounted)
{
    open (4, BufferMode::fixed);
    stream (100, { 50 });
    EXPECT_EQ (slot.counters().concealed, 1u);
    offer (50);
    EXPECT_EQ (slot.counters().late, 1u);
    offer (50);
    EXPECT_EQ (slot.counters().duplicate, 1u);
    stream (20);
    EXPECT_EQ (slot.counters().resyncs, 0u);
    EXPECT_EQ (slot.counters().concealed, 1u);
}

// Late frames with no stored frame between them form a run; the run resynchronises once 20
// frames have been played since it opened, and a stored frame closes it.
TEST_F (SlotPlayoutTest, LateRunResynchronisesAfterTwentyFrames)
{
    const struct { int playedBefore; bool storedBetween; int playedAfter; std::uint64_t resyncs; } cases[] = {
        { 10, false, 0, 0 }, { 30, false, 0, 1 }, { 15, true, 15, 0 },
    };
    for (const auto& c : cases)
    {
        open (4, BufferMode::fixed);
        sent = 0;
        stream (100, { 60, 61 });
        offer (60);
        play (c.playedBefore);
        if (c.storedBetween)
        {
            offer (slot.buffer().next + 2);
            play (c.playedAfter);
        }
        offer (61);
        EXPECT_EQ (slot.counters().late, 2u) << c.playedBefore;
        EXPECT_EQ (slot.counters().resyncs, c.resyncs) << c.playedBefore;
    }
}

// A stream that keeps coming a chunk late but lets one frame in eight through just as it is due
// is late all along: that frame does not close the late run, which resynchronises; frames
// stored with time to spare do close it.
TEST_F (SlotPlayoutTest, StreamLateButForFramesDueAtOnceResynchronises)
{
    const struct { std::uint64_t ahead; bool resynchronised; } cases[] = { { 0, true }, { 2, false } };
    for (const auto& c : cases)
    {
        open (4, BufferMode::fixed);
        sent = 0;
        stream (100);
        play (6); // the stream falls behind the play position
        for (int i = 0; i < 30; ++i)
        {
            const auto next = slot.buffer().next;
            if (i % 8 == 0)
                offer (next + c.ahead);
            else if (i % 8 != 1)
                offer (next - 1); // its place was concealed a chunk ago
            play();
        }
        EXPECT_GE (slot.counters().late, 15u) << c.ahead;
        EXPECT_EQ (slot.counters().resyncs > 0, c.resynchronised) << c.ahead;
    }
}

TEST_F (SlotPlayoutTest, FrameAWholeBufferAheadResynchronises)
{
    open (4, BufferMode::fixed);
    stream (50);
    const auto next = slot.buffer().next;
    offer (next + 127);
    EXPECT_EQ (slot.counters().resyncs, 0u);
    offer (next + 128 + 5);
    EXPECT_EQ (slot.counters().resyncs, 1u);
    EXPECT_EQ (slot.buffer().next, next + 133);
    EXPECT_FALSE (slot.buffer().playing);
}

TEST_F (SlotPlayoutTest, PeerThatPausesAndResumesItsSequenceIsHeardAgain)
{
    open (4, BufferMode::fixed);
    stream (100);
    for (int i = 0; i < 400; ++i)
    {
        play();
        // While concealment runs past the last frame the queue reads empty, never negative.
        ASSERT_LT (relaxedLoad (record.queuedMilliFrames), 2000u);
    }
    EXPECT_EQ (slot.queuedFrames(), 0.0);
    const auto decodedBefore = slot.counters().decoded;
    stream (40); // the sequence goes on where it stopped, 400 frames behind the play position
    EXPECT_EQ (slot.counters().resyncs, 1u);
    EXPECT_GT (slot.counters().decoded, decodedBefore + 10);
}

TEST_F (SlotPlayoutTest, StandingSurplusIsSkippedOnlyAboveTenFrames)
{
    const struct { double surplus; std::uint32_t skips; } cases[] = { { 9.0, 0 }, { 12.0, 1 } };
    for (const auto& c : cases)
    {
        open (2, BufferMode::fixed);
        streamWithLead (150, 2.0 + c.surplus);
        EXPECT_EQ (slot.counters().skips, c.skips) << c.surplus;
    }
}

// A surplus left by a burst is never a clock: the peer then sends at the playout's pace, the rate
// stays exactly 1 and the surplus is dropped, not drained.
TEST_F (SlotPlayoutTest, BurstSurplusIsDroppedWithTheRateAtOne)
{
    for (const auto mode : { BufferMode::fixed, BufferMode::adaptive })
    {
        open (2, mode);
        stream (400);
        for (int extra = 0; extra < 3; ++extra)
            offer (sent++);
        const auto skips = slot.counters().skips;
        for (int i = 0; i < 4000; ++i)
        {
            stream (1);
            ASSERT_EQ (slot.driftFactor(), 1.0) << int (mode) << " at chunk " << i;
        }
        EXPECT_GT (slot.counters().skips, skips) << int (mode);
        EXPECT_LT (slot.queuedFrames(), slot.buffer().target + 1.0) << int (mode);
        slot.publish (record);
        EXPECT_EQ (relaxedLoad (record.driftPpm), 0);
    }
}

// A peer on the device's clock, sending a frame whenever its own blocks of the same size have
// filled one (a frame ahead of the device's blocks), is copied through: every output sample is a
// frame's sample exactly, and the frames follow each other 120 samples apart, so the delay never
// moves.
TEST_F (SlotPlayoutTest, PeerOnTheDeviceClockPassesThroughAtAConstantDelay)
{
    const auto level = [] (std::uint64_t s) { return float (s % 200 + 1) / 256.0f; };
    for (const std::size_t block : { std::size_t (64), std::size_t (128), std::size_t (256) })
        for (const auto mode : { BufferMode::fixed, BufferMode::adaptive })
        {
            SCOPED_TRACE (testing::Message() << "block " << block << " mode " << int (mode));
            std::vector<float> out (2 * block), work (2 * block);
            openForBlock (block, mode);
            sent = 0;
            std::size_t filled = kChunk, played = 0, lastChange = 0, changes = 0;
            float previous = -1.0f;
            bool exact = true, evenlySpaced = true;
            std::uint32_t skipsAtStart = 0;
            while (played < 48000 * 48)
            {
                for (filled += block; filled >= kChunk; filled -= kChunk, ++sent)
                    offer (sent, level (sent));
                std::fill (out.begin(), out.end(), 0.0f);
                slot.playInto (out.data(), work.data(), block, false, record);
                ASSERT_EQ (slot.driftFactor(), 1.0) << "at sample " << played;
                for (std::size_t k = 0; k < block; ++k, ++played)
                {
                    const float v = out[2 * k];
                    if (played < 48000 * 9)
                    {
                        // The start's own surplus may go past the opening fade: whole frames
                        // within a second, a part of one after four seconds and the rest after eight.
                        skipsAtStart = slot.counters().skips;
                        continue;
                    }
                    const auto nearest = std::lround (v * 256.0f);
                    exact = exact && nearest >= 1 && nearest <= 200
                            && v == float (std::lround (float (nearest) / 256.0f * 32767.0f)) / 32767.0f;
                    if (v != previous && previous >= 0.0f)
                    {
                        evenlySpaced = evenlySpaced && (changes == 0 || played - lastChange == kChunk);
                        lastChange = played;
                        ++changes;
                    }
                    previous = v;
                }
            }
            EXPECT_TRUE (exact);
            EXPECT_TRUE (evenlySpaced);
            EXPECT_GT (changes, 10000u);
            EXPECT_EQ (slot.counters().skips, skipsAtStart);
            EXPECT_EQ (slot.counters().concealed, 0u);
        }
}

TEST_F (SlotPlayoutTest, SurplusLeftByABurstIsDroppedWithinASecond)
{
    for (const auto mode : { BufferMode::fixed, BufferMode::adaptive })
    {
        open (2, mode);
        streamWithLead (200, 2.0 + 3.0); // a burst leaves three frames more than the depth
        const auto skips = slot.counters().skips;
        stream (500);                     // then the peer sends at the pace of the playout
        EXPECT_GT (slot.counters().skips, skips) << int (mode);
        EXPECT_LT (slot.queuedFrames(), slot.buffer().target + 1.0) << int (mode);
        EXPECT_EQ (slot.counters().concealed, 0u) << int (mode);
    }
}

// A peer on the device's clock with blocks of the device's size, at some phase to them: before
// each block come the frames its own blocks completed, each delayed on the way by up to
// `maxDelay` samples (in order). run returns, over `seconds`, the least queue at the start of a
// block that brought a frame (less that frame, how long it waits to play). sendAtBlockEnds makes
// the peer send its frames when its blocks end, each within 4 samples and now and then (`permille`
// of the frames) up to `maxDelay` later.
class DeviceClockFeed
{
public:
    DeviceClockFeed (SlotPlayout& s, MixSlot& r, std::size_t blockSize, std::size_t phase, std::uint32_t maxDelay = 0)
        : slot (s), record (r), block (blockSize), offset (std::int64_t (phase + blockSize)), delay (maxDelay),
          out (2 * blockSize), work (2 * blockSize)
    {
        schedule();
    }

    double run (double seconds)
    {
        double least = 1.0e9;
        for (const auto end = now + std::int64_t (seconds * 48000); now < end; now += std::int64_t (block))
        {
            bool arrived = false;
            for (; nextArrival <= now; arrived = true)
                offerNext();
            if (arrived)
                least = std::min (least, slot.queuedFrames());
            slot.playInto (out.data(), work.data(), block, false, record);
        }
        return least;
    }

    // A burst: the next frame comes at once and every later one a frame sooner.
    void burst()
    {
        ++lead;
        offerNext();
    }

    // A stall of the peer: nothing comes for `samples`, then every frame it held back at once.
    void stall (std::int64_t samples) { nextArrival = std::max (nextArrival, now + samples); }

    void sendAtBlockEnds (std::uint32_t permille)
    {
        atBlockEnds = true;
        slipPermille = permille;
        nextArrival = INT64_MIN;
        schedule();
    }

private:
    void offerNext()
    {
        const auto p = pcmPayload (0.5f, 2);
        ASSERT_EQ (slot.offer (sent++, false, 2, p.data(), p.size(), false), SlotPlayout::Offer::taken);
        schedule();
    }

    void schedule()
    {
        auto due = (std::int64_t (sent) + 1 - lead) * std::int64_t (kChunk) - offset;
        if (! atBlockEnds)
        {
            nextArrival = std::max (nextArrival, due + (delay == 0 ? 0 : std::int64_t (random() % delay)));
            return;
        }
        const auto b = std::int64_t (block);
        due = (due + offset + b - 1) / b * b - offset;
        const bool slips = random() % 1000 < slipPermille;
        nextArrival = std::max (nextArrival, due + std::int64_t (random() % (slips ? delay : 4u)));
    }

    SlotPlayout& slot;
    MixSlot& record;
    std::size_t block;
    std::int64_t offset, now = 0, nextArrival = INT64_MIN, lead = 0;
    std::uint32_t delay, slipPermille = 0;
    bool atBlockEnds = false;
    std::uint64_t sent = 0;
    std::mt19937 random { 7 };
    std::vector<float> out, work;
};

// Frames that a burst leaves a whole frame above the depth (or above where a start below the
// depth stood) go within three seconds, whatever the device's block and its phase to the peer's,
// and the playout never falls below the depth (or below where such a start stood) for it.
TEST_F (SlotPlayoutTest, SurplusOverTheDepthGoesAtEveryBlockSize)
{
    for (const std::size_t block : { 64, 96, 128, 256, 480 })
        for (std::size_t phase = 0; phase < block; phase += block / 4)
            for (const int extra : { 1, 2 })
            {
                SCOPED_TRACE (testing::Message() << "block " << block << " phase " << phase << " extra " << extra);
                openForBlock (block);
                DeviceClockFeed feed (slot, record, block, phase);
                feed.run (0.2);
                const double depth = slot.buffer().target;
                const double lowest = std::min (feed.run (0.7), depth) - 0.01; // before any second ends
                const auto concealed = slot.counters().concealed;
                const double before = feed.run (2.1);
                for (int i = 0; i < extra; ++i)
                    feed.burst();
                const double during = feed.run (3.0);
                const double after = feed.run (1.0);
                EXPECT_LT (after, std::max (before, depth) + 0.99) << "before " << before;
                EXPECT_GE (std::min (before, during), lowest);
                EXPECT_EQ (slot.counters().concealed, concealed);
            }
}

// A start that leaves part of a frame standing above the depth is trimmed to a quarter of a frame
// within seconds, at every block size and phase and with the first frames on time or a little late
// (which set that part); a smaller part is kept, and so is one that a block of less than a frame
// could not spare, and the trim conceals nothing. The part stands for the first three seconds and
// is gone from five and a half on: the stretch it is measured over is neither much shorter nor
// twice as long as it is.
TEST_F (SlotPlayoutTest, APartOfAFrameLeftStandingGoesWithinSeconds)
{
    for (const std::size_t block : { 64, 128, 256 })
        for (std::size_t phase = 0; phase < block; phase += block / 4)
            for (const std::int64_t lateStart : { 0, 60 })
            {
                SCOPED_TRACE (testing::Message() << "block " << block << " phase " << phase << " late start " << lateStart);
                openForBlock (block);
                DeviceClockFeed feed (slot, record, block, phase, 0);
                feed.stall (lateStart); // the first frames a little late, the rest on time
                const double depth = (feed.run (1.0), slot.buffer().target);
                const double before = feed.run (2.0) - depth;
                const auto counted = slot.counters();
                feed.run (2.5);
                const double after = feed.run (2.0) - depth;
                const bool trimmed = slot.counters().skips > counted.skips;
                if (before >= 0.25 + 0.1 && block >= 120)
                    EXPECT_TRUE (trimmed) << "before " << before;
                if (trimmed)
                {
                    EXPECT_GE (after, 0.25 - 1e-9) << "before " << before;
                    EXPECT_LT (after, 0.25 + 0.1) << "before " << before;
                }
                else
                    EXPECT_DOUBLE_EQ (after, before);
                EXPECT_EQ (slot.counters().concealed, counted.concealed);
            }
}

// With a feed whose frames come up to two or four frames late, dropping what stands above the
// depth conceals no more frames in a minute than the playout did when it kept that surplus.
TEST_F (SlotPlayoutTest, DroppingTheSurplusConcealsNoMoreOfAJitteryFeed)
{
    const struct { std::size_t block; std::uint32_t maxDelay; std::uint64_t concealedBefore; } cases[] = {
        { 64, 240, 100 }, { 64, 480, 337 }, { 128, 240, 132 }, { 128, 480, 319 }, { 256, 240, 42 }, { 256, 480, 322 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "block " << c.block << " delay " << c.maxDelay);
        std::uint64_t concealed = 0;
        for (std::size_t phase = 0; phase < c.block; phase += c.block / 4)
        {
            openForBlock (c.block);
            DeviceClockFeed (slot, record, c.block, phase, c.maxDelay).run (60.0);
            concealed += slot.counters().concealed;
        }
        EXPECT_LE (concealed, c.concealedBefore);
    }
}

// A minute of a peer that stalls for 10 to 40 ms now and then, as on a loaded machine, deepens the
// playout; once the stalls end, the depth and the queue are back within a frame of the block floor
// within ten seconds. While the stalls last the playout conceals no more than it did when a raised
// depth came down only a frame every two seconds (the counts that rule gave in the same feeds).
TEST_F (SlotPlayoutTest, DepthRaisedByStallsIsBackAtTheFloorWithinTenSecondsOfTheLast)
{
    const struct { const char* stalls; double leastGap, mostGap; unsigned seed; std::uint64_t concealedBefore; } cases[] = {
        { "about every second", 0.5, 1.5, 11, 106 },
        { "about every second", 0.5, 1.5, 13, 125 },
        { "in clusters up to three seconds apart", 0.3, 3.0, 11, 116 },
        { "in clusters up to three seconds apart", 0.3, 3.0, 13, 186 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.stalls << ", seed " << c.seed);
        openForBlock (128);
        DeviceClockFeed feed (slot, record, 128, 0, 120);
        std::mt19937 random { c.seed };
        feed.run (2.0);
        int deepest = 0;
        for (double t = 0.0, gap = 0.0; t < 60.0; t += gap)
        {
            gap = c.leastGap + (c.mostGap - c.leastGap) * double (random() % 1000) / 1000.0;
            feed.run (gap);
            deepest = std::max (deepest, slot.depth());
            feed.stall (480 + std::int64_t (random() % 1441));
        }
        const int floor = slot.blockFloor();
        EXPECT_GT (deepest, floor + 3) << "the stalls did not deepen the playout";
        feed.run (9.0);
        const double least = feed.run (1.0);
        EXPECT_LE (slot.depth(), floor + 1) << "ten seconds after the last stall began";
        EXPECT_LT (least, floor + 2.0) << "ten seconds after the last stall began";
        EXPECT_LE (slot.counters().concealed, c.concealedBefore);
    }
}

// Frames that arrive just before the blocks begin slip across that edge now and then, each slip a
// block late. The playout holds the depth that keeps the slips from concealing, and stays within a
// block of its floor, rather than trying lower every few seconds and concealing at each try; once
// the slips end it is back at the floor within 35 s.
TEST_F (SlotPlayoutTest, ArrivalsAtTheEdgeOfTheBlocksConcealLessOnceTheirDepthIsHeld)
{
    // The most each block size may conceal over its six feeds: a quarter and a half fewer than
    // when a reduction tried again seconds after each slip (concealedBefore).
    const struct { std::size_t block; std::uint64_t concealedBefore, most; } cases[] = { { 128, 119, 89 }, { 256, 294, 147 } };
    for (const auto& c : cases)
    {
        std::uint64_t concealed = 0;
        for (const std::size_t phase : { 8, 24, 40 })
            for (const std::uint32_t slips : { 3u, 10u })
            {
                SCOPED_TRACE (testing::Message() << "block " << c.block << " phase " << phase << " slips " << slips);
                openForBlock (c.block);
                DeviceClockFeed feed (slot, record, c.block, phase, 48);
                feed.sendAtBlockEnds (slips);
                feed.run (300.0);
                concealed += slot.counters().concealed;
                EXPECT_LE (slot.depth(), 2 * slot.blockFloor());
                feed.sendAtBlockEnds (0);
                feed.run (35.0);
                EXPECT_EQ (slot.depth(), slot.blockFloor()) << "35 s after the slips ended";
            }
        EXPECT_LE (concealed, c.most) << "block " << c.block << ", " << c.concealedBefore << " before";
    }
}

// Arrivals that straddle the start of the device's blocks as a stream begins, or that cross it as
// a drifting clock turns their phase before the drift is found: a slip after the reaction to the
// last one shows the depth still short and grows it at once, so a stream conceals at most two
// blocks' frames, the slip that arms and the one that grows, where waiting out the reaction's hold
// concealed a slip every few blocks for half a second (11 to 47 frames).
TEST_F (SlotPlayoutTest, ArrivalsAcrossTheBlocksStartCostTwoSlipsAtMost)
{
    for (const std::size_t block : { 128, 256, 512 })
        for (const double phase : { 0.85, 0.9, 0.95 })
            for (const double ppm : { 0.0, -40.0 })
            {
                SCOPED_TRACE (testing::Message() << "block " << block << ", phase " << phase << ", " << ppm << " ppm");
                openForBlock (block);
                test::TwoClocks clocks (block, ppm, phase);
                playAgainst (clocks, block, 40.0, [] {});
                EXPECT_LE (slot.counters().concealed, 2 * ((block + kChunk - 1) / kChunk));
            }
}

// The edge is remembered for a minute without lateness: within it one slip holds the depth it
// undid again, after it the slips must show the edge twice, as at first.
TEST_F (SlotPlayoutTest, AnEdgeIsRememberedForAMinuteWithoutLateness)
{
    const struct { double quietSeconds; bool held; } cases[] = { { 40.0, true }, { 70.0, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.quietSeconds << " s without lateness");
        openForBlock (256);
        DeviceClockFeed feed (slot, record, 256, 24, 48);
        feed.sendAtBlockEnds (10);
        feed.run (120.0);
        feed.sendAtBlockEnds (0);
        feed.run (c.quietSeconds);
        ASSERT_EQ (slot.depth(), slot.blockFloor());
        const auto increases = slot.counters().increases;
        feed.stall (100); // the next frames slip to the following block
        feed.run (5.0);
        ASSERT_EQ (slot.counters().increases, increases + 1) << "the slip did not undo the reduction";
        EXPECT_EQ (slot.depth() > slot.blockFloor(), c.held) << "depth " << slot.depth() << " five seconds after the slip";
    }
}

TEST_F (SlotPlayoutTest, OnlyAPeerWithAnotherClockIsResampled)
{
    // Frames alternate between two levels: copied through, a chunk holds those two values and
    // nothing between them, which any filtering of the step from one to the other would give.
    // A frame more (or, negative, one fewer) every so many chunks.
    const struct { const char* peer; int extraFrameEvery; bool copied; } cases[] = {
        { "the same clock", 0, true },
        { "a clock 0.1 % fast", 1000, false },
        { "a clock 0.1 % slow", -1000, false },
    };
    for (const auto& c : cases)
        for (const auto mode : { BufferMode::fixed, BufferMode::adaptive })
        {
            SCOPED_TRACE (c.peer);
            open (4, mode);
            for (int i = 1; i <= 24000; ++i)   // a minute: the factor settles as the queue does
            {
                const bool every = c.extraFrameEvery != 0 && i % std::abs (c.extraFrameEvery) == 0;
                for (int n = every ? (c.extraFrameEvery > 0 ? 2 : 0) : 1; n > 0; --n, ++sent)
                    offer (sent, sent % 2 == 0 ? 0.25f : 0.5f);
                play();
            }
            EXPECT_EQ (std::abs (slot.driftFactor() - 1.0) <= 0.00005, c.copied) << slot.driftFactor();
            std::vector<float> levels;
            for (std::size_t k = 0; k < kChunk; ++k)
                if (std::find (levels.begin(), levels.end(), mix[2 * k]) == levels.end())
                    levels.push_back (mix[2 * k]);
            EXPECT_EQ (levels.size() <= 2, c.copied) << levels.size();
        }
}

// A peer whose clock drifts from the device's by a few to a few hundred parts per million, its
// blocks as long as the device's: the drift is found from the timed arrivals and corrected, and
// as the arrivals' phase to the blocks turns, the playout conceals nothing once the drift is found,
// where it had concealed a frame or two each time the arrivals crossed a block's start, and stays
// at its floor; with arrivals that jitter across most of a block (at 64) or a drift too fast to
// correct at the crossings, at the peer's rate. With the same clock the copy goes on.
TEST_F (SlotPlayoutTest, APeerOnADriftingClockIsCorrectedWithoutDropoutsAsThePhaseTurns)
{
    for (const std::size_t block : { 64, 128, 256, 512 })
        for (const double ppm : { 0.0, -10.0, 10.0, -40.0, 40.0, 187.0 })
        {
            SCOPED_TRACE (testing::Message() << "block " << block << ", " << ppm << " ppm");
            openForBlock (block);
            test::TwoClocks clocks (block, ppm);
            std::optional<SlotPlayout::Counters> atFound;
            bool copied = true;
            playAgainst (clocks, block, 600.0, [&] {
                if (! atFound && slot.peerDrift() != 0.0)
                    atFound = slot.counters();
                copied = copied && slot.driftFactor() == 1.0;
            });
            EXPECT_EQ (slot.depth(), slot.blockFloor());
            if (ppm == 0.0)
            {
                EXPECT_FALSE (atFound.has_value()) << "a drift found";
                EXPECT_TRUE (copied) << "the copy stopped";
                EXPECT_EQ (slot.counters().concealed, 0u);
                continue;
            }
            ASSERT_TRUE (atFound.has_value()) << "no drift found";
            EXPECT_NEAR (slot.peerDrift() * 1e6, ppm, 2.0);
            EXPECT_EQ (slot.counters().concealed, atFound->concealed);
            EXPECT_EQ (slot.counters().increases, atFound->increases);
        }
}

// Played at step 1 between its arrivals' crossings of the blocks' starts, a drifting peer waits
// in the queue about as long as one on the device's clock does over its phases: the block that a
// crossing takes is gained just before it, the one it brings drained just after, each at a tenth of
// a percent, a pitch no one hears, and the stream is copied in between. Played at the peer's
// rate, the queue kept a block above what the phase needed for most of each turn: half a block to
// a block and a third more than the same clock's.
TEST_F (SlotPlayoutTest, ADriftingPeerWaitsAboutAsLongAsOneOnTheDevicesClock)
{
    struct Run { double wait = 0.0; std::uint64_t concealed = 0; bool corrected = true; };
    // The frames between what the peer has produced and what the device has played after each
    // block, on average from a minute in to ten minutes later, and what was concealed then.
    const auto play = [this] (std::size_t block, double ppm, double phase) {
        openForBlock (block);
        test::TwoClocks clocks (block, ppm, phase);
        Run run;
        int blocks = 0;
        std::uint64_t concealedBefore = 0;
        playAgainst (clocks, block, 660.0, [&] {
            const double off = std::abs (slot.driftFactor() - 1.0);
            run.corrected = run.corrected && (off == 0.0 || std::abs (off - 0.001) < 1e-12);
            if (clocks.seconds() < 60.0)
            {
                concealedBefore = slot.counters().concealed;
                return;
            }
            run.wait += clocks.peerFramesAt (lastStart) - double (slot.buffer().highest + 1) + slot.queuedFrames();
            ++blocks;
        });
        run.wait /= double (blocks);
        run.concealed = slot.counters().concealed - concealedBefore;
        return run;
    };
    for (const std::size_t block : { 128, 256, 512 })
    {
        double sameClock = 0.0;
        for (const double phase : { 0.1, 0.5, 0.9 })
            sameClock += play (block, 0.0, phase).wait / 3.0;
        for (const double ppm : { -60.0, -20.0, 20.0, 60.0 })
        {
            SCOPED_TRACE (testing::Message() << "block " << block << ", " << ppm << " ppm");
            const auto drifting = play (block, ppm, 0.1);
            EXPECT_LE (drifting.wait, sameClock + 0.25 * double (block) / double (kChunk));
            EXPECT_EQ (drifting.concealed, 0u);
            EXPECT_TRUE (drifting.corrected) << "played at a rate other than 1 and a tenth of a percent either side";
        }
    }
}

// A slow peer's block is gained once for each crossing of its arrivals over the blocks' starts,
// so the playout never has to play faster. Its least wait flickers about the edge of the time in
// which a gain starts, and the last late arrivals of a crossing's straddle come after a second
// without any: where either began a second gain, that block stood above the depth until a
// surplus drained it.
TEST_F (SlotPlayoutTest, ASlowPeersCrossingIsGainedOnce)
{
    for (const std::size_t block : { 128, 256, 512 })
        for (const double ppm : { -20.0, -60.0, -100.0 })
        {
            SCOPED_TRACE (testing::Message() << "block " << block << ", " << ppm << " ppm");
            openForBlock (block);
            test::TwoClocks clocks (block, ppm, 0.1);
            bool faster = false;
            playAgainst (clocks, block, 600.0, [&] {
                faster = faster || (clocks.seconds() > 60.0 && slot.driftFactor() > 1.0);
            });
            EXPECT_FALSE (faster) << "a surplus drained";
        }
}

// Where a frame's time shows only the block it came before (a receive side that stamps frames as
// it hands them over), the waits show no crossing: after a turn without one, the drifting peer is
// played at its own rate, and nothing is concealed once the drift is found, where holding the
// first gain for crossings that were never seen concealed a frame or two at every later one.
TEST_F (SlotPlayoutTest, ArrivalsTimedOnlyByTheirBlockArePlayedAtThePeersRate)
{
    timedByBlock = true;
    for (const double ppm : { -187.0, -100.0 })
    {
        SCOPED_TRACE (testing::Message() << ppm << " ppm");
        openForBlock (256);
        test::TwoClocks clocks (256, ppm);
        std::optional<std::uint64_t> concealedAtFound;
        playAgainst (clocks, 256, 600.0, [&] {
            if (! concealedAtFound && slot.peerDrift() != 0.0)
                concealedAtFound = slot.counters().concealed;
        });
        ASSERT_TRUE (concealedAtFound.has_value()) << "no drift found";
        EXPECT_EQ (slot.counters().concealed, *concealedAtFound);
        EXPECT_NEAR (slot.driftFactor(), 1.0 + ppm * 1e-6, 3e-6);
    }
}

// A drift too fast to correct at the crossings is played at the peer's rate: once found, the slot
// plays a tenth of a percent slower until its queue has gained a block's frames for the turn, a
// thousand blocks.
TEST_F (SlotPlayoutTest, AFastDriftGainsABlockAtATenthOfAPercentSlower)
{
    constexpr double kPpm = 300.0;
    openForBlock (256);
    test::TwoClocks clocks (256, kPpm);
    int gaining = 0;
    double slowest = 2.0;
    playAgainst (clocks, 256, 120.0, [&] {
        if (slot.driftFactor() < 1.0 + kPpm * 1e-6 - 0.0005)
            ++gaining;
        slowest = std::min (slowest, slot.driftFactor());
    });
    ASSERT_NE (slot.peerDrift(), 0.0) << "no drift found";
    EXPECT_NEAR (slot.driftFactor(), 1.0 + kPpm * 1e-6, 3e-6);
    EXPECT_NEAR (gaining, 1000, 1);
    EXPECT_NEAR (slowest, 1.0 + kPpm * 1e-6 - 0.001, 3e-6);
}

TEST_F (SlotPlayoutTest, LatenessGrowsTheDepthByMode)
{
    // Calm begins 4000 frames after the last reaction; then the depth falls a frame every 200.
    // An adaptive depth that no take needs falls sooner, a frame every 800 (to the floor of 2
    // here, as the stream is steady).
    const struct { BufferMode mode; int grown; int afterReaction; int calmed; } cases[] = {
        { BufferMode::fixed, 4, 4, 4 },
        { BufferMode::adaptive, 5, 2, 2 },
        { BufferMode::growOnly, 5, 5, 5 },
    };
    for (const auto& c : cases)
    {
        open (4, c.mode);
        sent = 0;
        stream (100, { 50 });
        offer (50); // first reaction: arms
        stream (300, { 350 });
        offer (350); // second, within 800 frames: grows
        EXPECT_EQ (slot.depth(), c.grown) << int (c.mode);
        stream (3900);
        EXPECT_EQ (slot.depth(), c.afterReaction) << "not within 4000 frames of a reaction unless unneeded";
        stream (400);
        EXPECT_EQ (slot.depth(), c.calmed) << int (c.mode);
        EXPECT_EQ (slot.counters().late, 2u);
    }
}

TEST_F (SlotPlayoutTest, CalmAfterLatenessBringsTheDepthBackToTheBlockFloor)
{
    open (2, BufferMode::adaptive);
    stream (100, { 50 });
    offer (50);
    stream (300, { 350 });
    offer (350);
    ASSERT_EQ (slot.depth(), 3);
    stream (4100); // calm: back to 2, remembering 3
    ASSERT_EQ (slot.depth(), 2);
    const auto late = sent + 10;
    stream (20, { late });
    offer (late);  // lateness at the lower depth returns to 3 and learns it as the floor
    ASSERT_EQ (slot.depth(), 3);
    ASSERT_EQ (slot.effectiveFloor(), 3);
    stream (4100); // a calm as long again forgets it
    EXPECT_EQ (slot.effectiveFloor(), 2);
    EXPECT_EQ (slot.depth(), 2);
    EXPECT_EQ (slot.buffer().target, 2);
    stream (4100);
    EXPECT_EQ (slot.depth(), 2) << "never below the block floor";
}

// A depth raised by lateness comes back down once two seconds of takes each found a frame more
// than they needed; while lateness goes on it stays.
TEST_F (SlotPlayoutTest, RaisedDepthThatNoTakeNeedsFallsWithinSeconds)
{
    const struct { int lateEvery; bool fallen; } cases[] = { { 0, true }, { 300, false } };
    for (const auto& c : cases)
    {
        open (2, BufferMode::adaptive);
        sent = 0;
        stream (100, { 50 });
        offer (50);
        stream (300, { 350 });
        offer (350);
        ASSERT_EQ (slot.depth(), 3);
        for (int played = 0; played < 1200; played += 30)
        {
            const auto late = sent + 10;
            const bool lateNow = c.lateEvery > 0 && played % c.lateEvery == 0;
            stream (30, lateNow ? std::vector<std::uint64_t> { late } : std::vector<std::uint64_t> {});
            if (lateNow)
                offer (late);
        }
        EXPECT_EQ (slot.depth() == 2, c.fallen) << c.lateEvery << " depth " << slot.depth();
        EXPECT_EQ (slot.counters().reductions > 0, c.fallen);
    }
}

// Each reduction remembers the depth it left, so lateness after several steps down goes back up
// one step, to a depth that was enough a moment ago, not to the highest of the cluster.
TEST_F (SlotPlayoutTest, LatenessAfterReductionsReturnsOneStep)
{
    open (2, BufferMode::adaptive);
    sent = 0;
    for (int reaction = 0; reaction < 4; ++reaction)
    {
        const auto late = sent + 250;
        stream (300, { late });
        offer (late); // the first arms, each later one within 800 frames grows
    }
    ASSERT_EQ (slot.depth(), 5);
    stream (5000);
    ASSERT_EQ (slot.depth(), 2);
    const auto late = sent + 10;
    stream (20, { late });
    offer (late);
    EXPECT_EQ (slot.depth(), 3);
    EXPECT_EQ (slot.effectiveFloor(), 3);
}

// A frame whose place was concealed in a block that began late was missed while this side was
// held up: it is counted late but neither arms the slot nor deepens it.
TEST_F (SlotPlayoutTest, LatenessMissedInALateBlockDoesNotDeepenThePlayout)
{
    const struct { bool firstLocal, secondLocal; int depth; std::uint32_t increases; } cases[] = {
        { false, false, 5, 1 },
        { false, true, 4, 0 }, // armed by the first; the second is this side's
        { true, false, 4, 0 }, // the first is this side's, so the second only arms
    };
    for (const auto& c : cases)
    {
        open (4, BufferMode::growOnly);
        sent = 0;
        lateBlocks = c.firstLocal;
        stream (100, { 50 });
        lateBlocks = false;
        offer (50);
        lateBlocks = c.secondLocal;
        stream (300, { 350 });
        lateBlocks = false;
        offer (350);
        EXPECT_EQ (slot.depth(), c.depth) << c.firstLocal << c.secondLocal;
        EXPECT_EQ (slot.counters().increases, c.increases) << c.firstLocal << c.secondLocal;
        EXPECT_EQ (slot.counters().late, 2u);
    }
}

TEST_F (SlotPlayoutTest, LateReactionLongAfterThePreviousOneOnlyRearms)
{
    open (4, BufferMode::growOnly);
    stream (100, { 50 });
    offer (50);
    stream (900, { 950 });
    offer (950);
    EXPECT_EQ (slot.depth(), 4);
    EXPECT_EQ (slot.counters().increases, 0u);
}

TEST_F (SlotPlayoutTest, BlockFloorMovesAdaptiveDepths)
{
    const struct { BufferMode mode; int raised; int lowered; } cases[] = {
        { BufferMode::fixed, 2, 2 },
        { BufferMode::adaptive, 5, 3 },
        { BufferMode::growOnly, 5, 5 },
    };
    for (const auto& c : cases)
    {
        ASSERT_FALSE (slot.setUp (setup, 2, record).has_value());
        open (2, c.mode);
        slot.raiseFloor (5);
        EXPECT_EQ (slot.blockFloor(), 5);
        EXPECT_EQ (slot.depth(), c.raised) << int (c.mode);
        EXPECT_EQ (slot.buffer().target, c.raised);
        slot.lowerFloor (3);
        EXPECT_EQ (slot.effectiveFloor(), 3);
        EXPECT_EQ (slot.depth(), c.lowered) << int (c.mode);
    }
}

TEST_F (SlotPlayoutTest, ClosedSlotFadesForTenMillisecondsThenFrees)
{
    open (4, BufferMode::fixed);
    stream (100);
    slot.close (2); // another generation: ignored
    EXPECT_EQ (slot.status(), SlotPlayout::Status::active);
    slot.close (1);
    EXPECT_EQ (slot.status(), SlotPlayout::Status::closing);
    play (3); // 360 of 480 fade samples
    EXPECT_EQ (slot.status(), SlotPlayout::Status::closing);
    EXPECT_GT (std::fabs (mix[0]), 0.0f);
    play();
    EXPECT_EQ (slot.status(), SlotPlayout::Status::free);
    EXPECT_FLOAT_EQ (mix[2 * kChunk - 2], 0.0f);
    EXPECT_EQ (read (record.framesDecoded), slot.counters().decoded);
    EXPECT_EQ (relaxedLoad (record.levelLeft), 0.0f);
}

// A peer that stalls twenty times for 30 ms leaves the playout, once the depth it raised is back,
// at most a part of a frame above where the start stood, also when the phase of the arrivals let
// the start stand below the depth; it never goes below the start but to the quarter of a frame a
// trim keeps above the depth, and conceals nothing more.
TEST_F (SlotPlayoutTest, AfterStallsThePlayoutIsBackWhereItsStartStood)
{
    for (const std::size_t block : { 64, 128, 256 })
        for (std::size_t phase = 0; phase < block; phase += block / 4)
        {
            SCOPED_TRACE (testing::Message() << "block " << block << " phase " << phase);
            openForBlock (block);
            DeviceClockFeed feed (slot, record, block, phase);
            const double start = (feed.run (1.0), feed.run (5.0));
            for (int i = 0; i < 20; ++i)
            {
                feed.stall (1440);
                feed.run (0.1);
            }
            feed.run (10.0);
            const auto concealed = slot.counters().concealed;
            const double after = feed.run (5.0);
            EXPECT_LT (after, start + 0.6);
            EXPECT_GE (after, std::min (start, slot.buffer().target + 0.25) - 1e-9);
            EXPECT_EQ (slot.counters().concealed, concealed);
        }
}

} // namespace
} // namespace corvel
