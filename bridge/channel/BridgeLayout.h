#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ravu::bridge
{

/** The byte layout of the DAW bridge channel: one block of shared memory that the desktop
    program creates and hands to the plug-in. Every field has one writing side; header fields are
    atomics, ring samples plain memory published by their slot's sequence, which is stored last.
    Both deliverables compile this file; the offsets below are the format. Either side may
    write anything here: nothing in it decides whether a side waits, wakes or stops. */

constexpr uint32_t channelMagic = 0x52425247;   // "RBRG"
constexpr uint32_t channelVersion = 4;
constexpr uint32_t channelSize = 525504;
constexpr int maxBlockFrames = 4096;
constexpr int ringSlots = 8;
constexpr int histogramBuckets = 13;

/** Processing or round-trip times in 13 buckets plus the largest value seen, in ns. One
    writing thread per histogram. */
struct TimeHistogram
{
    std::atomic<int64_t> buckets[histogramBuckets];
    std::atomic<int64_t> maximum;
};

struct BridgeHeader
{
    std::atomic<uint32_t> state;              // 0 not initialised, 1 initialising, 2 ready
    std::atomic<uint32_t> magic;
    std::atomic<uint32_t> version;
    std::atomic<uint32_t> size;
    std::atomic<uint32_t> abandoned;
    uint32_t reserved0;
    uint8_t reserved0b[40];

    std::atomic<int64_t> pluginToken;
    std::atomic<int64_t> pluginHeartbeat;
    uint8_t reserved1[48];

    std::atomic<int64_t> appToken;
    std::atomic<int64_t> appHeartbeat;
    uint8_t reserved2[48];

    std::atomic<int32_t> formatSequence;
    std::atomic<int32_t> sampleRate;
    std::atomic<int32_t> blockSize;
    std::atomic<int32_t> channels;
    std::atomic<uint32_t> pluginBuild;
    std::atomic<int32_t> appBuild;
    std::atomic<uint32_t> hostTextCounter;
    char hostText[64];
    std::atomic<int32_t> sendChannels;        // 0 not set, 1 mono, 2 stereo
    uint8_t reserved3[32];

    std::atomic<uint64_t> writeSequence;
    uint8_t reserved4[56];

    std::atomic<uint64_t> completedSequence;
    uint8_t reserved5[56];

    std::atomic<int64_t> lastProcessNs;
    uint8_t reserved6[56];

    std::atomic<int64_t> maxProcessNs;
    std::atomic<int64_t> completedBlocks;
    std::atomic<int64_t> skippedBlocks;
    std::atomic<int64_t> freeRunBlocks;
    TimeHistogram processHistogram;
};

/** One block in a ring; valid for sequence s only while its sequence field equals s. */
struct BridgeSlot
{
    std::atomic<uint64_t> sequence;
    int32_t frames;
    int32_t reserved;
    int64_t dawStartNs;
    int64_t completionNs;
    float left[maxBlockFrames];
    float right[maxBlockFrames];
};

/** The whole mapping: header, input ring (DAW to program), output ring (program to DAW). */
struct BridgeMemory
{
    BridgeHeader header;
    BridgeSlot input[ringSlots];
    BridgeSlot output[ringSlots];
    uint8_t reserved[48];
};

static_assert (std::atomic<int64_t>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free);
static_assert (sizeof (TimeHistogram) == 112);
static_assert (sizeof (BridgeHeader) == 656);
static_assert (sizeof (BridgeSlot) == 32800);
static_assert (sizeof (BridgeMemory) == channelSize);
static_assert (offsetof (BridgeHeader, abandoned) == 16);
static_assert (offsetof (BridgeHeader, pluginToken) == 64);
static_assert (offsetof (BridgeHeader, appToken) == 128);
static_assert (offsetof (BridgeHeader, formatSequence) == 192);
static_assert (offsetof (BridgeHeader, pluginBuild) == 208);
static_assert (offsetof (BridgeHeader, hostTextCounter) == 216);
static_assert (offsetof (BridgeHeader, hostText) == 220);
static_assert (offsetof (BridgeHeader, sendChannels) == 284);
static_assert (offsetof (BridgeHeader, writeSequence) == 320);
static_assert (offsetof (BridgeHeader, completedSequence) == 384);
static_assert (offsetof (BridgeHeader, lastProcessNs) == 448);
static_assert (offsetof (BridgeHeader, maxProcessNs) == 512);
static_assert (offsetof (BridgeHeader, freeRunBlocks) == 536);
static_assert (offsetof (BridgeHeader, processHistogram) == 544);
static_assert (offsetof (BridgeSlot, dawStartNs) == 16);
static_assert (offsetof (BridgeSlot, left) == 32);
static_assert (offsetof (BridgeSlot, right) == 16416);
static_assert (offsetof (BridgeMemory, input) == 656);
static_assert (offsetof (BridgeMemory, output) == 263056);
static_assert (offsetof (BridgeMemory, reserved) == 525456);

/** Result codes of creating and opening the channel. */
enum ChannelResult : int
{
    channelOk = 0,
    channelNoProgram = 1,
    channelOtherVersion = 2,
    channelAbandoned = 3,
    channelFailed = 4
};

} // namespace ravu::bridge
