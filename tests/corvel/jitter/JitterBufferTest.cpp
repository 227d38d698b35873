/*
 * Checks how the jitter buffer answers each inserted frame and moves its play position. The
 * fixture starts every test with one frame at sequence 1000 and a depth of 4; tests then set the
 * buffer's public fields directly to reach playing or concealed states without running a playout.
 */
#include "jitter/JitterBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvel {
namespace {

using Insert = JitterBuffer::Insert;

// A buffer that has started at sequence 1000 with depth 4.
class JitterBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buffer.clear (4);
        ASSERT_EQ (put (1000), Insert::stored);
    }

    // The payload holds 480 bytes, so the case with length 481 relies on insert refusing the
    // length before it reads the data.
    Insert put (std::uint64_t sequence, std::size_t length = 240)
    {
        return buffer.insert (sequence, false, 1, payload.data(), length);
    }

    JitterBuffer buffer;
    std::vector<std::uint8_t> payload = std::vector<std::uint8_t> (480, 7);
};

TEST_F (JitterBufferTest, FirstFrameStartsThePlayPosition)
{
    EXPECT_TRUE (buffer.started);
    EXPECT_EQ (buffer.next, 1000u);
    EXPECT_EQ (buffer.highest, 1000u);
    EXPECT_EQ (buffer.entryFor (1000).sequence, 1000u);
    EXPECT_DOUBLE_EQ (buffer.waitingFrames(), 1.0);
}

TEST_F (JitterBufferTest, InsertAnswers)
{
    // The cases run in order on one buffer whose play position stays at 1000. Storing 1127 raises
    // the highest sequence, and the later 1003 fills a gap without lowering it.
    const struct { std::uint64_t sequence; std::size_t length; Insert answer; } cases[] = {
        { 1001, 0, Insert::invalidLength },
        { 1001, 481, Insert::invalidLength },
        { 1000, 240, Insert::lateOrDuplicate },   // the entry already holds it
        { 1127, 480, Insert::stored },            // 127 ahead
        { 1128, 240, Insert::tooFarAhead },       // 128 ahead
        { 1003, 1, Insert::stored },
    };
    for (const auto& c : cases)
        EXPECT_EQ (put (c.sequence, c.length), c.answer) << c.sequence << " / " << c.length;
    EXPECT_EQ (buffer.highest, 1127u);
}

TEST_F (JitterBufferTest, EarlierFrameMovesTheStartBackUntilPlaying)
{
    EXPECT_EQ (put (998), Insert::stored); // two behind, depth 4, not playing
    EXPECT_EQ (buffer.next, 998u);
    // The distance counts from the moved start: 998 - 994 = 4 reaches the depth, while 1000 - 998
    // = 2 did not.
    EXPECT_EQ (put (994), Insert::lateOrDuplicate); // four behind: too old even before playing
    buffer.playing = true;
    EXPECT_EQ (put (997), Insert::lateOrDuplicate);
    EXPECT_EQ (buffer.next, 998u);
}

TEST_F (JitterBufferTest, ConcealedPlaceAnswersLateOnce)
{
    buffer.playing = true;
    buffer.next = 1005;
    // The mark is the concealed sequence plus one, 1004 for 1003. The first late arrival uses it
    // up, so the second gets the ordinary late answer, as does 1004, which was never marked.
    buffer.entryFor (1003).concealedMark = 1004;
    EXPECT_EQ (put (1003), Insert::lateConcealed);
    EXPECT_EQ (put (1003), Insert::lateOrDuplicate);
    EXPECT_EQ (put (1004), Insert::lateOrDuplicate);
}

TEST_F (JitterBufferTest, ClearEmptiesEverything)
{
    put (1001);
    buffer.playing = true;
    buffer.toInsert = 3;
    buffer.toDrop = 2.0;
    buffer.clear (1);
    EXPECT_FALSE (buffer.started);
    EXPECT_FALSE (buffer.playing);
    EXPECT_EQ (buffer.target, 2); // never below two frames
    EXPECT_EQ (buffer.toInsert, 0);
    EXPECT_EQ (buffer.toDrop, 0.0);
    EXPECT_FALSE (buffer.entryFor (1001).present);
    EXPECT_EQ (put (5), Insert::stored); // starts again anywhere
    EXPECT_EQ (buffer.next, 5u);
}

} // namespace
} // namespace corvel
