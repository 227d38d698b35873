/*
 * Replaces the global allocation operators so that each new passes through one counting function
 * on top of malloc or aligned_alloc, and each delete ends in free. A thread's tally moves only
 * while it has a live AllocationCounter, which reports the growth since its own start. Both
 * counters are thread-local, so a counter must be built, read and destroyed on one thread.
 */
#include "support/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
    // A depth, not a flag: when a nested counter ends, the outer one keeps counting.
    thread_local int armed = 0;
    thread_local uint64_t allocations = 0;

    void* counted (std::size_t size, std::size_t alignment = 0) noexcept
    {
        // Counted before the memory is obtained, so failed requests count too.
        if (armed > 0)
            ++allocations;

        // malloc (0) may return null, which countedOrThrow would take for failure.
        if (size == 0)
            size = 1;

        // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 128.
        return alignment > alignof (std::max_align_t) ? std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment)
                                                      : std::malloc (size);
    }

    void* countedOrThrow (std::size_t size, std::size_t alignment = 0)
    {
        if (void* p = counted (size, alignment))
            return p;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return countedOrThrow (size); }
void* operator new[] (std::size_t size) { return countedOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return counted (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return counted (size); }
void* operator new (std::size_t size, std::align_val_t a) { return countedOrThrow (size, std::size_t (a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return countedOrThrow (size, std::size_t (a)); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace ravu::test
{

AllocationCounter::AllocationCounter() : start (allocations)
{
    ++armed;
}

AllocationCounter::~AllocationCounter()
{
    --armed;
}

uint64_t AllocationCounter::count() const noexcept
{
    return allocations - start;
}

} // namespace ravu::test
