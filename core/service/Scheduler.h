#pragma once

#include <cstdint>
#include <functional>

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** Deferred work on the message thread. A task always runs later, never inside the call
    that scheduled it. Ids count 1, 2, 3 ... in scheduling order; 0 is never an id.
    Called on the message thread only. */
class Scheduler
{
public:
    virtual ~Scheduler() = default;

    /** Wall-clock milliseconds since 1970-01-01 UTC. */
    virtual int64_t now() = 0;

    /** Milliseconds on a clock that setting the wall clock does not move, for measuring how
        long something took; its start is arbitrary. A clock that is never set may give now(). */
    virtual int64_t steadyNow() { return now(); }

    /** Runs the task once when now() + delayMs has passed (a negative delay counts as 0);
        tasks due at the same time run in id order. */
    virtual int schedule (int delayMs, std::function<void()> task) = 0;

    /** Removes a pending task; 0, finished and unknown ids are ignored. */
    virtual void cancel (int taskId) = 0;
};

/** Runs a function later on the message thread; the transports' way back from their threads, so it
    may be called from any thread. */
using PostFunction = std::function<void (std::function<void()>)>;

/** Serialises the token refresh between processes that share one stored login.
    Never blocks. Called on the message thread. */
class RefreshCoordinator
{
public:
    virtual ~RefreshCoordinator() = default;

    /** True at once when this object holds the lock, else one attempt to take it without waiting. */
    virtual bool tryAcquire() = 0;

    /** Releases the lock when this object holds it. */
    virtual void release() = 0;

    /** Hands done the refresh token the token store holds now (another process may have stored
        a newer one), later on the message thread or within the call. */
    virtual void storedToken (std::function<void (const juce::String&)> done) = 0;

    /** Calls fn after delayMs, only while the coordinator still exists and fn is not empty. */
    virtual void later (int delayMs, std::function<void()> fn) = 0;
};

} // namespace ravu::core
