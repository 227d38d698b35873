#pragma once

#include <cstdint>

namespace ravu::test
{

/** Counts the global operator new calls of the thread that made it, while it lives, so other
    threads (readers, timers) do not disturb the count. A program that uses it links
    AllocationCounter.cpp, which replaces the global allocation functions. */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    /** Allocations of the constructing thread since construction. */
    uint64_t count() const noexcept;

private:
    uint64_t start = 0;
};

} // namespace ravu::test
