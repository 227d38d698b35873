#pragma once
// The records that travel through the six rings of an engine instance, and the rings' capacities.
// Each ring has one producer handle and one consumer handle (see SpscRing.h):
//   control ring          control -> audio    ControlCommand
//   receive command ring  control -> receive  SlotCommand
//   send command ring     control -> send     SlotCommand
//   event ring            receive -> control  EventRecord
//   receive ring          receive -> audio    ReceivedFrame
//   send ring             audio   -> send     SentFrame
#include <cstddef>
#include <cstdint>

namespace corvel {

constexpr std::size_t kSlotCount = 16;
constexpr std::size_t kFrameSamples = 120;     // one 2.5 ms frame at 48000 Hz
constexpr std::size_t kFrameValues = 2 * kFrameSamples; // one frame as interleaved left, right pairs
constexpr double kFrameUs = 2500.0;
constexpr double kSecondFrames = 400.0;
constexpr std::size_t kMaxFramePayload = 480;  // bytes of one encoded frame
constexpr std::size_t kMaxMessageText1 = 120;
constexpr std::size_t kMaxMessageText2 = 1000;

constexpr std::size_t kControlRingEntries = 256;
constexpr std::size_t kReceiveCommandRingEntries = 128;
constexpr std::size_t kSendCommandRingEntries = 128;
constexpr std::size_t kEventRingEntries = 64;
constexpr std::size_t kReceiveRingEntries = 1024;
constexpr std::size_t kSendRingEntries = 256;

enum class ControlKind : std::uint8_t { open = 0, close = 1, bufferMode = 3, sendFormat = 4 };

// How a slot's jitter depth may move, numbered as at the C interface.
enum class BufferMode : std::uint8_t
{
    adaptive = 0, // grows on lateness from the block floor, shrinks when calm
    growOnly = 1, // grows on lateness from the block floor, never shrinks
    fixed = 2     // stays at the depth asked for, at least 2 frames
};

constexpr std::uint32_t kBufferModes = 3;

constexpr bool isBufferMode (std::uint32_t mode) { return mode < kBufferModes; }

// Control handle -> audio thread. Fields a kind does not use are 0.
struct ControlCommand
{
    ControlKind kind = ControlKind::open;
    std::uint8_t slot = 0;
    std::uint8_t latencyFrames = 0; // open
    BufferMode bufferMode = BufferMode::fixed; // open, bufferMode
    std::uint32_t generation = 0;   // open, close
    std::uint8_t opus = 0;          // sendFormat: 0 16-bit PCM, 1 Opus
    std::uint8_t channels = 0;      // sendFormat: 1 or 2
};

enum class SlotCommandKind : std::uint8_t { open = 0, close = 1 };

// Control handle -> receive side and send side.
struct SlotCommand
{
    SlotCommandKind kind = SlotCommandKind::open;
    std::uint8_t slot = 0;
    std::uint32_t generation = 0;
    std::uint64_t peerId = 0; // 0 for close
};

enum class EventType : std::uint8_t
{
    helloFlag = 0,   // flag: the peer's hello flag bit 0; value: the peer's engine version
    message = 1,     // the two texts
    aooNotice = 2,   // AOO traffic from a peer whose engine hello has not arrived
    protocol = 3     // flag: the unsupported control protocol byte
};

// Receive side -> control handle.
struct EventRecord
{
    EventType type = EventType::helloFlag;
    std::uint8_t slot = 0;
    std::uint8_t flag = 0;
    std::uint32_t generation = 0;
    std::uint32_t value = 0;
    std::uint8_t text1[kMaxMessageText1];
    std::uint8_t text2[kMaxMessageText2];
    std::uint16_t text2Length = 0;
    std::uint8_t text1Length = 0;
};

// Receive side -> audio thread: one opened audio frame.
struct ReceivedFrame
{
    std::uint8_t payload[kMaxFramePayload]; // zero beyond length
    std::uint64_t sequence = 0;
    std::uint64_t receivedUs = 0; // on the receive side's monotonic clock
    std::uint32_t generation = 0;
    std::uint16_t length = 0;
    std::uint8_t slot = 0;
    std::uint8_t format = 0; // 0 16-bit PCM, 1 Opus
    std::uint8_t channels = 0;
    std::uint8_t newStream = 0;
};

constexpr std::uint8_t kSentFrameNewStream = 0x01;

// Audio thread -> send side: one encoded frame of the local stream.
struct SentFrame
{
    std::uint8_t payload[kMaxFramePayload];
    std::uint64_t sequence = 0;
    std::uint16_t length = 0;
    std::uint8_t format = 0; // 0 16-bit PCM, 1 Opus
    std::uint8_t channels = 0;
    std::uint8_t flags = 0;  // kSentFrameNewStream: first frame of a restarted stream (sequence 0)
};

} // namespace corvel
