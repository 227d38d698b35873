#include <gtest/gtest.h>

#include <thread>

#include "rt/buffer/RingRecords.h"
#include "rt/buffer/SpscRing.h"

namespace corvel {
namespace {

TEST (SpscRing, HoldsExactlyItsCapacityInOrder)
{
    auto [producer, consumer] = makeRing<int> (4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (producer.push (i));
    EXPECT_FALSE (producer.hasRoom());
    EXPECT_FALSE (producer.push (99));
    EXPECT_EQ (producer.claim(), nullptr);

    int v = -1;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE (consumer.pop (v));
        EXPECT_EQ (v, i);
    }
    EXPECT_FALSE (consumer.pop (v));
    EXPECT_EQ (consumer.front(), nullptr);
}

TEST (SpscRing, ClaimFillsInPlaceAndWrapsAround)
{
    auto [producer, consumer] = makeRing<SlotCommand> (kSendCommandRingEntries);
    for (std::uint32_t round = 0; round < 3 * kSendCommandRingEntries; ++round)
    {
        auto* entry = producer.claim();
        ASSERT_NE (entry, nullptr);
        entry->generation = round;
        producer.publish();
        const auto* seen = consumer.front();
        ASSERT_NE (seen, nullptr);
        EXPECT_EQ (seen->generation, round);
        consumer.release();
    }
}

TEST (SpscRing, EitherEndMayOutliveTheOther)
{
    auto ends = makeRing<ReceivedFrame> (kReceiveRingEntries);
    auto consumer = std::move (ends.consumer);
    ends = {};
    EXPECT_EQ (consumer.size(), 0u);
}

TEST (SpscRing, PassesEveryRecordBetweenTwoThreads)
{
    auto [producer, consumer] = makeRing<std::uint64_t> (64);
    constexpr std::uint64_t total = 200000;
    std::thread writer ([&producer] {
        for (std::uint64_t i = 0; i < total;)
            if (producer.push (i))
                ++i;
    });
    std::uint64_t expected = 0, v = 0;
    while (expected < total)
        if (consumer.pop (v))
            ASSERT_EQ (v, expected++);
    writer.join();
}

} // namespace
} // namespace corvel
