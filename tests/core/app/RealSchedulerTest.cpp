/*
 * Drives RealScheduler by hand: a tick moves a fake monotonic clock and calls the timer callback,
 * and tasks note their runs in a list whose order is then checked. Due times follow the monotonic
 * clock while now() reports the wall clock, so moving the wall clock must not change when a task
 * runs. The last two tests build schedulers of their own, one destroyed with work pending and one
 * on the default clocks.
 */
#include "core/app/RealScheduler.h"

#include <gtest/gtest.h>

#include <vector>

using ravu::core::RealScheduler;

namespace
{

/** A scheduler on two hand-moved clocks; the test calls the timer callback itself. */
struct RealSchedulerTest : ::testing::Test
{
    // Comes first so that JUCE's message manager exists before the scheduler's timer and outlives
    // it.
    juce::ScopedJuceInitialiser_GUI juce;
    int64_t wall = 1'800'000'000'000;
    int64_t mono = 50'000;
    RealScheduler scheduler { { [this] { return wall; }, [this] { return mono; } } };
    std::vector<int> ran;

    void tick (int64_t monoStepMs)
    {
        mono += monoStepMs;
        scheduler.timerCallback();
    }
};

constexpr int64_t hourMs = 3'600'000;

} // namespace

TEST_F (RealSchedulerTest, WallClockJumpsNeitherStallNorRushTasks)
{
    scheduler.schedule (100, [this] { ran.push_back (1); });
    scheduler.schedule (5000, [this] { ran.push_back (2); });

    wall -= hourMs; // set back an hour
    tick (99);
    EXPECT_TRUE (ran.empty());
    EXPECT_EQ (scheduler.now(), 1'800'000'000'000 - hourMs);

    tick (1);
    EXPECT_EQ (ran, (std::vector<int> { 1 }));

    // The wall clock is now an hour ahead of its start, far past the second task's 5000 ms, yet
    // that task must wait until mono reaches 55,000.
    wall += 2 * hourMs; // and forward two
    tick (100);
    EXPECT_EQ (ran, (std::vector<int> { 1 }));

    // 99 + 1 + 100 + 4800 = 5000, so the task runs exactly on its due time.
    tick (4800);
    EXPECT_EQ (ran, (std::vector<int> { 1, 2 }));
    EXPECT_FALSE (scheduler.isTimerRunning());
}

TEST_F (RealSchedulerTest, OrderIdsCancelAndNestedTasks)
{
    const int a = scheduler.schedule (10, [this] { ran.push_back (1); });
    const int b = scheduler.schedule (10, [this] { ran.push_back (2); });
    // Scheduled last but due first: tasks run by due time, and those due together in the order
    // they were scheduled.
    const int c = scheduler.schedule (-50, [this]
    {
        ran.push_back (3);
        scheduler.schedule (0, [this] { ran.push_back (4); });   // due now: same pass
        scheduler.schedule (500, [this] { ran.push_back (5); }); // later
    });
    EXPECT_EQ ((std::vector<int> { a, b, c }), (std::vector<int> { 1, 2, 3 }));
    EXPECT_TRUE (ran.empty()); // never inside schedule

    // Ids start at 1 and only three were given out, so neither 0 nor 99 names a task.
    scheduler.cancel (0);
    scheduler.cancel (99);
    tick (0);
    EXPECT_EQ (ran, (std::vector<int> { 3, 4 }));
    scheduler.cancel (c); // already ran

    tick (10);
    EXPECT_EQ (ran, (std::vector<int> { 3, 4, 1, 2 }));
    EXPECT_EQ (scheduler.pendingTasks(), 1u);
}

TEST_F (RealSchedulerTest, TimerSleepsAtMostASecondAndAtLeastOneMs)
{
    scheduler.schedule (5000, [] {});
    EXPECT_EQ (scheduler.getTimerInterval(), 1000);

    tick (4700);
    EXPECT_EQ (scheduler.getTimerInterval(), 300);

    tick (1000); // late: the task runs, nothing is left
    EXPECT_FALSE (scheduler.isTimerRunning());

    scheduler.schedule (-1, [] {});
    EXPECT_EQ (scheduler.getTimerInterval(), 1);
}

TEST_F (RealSchedulerTest, DestructionDropsPendingTasksUnrun)
{
    auto token = std::make_shared<int> (0);
    {
        RealScheduler s { { [this] { return wall; }, [this] { return mono; } } };
        s.schedule (10, [token] { ++*token; });
        // One reference is held here and one by the pending task, so a count of 1 below shows the
        // task was destroyed, not leaked.
        EXPECT_EQ (token.use_count(), 2);
    }
    EXPECT_EQ (token.use_count(), 1);
    EXPECT_EQ (*token, 0);
}

TEST_F (RealSchedulerTest, SystemClocksServeByDefault)
{
    RealScheduler s;
    EXPECT_NEAR (static_cast<double> (s.now()), static_cast<double> (juce::Time::currentTimeMillis()), 1000.0);
}
