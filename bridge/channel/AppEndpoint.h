#pragma once

#include "bridge/channel/BridgeChannel.h"

#include <atomic>
#include <climits>
#include <functional>
#include <thread>

namespace ravu::bridge
{

/** The desktop program's side of the DAW bridge channel. attach() creates the channel, claims
    the program side and starts a real-time worker, which answers every DAW block through the
    installed Processor, and a monitor, which hands the channel to connecting plug-ins, keeps
    the heartbeat and, while the DAW pauses, paces free-run blocks at the DAW's block rate.
    Without a Processor both threads block, the monitor waking four times a second; every wait
    of the worker is bounded and watches for the stop, whatever the shared memory holds.

    attach(), close(), setProcessor(), clearProcessor(), stats() and the header readers belong
    to one controlling thread (the message thread); the Processor runs on the worker only. The
    worker allocates nothing, takes no lock and logs nothing. */
class AppEndpoint
{
public:
    /** Receives the DAW's blocks on the worker thread. */
    class Processor
    {
    public:
        virtual ~Processor() = default;

        /** The stream format is about to change, or this Processor is about to start. */
        virtual void prepare (double sampleRate, int blockSize) = 0;

        /** One block: two input and two output channels of frames (1..4096) samples. */
        virtual void process (const float* const* inputs, float* const* outputs, int frames) = 0;
    };

    struct Stats
    {
        int64_t dawBlocks = 0;
        int minBlock = 0;
        int maxBlock = 0;
        double maxGapMs = 0.0;
        int maxBacklog = 0;
        int64_t backlogWakes = 0;
        int64_t freeRun = 0;
        int64_t skipped = 0;
    };

    AppEndpoint() = default;
    ~AppEndpoint();

    AppEndpoint (const AppEndpoint&) = delete;
    AppEndpoint& operator= (const AppEndpoint&) = delete;

    /** Called on the monitor thread each time it finds a plug-in's heartbeat fresh while no
        Processor is installed, at most four times a second. Set before attach(). */
    std::function<void()> onDawSeen;

    /** Called once on the monitor thread when the header no longer holds what attach() wrote
        there (the other side wrote over it): the channel is to be closed and made afresh. Set
        before attach(). */
    std::function<void()> onDamage;

    /** Creates and claims the channel and starts both threads; false with lastError() set. */
    bool attach (const std::string& channel, int programBuild);

    /** Stops the threads, gives the channel back and unmaps; safe when not attached. */
    void close();

    /** Installs a Processor (prepared before its first block) or removes it; both return only
        after a call into the previous one has ended. Not from the worker. */
    void setProcessor (Processor* processor);
    void clearProcessor();

    /** A plug-in holds the channel and its heartbeat is younger than 1.5 s, or its blocks still
        come (isDawStreaming). */
    bool isDawActive() const noexcept;

    /** The worker took a DAW block less than 100 ms, plus three of the DAW's longest blocks,
        ago. */
    bool isDawStreaming() const noexcept;

    /** How long after its last block a DAW counts as paused: 100 ms plus three of its longest
        blocks of frames at rate (48000 when the rate is not known). */
    static int64_t pauseWindowNs (double rate, int frames) noexcept;

    /** The plug-in's host text, read consistently; empty when not mapped. */
    std::string hostText() const;

    uint32_t pluginBuild() const noexcept;

    /** The program's send-channel mode for the plug-in, clamped to 1..2. */
    void setSendChannels (int mode) noexcept;

    /** Snapshot of the statistics, which are reset by it. */
    Stats stats() noexcept;

    double sampleRate() const noexcept     { return rate.load(); }
    int blockSize() const noexcept         { return block.load(); }
    int lastBlockFrames() const noexcept   { return lastFrames.load(); }
    bool isRealtime() const noexcept       { return realtime.load(); }
    int rejectedFormats() const noexcept   { return rejectedCount.load(); }
    int refusedRate() const noexcept       { return refusedRateValue.load(); }
    int refusedBlock() const noexcept      { return refusedBlockValue.load(); }
    const std::string& lastError() const noexcept { return error; }
    bool isAttached() const noexcept       { return running.load(); }
    bool isDamaged() const noexcept        { return damaged.load(); }

private:
    ChannelMapping mapping;
    std::string error;

    std::atomic<Processor*> processor { nullptr };
    std::atomic<int> busy { 0 };
    std::atomic<bool> preparePending { false };
    std::atomic<bool> running { false };
    std::atomic<bool> realtime { false };
    std::atomic<bool> damaged { false };
    std::thread worker, monitor;
    int monitorWake = -1;   // eventfd: a stop or a new Processor
    int stopWake = -1;      // eventfd of our own, set once at the stop: the worker's way out
    int64_t ownerToken = 0;

    uint64_t lastSequence = 0;
    int32_t lastFormatSequence = 0;
    std::atomic<double> rate { 0.0 };
    std::atomic<int> block { 0 };
    std::atomic<bool> freeRunRequest { false };
    std::atomic<int64_t> lastDawBlockNs { 0 };
    std::atomic<int> lastFrames { 0 };
    std::atomic<int> rejectedCount { 0 }, refusedRateValue { 0 }, refusedBlockValue { 0 };

    std::atomic<int64_t> statBlocks { 0 }, statMaxGap { 0 }, statBacklogWakes { 0 }, statFreeRun { 0 }, statSkipped { 0 };
    std::atomic<int> statMinBlock { INT_MAX }, statMaxBlock { 0 }, statMaxBacklog { 0 };
    uint64_t previousSequence = 0;
    int64_t previousDawNs = 0;

    float inputs[2][maxBlockFrames] {};
    float outputs[2][maxBlockFrames] {};

    void runWorker() noexcept;
    void runMonitor() noexcept;
    void monitorSleepUntil (int64_t deadline) noexcept;
    void wakeMonitor() noexcept;
    void watchHeader() noexcept;
    void applyFormat() noexcept;
    int takeBlocks (uint64_t newest) noexcept;
    bool takeBlock (uint64_t sequence) noexcept;
    void runFreeRunBlock() noexcept;
    void callProcessor (int frames) noexcept;
    void waitForProcessorCalls() const noexcept;
    void countSkipped (int64_t count) noexcept;
    int freeRunFrames() const noexcept;
    int64_t streamingWindowNs() const noexcept;
};

} // namespace ravu::bridge
