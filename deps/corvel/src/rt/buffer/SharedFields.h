#pragma once
// The field types and accessors of the blocks that the handles share besides the rings (the mix
// block and the network block): counters that grow by relaxed additions and values stored and
// loaded whole. Every field stands alone; no ordering between fields is promised. Any thread.
#include <atomic>
#include <cstdint>

namespace corvel {

using Counter = std::atomic<std::uint64_t>;

// The real-time threads meet in these fields: none of them may hide a lock.
static_assert (Counter::is_always_lock_free && std::atomic<std::uint32_t>::is_always_lock_free);
static_assert (std::atomic<std::int32_t>::is_always_lock_free && std::atomic<float>::is_always_lock_free
               && std::atomic<std::uint8_t>::is_always_lock_free);

inline void bump (Counter& c, std::uint64_t n = 1) { c.fetch_add (n, std::memory_order_relaxed); }
inline std::uint64_t read (const Counter& c) { return c.load (std::memory_order_relaxed); }

template <typename T>
inline T relaxedLoad (const std::atomic<T>& a) { return a.load (std::memory_order_relaxed); }
template <typename T, typename V>
inline void relaxedStore (std::atomic<T>& a, V v) { a.store (static_cast<T> (v), std::memory_order_relaxed); }

} // namespace corvel
