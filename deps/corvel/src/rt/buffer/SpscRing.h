#pragma once
// Bounded lock-free single-producer single-consumer ring of whole records.
// Storage is allocated once by makeRing; push and pop never allocate, lock or block.
// Exactly one thread at a time may use the producer end and one the consumer end;
// either end may be dropped first (the ring lives while one end refers to it).
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <utility>

namespace corvel {

static_assert (std::atomic<std::size_t>::is_always_lock_free);

template <typename T>
class SpscRing
{
public:
    explicit SpscRing (std::size_t entries)
        : slots (std::make_unique<T[]> (entries)), capacity (entries), mask (entries - 1)
    {
        if (entries == 0 || (entries & mask) != 0)
            std::abort(); // capacities are powers of two by construction
    }

    std::size_t size() const { return tail.load (std::memory_order_acquire) - head.load (std::memory_order_acquire); }
    std::size_t entries() const { return capacity; }

    // Producer side.
    bool hasRoom() const { return tail.load (std::memory_order_relaxed) - head.load (std::memory_order_acquire) < capacity; }

    // The entry the next publish() makes visible, or null when the ring is full.
    T* claim()
    {
        return hasRoom() ? &slots[tail.load (std::memory_order_relaxed) & mask] : nullptr;
    }

    void publish() { tail.store (tail.load (std::memory_order_relaxed) + 1, std::memory_order_release); }

    bool push (const T& record)
    {
        T* entry = claim();
        if (entry == nullptr)
            return false;
        *entry = record;
        publish();
        return true;
    }

    // Consumer side.
    const T* front() const
    {
        const auto h = head.load (std::memory_order_relaxed);
        return h == tail.load (std::memory_order_acquire) ? nullptr : &slots[h & mask];
    }

    void release() { head.store (head.load (std::memory_order_relaxed) + 1, std::memory_order_release); }

    bool pop (T& out)
    {
        const T* entry = front();
        if (entry == nullptr)
            return false;
        out = *entry;
        release();
        return true;
    }

private:
    std::unique_ptr<T[]> slots;
    const std::size_t capacity;
    const std::size_t mask;
    alignas (64) std::atomic<std::size_t> head { 0 }; // advanced by the consumer
    alignas (64) std::atomic<std::size_t> tail { 0 }; // advanced by the producer
};

// The producer's end: push, or claim an entry, fill it in place and publish it.
template <typename T>
class RingProducer
{
public:
    RingProducer() = default;
    explicit RingProducer (std::shared_ptr<SpscRing<T>> r) : ring (std::move (r)) {}

    bool hasRoom() const { return ring->hasRoom(); }
    T* claim() { return ring->claim(); }
    void publish() { ring->publish(); }
    bool push (const T& record) { return ring->push (record); }
    explicit operator bool() const { return ring != nullptr; }

private:
    std::shared_ptr<SpscRing<T>> ring;
};

// The consumer's end: pop a copy, or read front() in place and release() it.
template <typename T>
class RingConsumer
{
public:
    RingConsumer() = default;
    explicit RingConsumer (std::shared_ptr<SpscRing<T>> r) : ring (std::move (r)) {}

    const T* front() const { return ring->front(); }
    void release() { ring->release(); }
    bool pop (T& out) { return ring->pop (out); }
    std::size_t size() const { return ring->size(); }
    explicit operator bool() const { return ring != nullptr; }

private:
    std::shared_ptr<SpscRing<T>> ring;
};

template <typename T>
struct RingEnds
{
    RingProducer<T> producer;
    RingConsumer<T> consumer;
};

// Allocates a ring of `entries` records (a power of two) and returns its two ends.
template <typename T>
RingEnds<T> makeRing (std::size_t entries)
{
    auto ring = std::make_shared<SpscRing<T>> (entries);
    return { RingProducer<T> (ring), RingConsumer<T> (ring) };
}

} // namespace corvel
