/*
 * Pins down the order in which ManualScheduler runs its tasks.
 */
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <vector>

using ravu::test::ManualScheduler;

TEST (ManualScheduler, RunsDueTasksInTimeThenIdOrderAndNeverInline)
{
    ManualScheduler s;
    std::vector<int> order;
    const int a = s.schedule (20, [&] { order.push_back (1); });
    const int b = s.schedule (10, [&] { order.push_back (2); });
    // A negative delay is accepted and runs first.
    const int c = s.schedule (-5, [&] { order.push_back (3); });
    s.schedule (10, [&] { order.push_back (4); });
    EXPECT_EQ (a, 1);
    EXPECT_EQ (b, 2);
    EXPECT_EQ (c, 3);
    EXPECT_TRUE (order.empty());

    s.cancel (a);
    // Neither 0 nor 99 was handed out as an id, so nothing happens.
    s.cancel (0);
    s.cancel (99);
    s.advance (30);
    // Tasks 2 and 4 share a due time; the lower id goes first.
    EXPECT_EQ (order, (std::vector<int> { 3, 2, 4 }));
    EXPECT_EQ (s.pending(), 0u);
}
