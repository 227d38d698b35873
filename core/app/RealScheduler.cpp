/*
 * Tasks wait in a map ordered by due time, and one timer is armed for the earliest. Each tick runs
 * what is due and arms the timer again, as does each new task.
 */
#include "core/app/RealScheduler.h"

#include "core/base/ThreadCheck.h"

#include <chrono>

namespace ravu::core
{

namespace
{

int64_t systemMonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

int64_t systemWallMs() { return juce::Time::currentTimeMillis(); }

constexpr int longestSleepMs = 1000;

} // namespace

RealScheduler::RealScheduler() : RealScheduler (Clocks {}) {}

RealScheduler::RealScheduler (Clocks c) : clocks (std::move (c))
{
    if (! clocks.wall)
        clocks.wall = systemWallMs;
    if (! clocks.monotonic)
        clocks.monotonic = systemMonotonicMs;
}

RealScheduler::~RealScheduler()
{
    stopTimer();
}

int64_t RealScheduler::now() { return clocks.wall(); }

int64_t RealScheduler::steadyNow() { return clocks.monotonic(); }

int RealScheduler::schedule (int delayMs, std::function<void()> task)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const int id = ++lastId;
    // The id makes keys unique and lets tasks due in the same millisecond run in the order
    // scheduled.
    tasks.emplace (std::make_pair (clocks.monotonic() + std::max (0, delayMs), id), std::move (task));
    rearm();
    return id;
}

void RealScheduler::cancel (int taskId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The timer is left as it is: at worst it ticks with nothing due and re-arms.
    for (auto it = tasks.begin(); it != tasks.end(); ++it)
        if (it->first.second == taskId)
        {
            tasks.erase (it);
            return;
        }
}

void RealScheduler::timerCallback()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto t = clocks.monotonic();

    while (! tasks.empty() && tasks.begin()->first.first <= t)
    {
        // Taken out of the map before it runs, so the task may itself schedule or cancel.
        auto task = std::move (tasks.extract (tasks.begin()).mapped());
        if (task)
            task();
    }

    rearm();
}

void RealScheduler::rearm()
{
    if (tasks.empty())
    {
        stopTimer();
        return;
    }

    const auto d = tasks.begin()->first.first - clocks.monotonic();
    // A task 2500 ms away is reached in sleeps of about 1000, 1000 and 500 ms; an overdue one gets
    // 1 ms.
    startTimer (d < 1 ? 1 : static_cast<int> (std::min<int64_t> (d, longestSleepMs)));
}

} // namespace ravu::core
