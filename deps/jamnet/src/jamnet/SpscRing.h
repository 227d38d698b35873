#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace jamnet
{

/** A fixed-capacity queue between exactly one pushing and one popping thread; neither call
    locks, blocks or allocates. push() refuses a record when the ring is full. */
template <typename Record, uint32_t capacity>
class SpscRing
{
    static_assert (capacity > 0 && (capacity & (capacity - 1)) == 0, "capacity must be a power of two");
    static_assert (std::is_trivially_copyable_v<Record>);

public:
    /** Producer thread only. */
    bool push (const Record& record) noexcept
    {
        const auto write = writeIndex.load (std::memory_order_relaxed);

        if (write - readIndex.load (std::memory_order_acquire) == capacity)
            return false;

        records[write % capacity] = record;
        writeIndex.store (write + 1, std::memory_order_release);
        return true;
    }

    /** Consumer thread only. */
    bool pop (Record& record) noexcept
    {
        const auto read = readIndex.load (std::memory_order_relaxed);

        if (read == writeIndex.load (std::memory_order_acquire))
            return false;

        record = records[read % capacity];
        readIndex.store (read + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<Record, capacity> records {};
    std::atomic<uint32_t> writeIndex { 0 }, readIndex { 0 };
};

} // namespace jamnet
