#pragma once

#include "core/service/Scheduler.h"

#include <juce_events/juce_events.h>

#include <map>
#include <utility>

namespace ravu::core
{

/** The core's scheduler: one framework timer on the message thread runs an ordered set of
    tasks. Due times are kept on a monotonic clock, so setting the wall clock neither stalls nor
    rushes a task; now() stays wall-clock time for timestamps. The timer never sleeps longer
    than a second. Message thread only; destruction drops pending tasks without running them. */
class RealScheduler : public Scheduler, public juce::Timer
{
public:
    /** Millisecond clocks: wall (since 1970, for now()) and monotonic (for due times and steadyNow()). */
    struct Clocks
    {
        std::function<int64_t()> wall;
        std::function<int64_t()> monotonic;
    };

    RealScheduler();
    /** Tests inject the clocks; an empty one stands for the system's. */
    explicit RealScheduler (Clocks clocks);
    ~RealScheduler() override;

    int64_t now() override;
    int64_t steadyNow() override;
    int schedule (int delayMs, std::function<void()> task) override;
    void cancel (int taskId) override;

    /** Runs every task due by one reading of the monotonic clock, then re-arms. */
    void timerCallback() override;

    size_t pendingTasks() const { return tasks.size(); }

private:
    void rearm();

    Clocks clocks;
    std::map<std::pair<int64_t, int>, std::function<void()>> tasks; // (monotonic due, id)
    int lastId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RealScheduler)
};

} // namespace ravu::core
