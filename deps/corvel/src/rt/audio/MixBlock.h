#pragma once
// The mix block: mix settings written by the control handle's setters, and meters, slot records
// and audio statistics written by the audio thread; the send side reads the audible flags, the
// send mute, the slot depths and the device block. Shared (reference counted) by the audio and
// control handles. Every field is a single atomic value; readers may see neighbouring blocks.
#include "rt/buffer/RingRecords.h"
#include "rt/buffer/SharedFields.h"

#include <atomic>
#include <cstdint>

namespace corvel {

// One slot's record. The audio thread stores its playout figures; the control handle stores
// gain, pan and the audible flag.
struct MixSlot
{
    std::atomic<float> levelLeft { 0.0f };
    std::atomic<float> levelRight { 0.0f };
    Counter framesDecoded { 0 };
    Counter framesConcealed { 0 };
    Counter lateFrames { 0 };
    Counter duplicateFrames { 0 }; // duplicate or too old
    Counter decodeFailures { 0 };
    Counter resyncs { 0 };
    std::atomic<float> gain { 1.0f };
    std::atomic<float> pan { 0.0f };
    std::atomic<std::uint32_t> queuedMilliFrames { 0 }; // audio waiting for playout, 1/1000 frame
    std::atomic<std::int32_t> driftPpm { 0 };
    std::atomic<std::uint32_t> depthIncreases { 0 };
    std::atomic<std::uint32_t> depthReductions { 0 };
    std::atomic<std::uint32_t> catchUpSkips { 0 };
    std::atomic<std::uint8_t> audible { 1 };
    std::atomic<std::uint8_t> channels { 0 };       // of the last frame played, 0 before the first
    std::atomic<std::uint8_t> format { 0 };         // of the last frame played: 0 PCM, 1 Opus, 2 none
    std::atomic<std::uint8_t> targetDepth { 0 };    // frames
    std::atomic<std::uint8_t> effectiveFloor { 0 }; // frames
};

// The audio side's statistics, the first eight of CorvelStats.
enum class MixCounter
{
    processCalls,
    framesSent,
    sendRingFull,
    staleFrames,    // received for an unknown, inactive or older slot
    invalidPayload,
    rejectedCalls,
    overRange,      // output values beyond +-1.0
    encodeFailures,
    count
};

struct MixBlock
{
    MixSlot slots[kSlotCount];
    Counter counters[static_cast<int> (MixCounter::count)] {};

    std::atomic<float> inputLevelLeft { 0.0f };
    std::atomic<float> inputLevelRight { 0.0f };
    std::atomic<float> sendLevelLeft { 0.0f };
    std::atomic<float> sendLevelRight { 0.0f };

    std::atomic<float> sendGain { 1.0f };
    std::atomic<float> fileGain { 1.0f };
    std::atomic<float> selfMonitorGain { 1.0f };
    std::atomic<float> selfMonitorPan { 0.0f };
    std::atomic<float> masterGain { 1.0f };

    std::atomic<std::uint32_t> deviceRate { 0 };
    std::atomic<std::uint32_t> largestBlock { 0 }; // largest recent device block, 0 while none seen

    std::atomic<std::uint8_t> sendMuted { 0 };
    std::atomic<std::uint8_t> selfMonitor { 0 };
    std::atomic<std::uint8_t> monitorMuted { 0 };

    // The device block the delay figures wait for, in ms: the largest recent block, none while the
    // device has played no block (an engine without a running device holds no sound back).
    double deviceBlockMs() const
    {
        const auto rate = relaxedLoad (deviceRate);
        return rate == 0 ? 0.0 : relaxedLoad (largestBlock) * 1000.0 / rate;
    }

    Counter& counter (MixCounter c) { return counters[static_cast<int> (c)]; }
    std::uint64_t counterValue (MixCounter c) const { return read (counters[static_cast<int> (c)]); }
};

} // namespace corvel
