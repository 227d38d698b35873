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

/** Letters, digits, ".", "_" and "-" only, not empty: a name that is safe as a file name. */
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

/** The folder of the channel's socket, this user's alone (0700): "$XDG_RUNTIME_DIR/RAVU",
    else (unset, or that folder is not ours) "~/.config/RAVU/run", made when missing. Both
    sides choose it by the same rule. Empty when neither can be made. */
std::string runtimeFolder();

/** One side's view of the channel. The program makes the memory (a sealed memfd that nobody
    can shrink or grow) and its wake-up (an eventfd) and listens on "<runtime folder>/<name>.sock";
    a plug-in connects and receives both descriptors in one message, which the program hands
    only to a peer of its own user. Holds the result of the last create or open, its error text
    and the mapped memory (null while not mapped). Both endpoints hold one and use it from their
    controlling thread, except the event operations and the mapped memory, which their
    real-time threads use, and answerConnections(), which the program's monitor thread uses. */
class ChannelMapping
{
public:
    ChannelMapping() = default;
    ~ChannelMapping();

    ChannelMapping (const ChannelMapping&) = delete;
    ChannelMapping& operator= (const ChannelMapping&) = delete;

    /** Program side: makes and initialises a fresh channel and listens for plug-ins. Refused
        while another program answers on the socket; a socket nobody answers on is replaced. */
    bool create (const std::string& name);

    /** Plug-in side, one step that never waits: connects to the program's socket, or, once
        connected, takes the program's answer when it has come, and maps the channel; true once
        mapped. While the answer is due (up to a second after the connect) false with
        isOpening(); never initialises the channel. */
    bool open (const std::string& name);

    /** Plug-in side: connected and waiting for the program's answer. */
    bool isOpening() const noexcept { return pendingFd >= 0; }

    /** Unmaps and closes; the program also removes its socket file (when it is still its
        own). Safe when nothing is held. */
    void close() noexcept;

    /** Program side: the listening socket (for poll), -1 when not listening. */
    int listener() const noexcept { return listenFd; }

    /** Program side: takes every waiting connection and hands the memory and the wake-up to
        those of this user; others are closed unanswered. Never blocks. */
    void answerConnections() noexcept;

    /** Plug-in side: the socket it received the memory through is still the one at its path
        (the program has neither quit nor been replaced). */
    bool isCurrent() const noexcept;

    /** The event, an auto-reset eventfd; each does nothing without one. setEvent() is
        real-time safe (one write); resetEvent() drains it; waitEvent() waits at most
        timeoutMs for it, or until stop (a descriptor, -1 for none) is readable, drains it
        and says whether it was set. */
    void setEvent() noexcept;
    void resetEvent() noexcept;
    bool waitEvent (int stop, int timeoutMs) noexcept;

    /** Removes the channel's socket and start-up lock files; holders keep their mapping.
        Never while a program may be starting on the channel. */
    static void remove (const std::string& name);

    /** The channel's socket path; empty without a runtime folder. */
    static std::string socketPath (const std::string& channel);

    int result = channelOk;
    std::string error;
    BridgeMemory* memory = nullptr;

private:
    size_t mappedSize = 0;
    int memoryFd = -1, listenFd = -1, eventFd = -1, pendingFd = -1;
    int64_t pendingSince = 0;
    std::string boundPath;
    uint64_t socketDevice = 0, socketInode = 0;

    bool fail (int code, std::string text);
    bool mapAndCheck (int fd, bool creator);
    bool listenAt (const std::string& path);
    bool connectToProgram (const std::string& name);
};

/** Program side: sends one byte carrying the memory's and the wake-up's descriptors over a
    connected socket, without waiting. */
bool sendChannel (int connection, int memoryFd, int eventFd) noexcept;

/** The handshake on a freshly mapped view: as creator it initialises a zeroed header once;
    both sides then check magic, version, size and the abandoned flag. Sets the mapping's
    result and error text and, on success, its memory. */
bool checkHeader (ChannelMapping& mapping, BridgeMemory* view, size_t mappedSize, bool creator);

/** A random owner token, never 0. */
int64_t newOwnerToken() noexcept;

/** A pause instruction: one turn of a busy wait. */
void cpuRelax() noexcept;

} // namespace ravu::bridge
