#pragma once

#include "core/service/Scheduler.h"

#include <map>
#include <utility>

namespace ravu::test
{

/** A scheduler whose clock moves only when a test advances it. Due tasks run in (due time, id)
    order; a task scheduled while advancing runs in the same advance when it falls due. */
class ManualScheduler : public core::Scheduler
{
public:
    int64_t now() override { return clock; }

    int schedule (int delayMs, std::function<void()> task) override
    {
        const int id = ++lastId;
        tasks.emplace (std::make_pair (clock + std::max (0, delayMs), id), std::move (task));
        return id;
    }

    void cancel (int taskId) override
    {
        for (auto it = tasks.begin(); it != tasks.end(); ++it)
            if (it->first.second == taskId)
            {
                tasks.erase (it);
                return;
            }
    }

    /** Moves the clock forward by ms, running every task that falls due on the way. */
    void advance (int64_t ms)
    {
        const auto target = clock + ms;
        while (! tasks.empty() && tasks.begin()->first.first <= target)
        {
            auto node = tasks.extract (tasks.begin());
            clock = std::max (clock, node.key().first);
            node.mapped()();
        }
        clock = target;
    }

    /** Runs what is due now (delay-0 tasks). */
    void runDue() { advance (0); }

    size_t pending() const { return tasks.size(); }
    void setNow (int64_t t) { clock = t; }

private:
    int64_t clock = 1'700'000'000'000;
    int lastId = 0;
    std::map<std::pair<int64_t, int>, std::function<void()>> tasks;
};

} // namespace ravu::test
