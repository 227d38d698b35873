#pragma once

#include "core/service/Scheduler.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace ravu::test
{

/** Stands in for the message thread of code that posts from its own threads: the post function
    queues from any thread, and the test thread runs the queue. What is posted after the queue is
    gone is dropped. */
class PostQueue
{
public:
    core::PostFunction function() const
    {
        return [s = state] (std::function<void()> fn)
        {
            const std::lock_guard lock (s->mutex);
            s->queue.push_back (std::move (fn));
            s->changed.notify_all();
        };
    }

    /** Runs posted functions on the calling thread until done() holds or timeoutMs have passed;
        returns done(). */
    bool runUntil (const std::function<bool()>& done, int timeoutMs = 15000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! done())
        {
            std::unique_lock lock (state->mutex);
            if (! state->changed.wait_until (lock, end, [this] { return ! state->queue.empty(); }))
                return done();

            auto fn = std::move (state->queue.front());
            state->queue.pop_front();
            lock.unlock();
            fn();
        }
        return true;
    }

    /** Waits, running nothing, until at least count functions are queued; false on time-out. */
    bool waitForQueued (size_t count, int timeoutMs = 15000)
    {
        std::unique_lock lock (state->mutex);
        return state->changed.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                                        [&] { return state->queue.size() >= count; });
    }

    /** Runs what is queued now, and what those functions post in turn. */
    void runQueued()
    {
        runUntil ([this] { const std::lock_guard lock (state->mutex); return state->queue.empty(); }, 0);
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::function<void()>> queue;
    };

    std::shared_ptr<State> state = std::make_shared<State>();
};

} // namespace ravu::test
