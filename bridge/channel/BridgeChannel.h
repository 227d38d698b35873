#pragma once

#include "bridge/channel/BridgeLayout.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ravu::bridge
{

constexpr int64_t nsPerMs = 1000000;

/** A side whose heartbeat is this old no longer answers: the program after 1 s, the plug-in
    (whose heartbeat comes from a 4 Hz timer) after 1.5 s. */
constexpr int64_t programAliveNs = 1000 * nsPerMs;
constexpr int64_t pluginAliveNs = 1500 * nsPerMs;

/** Raises a statistic of a single writer to candidate when that is larger. Real-time safe. */
template <typename T>
void raiseTo (std::atomic<T>& value, T candidate) noexcept
{
    if (candidate > value.load())
        value.store (candidate);
}

/** The writer's first step on a ring slot: the slot stops being valid for its old sequence
    before any of its samples change, so that a reader copying it sees the change. */
inline void beginSlotWrite (BridgeSlot& slot) noexcept
{
    slot.sequence.store (0, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
}

/** Nanoseconds of the system-wide monotonic clock: every heartbeat, slot time and duration of
    the channel, comparable between the two processes. Any thread; real-time safe. */
int64_t monotonicNanos() noexcept;

/** Letters, digits, ".", "_" and "-" only, not empty: a name that is safe inside kernel object
    names. */
bool isValidChannelName (std::string_view name) noexcept;

/** The channel name: RAVU_BRIDGE_NAME when set to a valid name, otherwise "ravubrg". */
std::string channelName();

/** RAVU_BRIDGE_NAME when it is set, not empty and refused by isValidChannelName, else empty:
    the value that made channelName() fall back, for the program's log. */
std::string refusedChannelName();

/** Records one duration in ns (single writer). */
void timeHistogramAdd (TimeHistogram& histogram, int64_t ns) noexcept;

/** The upper bucket bound in µs at which p percent of the recorded times lie, the maximum
    for the last bucket, -1 for an empty histogram. */
double timeHistogramPercentile (const TimeHistogram& histogram, double percent) noexcept;

void timeHistogramReset (TimeHistogram& histogram) noexcept;

/** One side's view of the channel: the result of the last create or open, its error text,
    the mapped memory (null while not mapped) and the event. Both endpoints hold one; it is
    used from their message thread, except setEvent() and the mapped memory, which the
    real-time threads use. */
class ChannelMapping
{
public:
    ChannelMapping() = default;
    ~ChannelMapping();

    ChannelMapping (const ChannelMapping&) = delete;
    ChannelMapping& operator= (const ChannelMapping&) = delete;

    /** Program side: creates the channel or opens an existing one and initialises it. An
        incompatible object of the same name is marked abandoned, removed and made afresh. */
    bool create (const std::string& name);

    /** Plug-in side: opens the program's channel; never initialises it. */
    bool open (const std::string& name);

    /** Unmaps and closes; safe when nothing is held. */
    void close() noexcept;

    /** Event operations; each does nothing without an event. setEvent() is real-time safe. */
    void setEvent() noexcept;
    void resetEvent() noexcept;
    void waitEvent() noexcept;

    /** Removes the channel's names from the system; holders keep their mapping. */
    static void remove (const std::string& name);

    /** The kernel object name of the channel's ".shm" memory or ".in" event. */
    static std::string objectName (const std::string& channel, const char* suffix);

    int result = channelOk;
    std::string error;
    BridgeMemory* memory = nullptr;

private:
    size_t mappedSize = 0;
    void* event = nullptr;

    enum class Check { ok, incompatible, systemFailure };

    /** Maps the open object (closing fd) and runs the handshake. */
    Check mapAndCheck (int fd, bool creator);
};

/** The handshake on a freshly mapped view: as creator it initialises a zeroed header once;
    both sides then check magic, version, size and the abandoned flag. Sets the mapping's
    result and error text and, on success, its memory. */
bool checkHeader (ChannelMapping& mapping, BridgeMemory* view, size_t mappedSize, bool creator);

/** A random owner token, never 0. */
int64_t newOwnerToken() noexcept;

/** A pause instruction: one turn of a busy wait. */
void cpuRelax() noexcept;

} // namespace ravu::bridge
