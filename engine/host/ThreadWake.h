#pragma once

#include <atomic>
#include <cstdint>

namespace ravu::engine
{

/** An auto-reset event like WakeEvent for a thread that waits on nothing else: set() costs a
    system call only while that thread sleeps in wait(), and a wait is one call where a
    descriptor's takes two. set() may be called from any thread, the audio thread included: it
    takes no lock, allocates nothing and never blocks. One thread at a time waits. */
class ThreadWake
{
public:
    /** Signals the event: the waiting thread returns, or the next wait() returns at once. */
    void set() noexcept;

    /** Waits at most timeoutMs (-1: until signalled); true only when the event was signalled,
        which resets it. */
    bool wait (int timeoutMs) noexcept;

private:
    enum : uint32_t { clear, signalled, sleeping };
    std::atomic<uint32_t> word { clear };
};

} // namespace ravu::engine
