/*
 * Drives the queue with a hand-moved clock and collects the batches it sends, so flush times and
 * batch limits are checked exactly and without waiting.
 */
#include "core/app/ActionEventQueue.h"

#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

using ravu::core::ActionEventQueue;

namespace
{

struct QueueRig
{
    ravu::test::ManualScheduler clock;
    std::vector<juce::Array<juce::var>> batches;
    // Declared last because it uses the clock and its callback fills batches.
    ActionEventQueue queue { clock, [this] (const juce::Array<juce::var>& b) { batches.push_back (b); } };
};

} // namespace

TEST (ActionEventQueue, OverflowDropsOldestAndFlushSendsBatchesOfFifty)
{
    QueueRig t;
    // One event more than the queue keeps: e0 is dropped and e1 to e200 leave as 200 / 50 = 4
    // batches.
    for (int i = 0; i < 201; ++i)
    {
        t.queue.record ("e" + juce::String (i), "r1", {});
        t.clock.advance (10); // all within the 3 s window of the first event
    }

    ASSERT_TRUE (t.batches.empty());
    // The loop moved the clock 201 x 10 = 2010 ms, so 990 ms more completes the 3000 ms.
    t.clock.advance (3000 - 2010);
    ASSERT_EQ (t.batches.size(), 4u);
    for (const auto& batch : t.batches)
        EXPECT_EQ (batch.size(), 50);
    EXPECT_EQ (t.batches.front()[0]["type"].toString(), "e1");
    EXPECT_EQ (t.batches.back()[49]["type"].toString(), "e200");
    EXPECT_EQ (t.queue.pendingCount(), 0u);
}

TEST (ActionEventQueue, EventKeys)
{
    QueueRig t;
    auto props = juce::var (new juce::DynamicObject());
    props.getDynamicObject()->setProperty ("peer", "p1");
    t.queue.record ("a", "", props);
    t.queue.record ("b", "r1", juce::var ("not an object"));
    const auto batch = t.queue.takeBatch();

    ASSERT_EQ (batch.size(), 2);
    EXPECT_FALSE (batch[0].hasProperty ("room_id"));
    EXPECT_EQ (batch[0]["props"]["peer"].toString(), "p1");
    EXPECT_EQ (batch[1]["room_id"].toString(), "r1");
    EXPECT_FALSE (batch[1].hasProperty ("props"));
    const auto at = batch[0]["at"].toString();
    // Date and time to the second take 19 characters, so a dot at index 19 means milliseconds are
    // written.
    EXPECT_EQ (at.substring (19, 20), ".") << at;
    EXPECT_EQ (juce::Time::fromISO8601 (at).toMilliseconds(), t.clock.now()) << at;
    const auto keys = batch[1].getDynamicObject()->getProperties();
    // Properties keep their insertion order, so this also fixes the key order.
    EXPECT_EQ (keys.getName (0).toString() + keys.getName (1).toString() + keys.getName (2).toString(), "typeatroom_id");
}

TEST (ActionEventQueue, LaterEventsDoNotMoveTheFlushAndDeletionCancelsIt)
{
    QueueRig t;
    t.queue.record ("a", "", {});
    t.clock.advance (2000);
    t.queue.record ("b", "", {});
    // Now 3000 ms after "a" but only 1000 ms after "b"; both go out together.
    t.clock.advance (1000);
    ASSERT_EQ (t.batches.size(), 1u);
    EXPECT_EQ (t.batches[0].size(), 2);

    // Outlives the queue below, so a flush that was not cancelled would show up here.
    std::vector<juce::Array<juce::var>> sent;
    {
        ActionEventQueue doomed (t.clock, [&] (const juce::Array<juce::var>& b) { sent.push_back (b); });
        doomed.record ("c", "", {});
    }
    t.clock.advance (5000);
    EXPECT_TRUE (sent.empty());
}
