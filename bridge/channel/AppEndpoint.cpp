// The worker (runWorker and everything it calls) is real-time code: after attach() it neither
// allocates, locks, logs nor makes a system call other than waiting on and draining the
// channel's event.

#include "bridge/channel/AppEndpoint.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ravu::bridge
{
namespace
{
    // Base length of a pause before the size of the DAW's blocks is added; pauseWindowNs() builds
    // on it.
    constexpr int64_t streamingNs = 100 * nsPerMs;
    // While blocks stream, the monitor looks again at this pace, so it sees a pause at most about
    // 20 ms after the window has run out.
    constexpr int64_t monitorPeriodNs = 20 * nsPerMs;
    constexpr int64_t idleHeartbeatNs = 250 * nsPerMs;
    constexpr int64_t freeRunResyncNs = 50 * nsPerMs;
    // Longest backlog that is worked off in full. With a longer one, answering the old blocks
    // would only delay the newest.
    constexpr int maxCatchUp = 7;
    constexpr int realtimePriority = 70;
    // Upper bound of one wait. The worker compares sequence numbers after each return, so a missed
    // event delays a block by about this long at most.
    constexpr int workerWaitMs = 250;

    // Adds one to the eventfd's counter, which keeps it readable until it is drained, so several
    // signals before a read merge into one wake. A negative descriptor, as before attach() or
    // after close(), is ignored.
    void signal (int eventFd) noexcept
    {
        const uint64_t one = 1;
        if (eventFd >= 0)
        {
            [[maybe_unused]] const auto written = ::write (eventFd, &one, sizeof (one));
        }
    }

    // Returns false when the system refuses, for example for lack of permission. The thread then
    // keeps its normal scheduling.
    bool raiseToRealtime() noexcept
    {
        sched_param parameters {};
        parameters.sched_priority = std::min (realtimePriority, sched_get_priority_max (SCHED_RR));
        return pthread_setschedparam (pthread_self(), SCHED_RR, &parameters) == 0;
    }
}

AppEndpoint::~AppEndpoint()
{
    // Destroying a std::thread that is still joinable ends the program, so both threads have to be
    // joined first.
    close();
}

bool AppEndpoint::attach (const std::string& channel, int programBuild)
{
    close();

    if (! mapping.create (channel))
    {
        error = mapping.error;
        return false;
    }

    // Non-blocking, so that neither a signal nor a drain can hold up its thread.
    monitorWake = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    stopWake = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (monitorWake < 0 || stopWake < 0)
    {
        error = "eventfd " + std::to_string (errno);
        close();
        return false;
    }

    // The memory is fresh and this program's alone: no other program can hold it.
    auto& header = mapping.memory->header;
    const int64_t now = monotonicNanos();
    ownerToken = newOwnerToken();
    header.appToken.exchange (ownerToken);
    header.appHeartbeat.exchange (now);
    header.appBuild.exchange (programBuild);
    mapping.resetEvent();

    // Blocks written before this point count as old and are not answered.
    lastSequence = header.writeSequence.load();
    // One less than the current number, so the first applyFormat() sees a change even if the
    // plug-in announces nothing new.
    lastFormatSequence = header.formatSequence.load() - 1;
    rate = 0.0;
    block = 0;
    lastDawBlockNs = 0;
    lastFrames = 0;
    previousSequence = 0;
    previousDawNs = 0;
    damaged = false;
    // Called only for its side effect: it resets the counters, so the first snapshot covers this
    // attachment alone.
    stats();
    error.clear();

    // Must be set before the threads start, as both loops end as soon as they read false.
    running = true;
    worker = std::thread ([this] { pthread_setname_np (pthread_self(), "RAVU bridge"); runWorker(); });
    // Linux allows 15 characters in a thread name; this one uses all of them, and a longer one
    // would be refused.
    monitor = std::thread ([this] { pthread_setname_np (pthread_self(), "RAVU bridge mon"); runMonitor(); });
    return true;
}

// Also runs at the start of attach() and after a failed one, so each step copes with having
// nothing to undo. It must not be called from onDawSeen or onDamage: those run on the monitor
// thread, which cannot join itself.
void AppEndpoint::close()
{
    processor.exchange (nullptr);
    waitForProcessorCalls();

    // The exchange lets only a close() that finds running threads join them.
    if (running.exchange (false))
    {
        signal (stopWake);
        wakeMonitor();
        worker.join();
        monitor.join();
    }

    for (const int fd : { monitorWake, stopWake })
        if (fd >= 0)
            ::close (fd);
    monitorWake = stopWake = -1;

    if (mapping.memory != nullptr)
    {
        // The token is cleared only if it is still ours; one that another program has written
        // stays. The local copy is needed because a failed exchange overwrites its expected value.
        int64_t own = ownerToken;
        mapping.memory->header.appToken.compare_exchange_strong (own, 0);
    }

    // Unmapped last, since both threads and the token exchange above use the memory.
    mapping.close();
}

void AppEndpoint::setProcessor (Processor* newProcessor)
{
    // The old Processor is out of use before the new one goes in, so the caller may destroy it
    // once this returns. The flag is set before the new pointer is stored, so the worker cannot
    // process a block with it unprepared. The event then lets the worker prepare it without
    // waiting for a block, and the wake ends the monitor's long idle sleep.
    processor.exchange (nullptr);
    waitForProcessorCalls();
    preparePending = true;
    processor.store (newProcessor);
    mapping.setEvent();
    wakeMonitor();
}

void AppEndpoint::clearProcessor()
{
    processor.exchange (nullptr);
    waitForProcessorCalls();
}

// Callers set the pointer to null first, so the count can only run out. Called from inside
// prepare() or process() this would never return, because that call is itself counted.
void AppEndpoint::waitForProcessorCalls() const noexcept
{
    while (busy.load() != 0)
        std::this_thread::yield();
}

bool AppEndpoint::isDawActive() const noexcept
{
    if (mapping.memory == nullptr)
        return false;

    // The heartbeat comes from the DAW's message thread, which may stall while its audio
    // thread still sends blocks: those keep the track active too.
    const auto& header = mapping.memory->header;
    return header.pluginToken.load() != 0
           && (monotonicNanos() - header.pluginHeartbeat.load() < pluginAliveNs || isDawStreaming());
}

bool AppEndpoint::isDawStreaming() const noexcept
{
    // Zero means that no block has arrived since attach().
    const int64_t last = lastDawBlockNs.load();
    return last != 0 && monotonicNanos() - last < streamingWindowNs();
}

int64_t AppEndpoint::pauseWindowNs (double rate, int frames) noexcept
{
    // A DAW block can outlast the pause itself (a low rate, or a block longer than 4096
    // frames that the plug-in sends as pieces back to back): the DAW counts as paused only
    // once three of its longest blocks have gone by on top of the pause.
    const double r = rate > 0.0 ? rate : 48000.0;
    // For 512 frames at 48000 Hz: 3 * 512 / 48000 s is 32 ms, which gives a window of 132 ms.
    return streamingNs + int64_t (3.0 * double (frames) / r * 1e9);
}

int64_t AppEndpoint::streamingWindowNs() const noexcept
{
    // The larger of the last block received and the announced size, so one short block does not
    // shrink the window.
    return pauseWindowNs (rate.load(), std::max (lastFrames.load(), block.load()));
}

std::string AppEndpoint::hostText() const
{
    if (mapping.memory == nullptr)
        return {};

    const auto& header = mapping.memory->header;

    for (int attempt = 0; attempt < 4; ++attempt)
    {
        // An odd counter marks a write in progress, and a changed one means the copy may mix two
        // texts. Either way the copy is dropped, and after four attempts the result is empty.
        const uint32_t before = header.hostTextCounter.load();
        char copy[sizeof (header.hostText)];
        std::memcpy (copy, header.hostText, sizeof (copy));
        std::atomic_thread_fence (std::memory_order_acquire);

        if (before % 2 == 0 && header.hostTextCounter.load() == before)
        {
            // The text comes from the other process and may lack its end, so one is forced before
            // the string is built.
            copy[sizeof (copy) - 1] = 0;
            return std::string (copy);
        }
    }

    return {};
}

uint32_t AppEndpoint::pluginBuild() const noexcept
{
    return mapping.memory != nullptr ? mapping.memory->header.pluginBuild.load() : 0;
}

void AppEndpoint::setSendChannels (int mode) noexcept
{
    if (mapping.memory != nullptr)
        mapping.memory->header.sendChannels.store (std::clamp (mode, 1, 2));
}

AppEndpoint::Stats AppEndpoint::stats() noexcept
{
    Stats result;
    // Each counter is swapped out on its own while the worker may be counting, so one block can be
    // split between two snapshots.
    result.dawBlocks = statBlocks.exchange (0);
    result.minBlock = statMinBlock.exchange (INT_MAX);
    result.maxBlock = statMaxBlock.exchange (0);
    result.maxGapMs = double (statMaxGap.exchange (0)) / double (nsPerMs);
    result.maxBacklog = statMaxBacklog.exchange (0);
    result.backlogWakes = statBacklogWakes.exchange (0);
    result.freeRun = statFreeRun.exchange (0);
    result.skipped = statSkipped.exchange (0);

    // INT_MAX stands for no minimum yet. It can appear beside a non-zero count when the snapshot
    // falls between the worker's two updates.
    if (result.dawBlocks == 0 || result.minBlock == INT_MAX)
        result.minBlock = result.maxBlock = 0;

    return result;
}

//==============================================================================
void AppEndpoint::runWorker() noexcept
{
    realtime = raiseToRealtime();
    auto& header = mapping.memory->header;

    while (running.load())
    {
        mapping.waitEvent (stopWake, workerWaitMs);

        if (! running.load())
            break;

        // Done before any block is taken, so blocks found in this pass already meet a Processor
        // prepared for the new format.
        applyFormat();

        // Zero frames means prepare only. Without a Processor the flag stays set for the next one.
        if (preparePending.load())
            callProcessor (0);

        const uint64_t newest = header.writeSequence.load (std::memory_order_acquire);

        // The counter went backwards, so the writer has started over. With 500 taken last and 3
        // now the newest, this becomes 2 and block 3 is taken; with 0 there is nothing to take
        // yet.
        if (newest < lastSequence)
            lastSequence = newest > 0 ? newest - 1 : 0;

        if (newest > lastSequence)
        {
            const int taken = takeBlocks (newest);
            raiseTo (statMaxBacklog, taken);

            if (taken >= 2)
                statBacklogWakes.fetch_add (1);

            // Moves on even when some slots could not be read; those were counted as skipped and
            // are not tried again.
            lastSequence = newest;
            header.appHeartbeat.exchange (monotonicNanos());
        }
        else if (freeRunRequest.exchange (false) && ! isDawStreaming() && processor.load() != nullptr)
        {
            // Reached only when no DAW block is waiting. Streaming is tested again because a block
            // may have arrived after the monitor made its request.
            runFreeRunBlock();
        }
    }
}

void AppEndpoint::applyFormat() noexcept
{
    auto& header = mapping.memory->header;
    const int32_t sequence = header.formatSequence.load (std::memory_order_acquire);

    // A block size of 0 means nothing has been announced. The sequence is not noted then, so the
    // next pass looks again.
    if (sequence == lastFormatSequence || header.blockSize.load() == 0)
        return;

    // Noted before the range check, so a refused format is counted once and not on every pass.
    lastFormatSequence = sequence;
    const int newRate = header.sampleRate.load();
    const int newBlock = header.blockSize.load();

    // The values come from shared memory, and the block size must fit the fixed buffers. After a
    // refusal the previous rate and block stay in force.
    if (newRate < 8000 || newRate > 384000 || newBlock < 1 || newBlock > maxBlockFrames)
    {
        refusedRateValue = newRate;
        refusedBlockValue = newBlock;
        rejectedCount.fetch_add (1);
        return;
    }

    rate = double (newRate);
    block = newBlock;
    preparePending = true;
}

int AppEndpoint::takeBlocks (uint64_t newest) noexcept
{
    lastDawBlockNs = monotonicNanos();
    uint64_t next = lastSequence + 1;

    // With 10 taken last, a newest of 17 leaves seven blocks and all are taken. A newest of 18
    // makes eight: 11 to 17 are skipped and only 18 is answered.
    if (newest - next >= uint64_t (maxCatchUp))
    {
        countSkipped (int64_t (newest - next));
        next = newest;
    }

    // Counted, not compared: a newest sequence at the top of the range would wrap a compared
    // loop's counter, and the worker would never leave it.
    int taken = 0;
    for (uint64_t i = 0, count = newest - next + 1; i < count; ++i)
        taken += takeBlock (next + i) ? 1 : 0;

    return taken;
}

bool AppEndpoint::takeBlock (uint64_t sequence) noexcept
{
    auto& memory = *mapping.memory;
    auto& header = memory.header;
    // The mask picks the sequence modulo ringSlots, which holds only while ringSlots is a power of
    // two.
    const auto& in = memory.input[sequence & (ringSlots - 1)];

    if (in.sequence.load (std::memory_order_acquire) != sequence)
    {
        countSkipped (1);
        return false;
    }

    // Clamped because the other process wrote it; the copies below rely on this bound.
    const int frames = std::clamp (in.frames, 0, maxBlockFrames);
    const int64_t dawStart = in.dawStartNs;
    std::memcpy (inputs[0], in.left, size_t (frames) * sizeof (float));
    std::memcpy (inputs[1], in.right, size_t (frames) * sizeof (float));
    std::atomic_thread_fence (std::memory_order_acquire);

    // The second look at the number shows whether the writer reused the slot during the copy, in
    // which case the samples may be mixed and are dropped.
    if (in.sequence.load() != sequence)
    {
        countSkipped (1);
        return false;
    }

    lastFrames = frames;
    statBlocks.fetch_add (1);
    if (frames < statMinBlock.load())
        statMinBlock.store (frames);
    raiseTo (statMaxBlock, frames);

    // Only directly consecutive blocks are compared, so a skipped block does not show up as a long
    // gap.
    if (previousDawNs > 0 && sequence == previousSequence + 1 && dawStart > previousDawNs)
        raiseTo (statMaxGap, dawStart - previousDawNs);

    previousSequence = sequence;
    previousDawNs = dawStart;

    // The measured time includes prepare() when one was still pending.
    const int64_t t0 = monotonicNanos();
    callProcessor (frames);
    const int64_t dt = monotonicNanos() - t0;

    header.lastProcessNs.exchange (dt);
    raiseTo (header.maxProcessNs, dt);
    timeHistogramAdd (header.processHistogram, dt);

    auto& out = memory.output[sequence & (ringSlots - 1)];
    beginSlotWrite (out);
    std::memcpy (out.left, outputs[0], size_t (frames) * sizeof (float));
    std::memcpy (out.right, outputs[1], size_t (frames) * sizeof (float));
    out.frames = frames;
    out.dawStartNs = dawStart;
    out.completionNs = monotonicNanos();
    // Stored after the samples and with release order, so a reader that sees this number also sees
    // the finished block. completedSequence follows for the same reason.
    out.sequence.store (sequence, std::memory_order_release);
    header.completedSequence.store (sequence, std::memory_order_release);
    header.completedBlocks.fetch_add (1);
    return true;
}

void AppEndpoint::runFreeRunBlock() noexcept
{
    const int frames = freeRunFrames();
    // The buffers still hold the last DAW block, which would otherwise be played into the
    // Processor again. The output of a free-run block is not copied to the ring.
    std::memset (inputs, 0, sizeof (inputs));
    callProcessor (frames);
    mapping.memory->header.freeRunBlocks.fetch_add (1);
    statFreeRun.fetch_add (1);
}

void AppEndpoint::callProcessor (int frames) noexcept
{
    // Counted before the pointer is read. A controlling thread that swaps in null either sees this
    // count and waits, or this call sees the null.
    busy.fetch_add (1);

    if (auto* current = processor.load())
    {
        // The pending flag is taken only with a Processor in hand, so that one installed
        // between the checks is still prepared before its first block.
        if (preparePending.exchange (false))
        {
            const double r = rate.load();
            const int b = block.load();
            current->prepare (r > 0.0 ? r : 48000.0, b > 0 ? b : 256);
        }

        if (frames > 0)
        {
            const float* const in[2] = { inputs[0], inputs[1] };
            float* const out[2] = { outputs[0], outputs[1] };
            current->process (in, out, frames);
        }
    }
    else if (frames > 0)
    {
        // Without a Processor the DAW gets silence, not the previous block's output.
        std::memset (outputs, 0, sizeof (outputs));
    }

    busy.fetch_sub (1);
}

void AppEndpoint::countSkipped (int64_t count) noexcept
{
    mapping.memory->header.skippedBlocks.fetch_add (count);
    statSkipped.fetch_add (count);
}

int AppEndpoint::freeRunFrames() const noexcept
{
    const int last = lastFrames.load();
    const int current = block.load();
    // Last received size, else the announced one, else 256, capped to the buffers.
    return std::min (last > 0 ? last : current > 0 ? current : 256, maxBlockFrames);
}

//==============================================================================
void AppEndpoint::runMonitor() noexcept
{
    auto& header = mapping.memory->header;
    int64_t next = monotonicNanos();

    while (running.load())
    {
        const int64_t t = monotonicNanos();

        watchHeader();

        // Written only while the token is ours, so a channel taken over by another owner is not
        // kept alive from here.
        if (header.appToken.load() == ownerToken)
            header.appHeartbeat.store (t);

        const int64_t lastDaw = lastDawBlockNs.load();

        if (processor.load() == nullptr || (lastDaw != 0 && t - lastDaw < streamingWindowNs()))
        {
            if (processor.load() == nullptr && onDawSeen && isDawActive())
                onDawSeen();
            // Keeps the free-run clock at the present, so that a pause starts with one block and
            // not with a backlog.
            next = t;
            monitorSleepUntil (t + (processor.load() == nullptr ? idleHeartbeatNs : monitorPeriodNs));
            continue;
        }

        const double r = rate.load() > 0.0 ? rate.load() : 48000.0;
        // Set before the event, so the woken worker finds the request.
        freeRunRequest = true;
        mapping.setEvent();
        // Counted from the previous due time, not from now, so late wakes do not add up. 512
        // frames at 48000 Hz move it by about 10.67 ms.
        next += int64_t (double (freeRunFrames()) / r * 1e9);

        // A short lag is made up by shorter sleeps; beyond 50 ms the schedule restarts from now
        // instead of sending a burst of blocks.
        if (t - next > freeRunResyncNs)
            next = t;

        monitorSleepUntil (next);
    }
}

void AppEndpoint::monitorSleepUntil (int64_t deadline) noexcept
{
    pollfd waits[2] = { { mapping.listener(), POLLIN, 0 }, { monitorWake, POLLIN, 0 } };

    // The time left is worked out afresh on each turn, because an answered connection or an
    // interrupted wait ends ppoll() early.
    for (int64_t left = deadline - monotonicNanos(); left > 0; left = deadline - monotonicNanos())
    {
        const timespec timeout { time_t (left / 1000000000), long (left % 1000000000) };

        if (::ppoll (waits, 2, &timeout, nullptr) <= 0)
            continue;

        if ((waits[0].revents & POLLIN) != 0)
            mapping.answerConnections();

        if ((waits[1].revents & POLLIN) != 0)
        {
            uint64_t count = 0;
            // The read sets the counter back to zero; left readable, it would end every later
            // sleep at once. Returning early lets runMonitor() look at the new state.
            [[maybe_unused]] const auto drained = ::read (monitorWake, &count, sizeof (count));
            return;
        }
    }
}

void AppEndpoint::wakeMonitor() noexcept
{
    signal (monitorWake);
}

void AppEndpoint::watchHeader() noexcept
{
    const auto& header = mapping.memory->header;
    const bool intact = header.state.load() == 2 && header.magic.load() == channelMagic
                        && header.version.load() == channelVersion && header.size.load() == channelSize
                        && header.abandoned.load() == 0 && header.appToken.load() == ownerToken;

    // The exchange comes before the test for a callback, so damage is recorded even without one
    // and reported once until attach() clears the flag.
    if (! intact && ! damaged.exchange (true) && onDamage)
        onDamage();
}

} // namespace ravu::bridge
