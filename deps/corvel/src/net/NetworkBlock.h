#pragma once
// Per-peer link state and network counters shared by the receive side (main writer), the send
// side (send counters, clears request marks) and the control handle (reads). Every field is atomic:
// counters grow with relaxed additions, values are stored and loaded whole, and the marks hold the
// slot generation they are true for, so a mark left from an older generation never matches.
#include <atomic>
#include <cstdint>

#include "rt/buffer/RingRecords.h"
#include "rt/buffer/SharedFields.h"

namespace corvel {

using Mark = std::atomic<std::uint32_t>;

inline void setMark (Mark& m, std::uint32_t generation) { m.store (generation, std::memory_order_release); }
inline bool holds (const Mark& m, std::uint32_t generation) { return m.load (std::memory_order_acquire) == generation; }

// Clears the mark when it holds `generation`; true when it did (the request was taken).
inline bool takeMark (Mark& m, std::uint32_t generation)
{
    auto expected = generation;
    return m.compare_exchange_strong (expected, 0, std::memory_order_acq_rel);
}

struct NetworkSlot
{
    Counter pingValue;        // clock value of the last ping received
    Counter pingArrival;      // when that ping arrived
    Counter pongsReceived;
    Counter lastDatagramTime;
    Counter lastAudioTime;
    Counter aooDatagrams;
    Counter framesAccepted;
    Counter controlAccepted;
    Counter bytesReceived;
    Counter refusedMalformed; // receive code 2
    Counter refusedSender;    // code 4
    Counter refusedReplay;    // code 6
    Counter refusedPayload;   // code 7
    Counter refusedSwitch;    // code 5
    Counter messagesReceived;
    Counter messagesDropped;
    Counter audioSent;        // send side
    Counter controlSent;      // send side
    Counter bytesSent;        // send side
    Counter messagesSent;     // send side; nothing sends messages, reset on open
    Mark peerHelloMark;       // the peer's hello of this generation arrived
    Mark confirmedMark;       // the peer confirmed this engine's hello
    Mark helloRequestMark;    // a hello reply is wanted
    Mark pongRequestMark;     // a pong is wanted
    Mark pingRequestMark;     // a ping is wanted
    std::atomic<float> roundTripAverage; // ms
    std::atomic<float> roundTripLast;    // ms
    std::atomic<std::uint32_t> peerVersion;
    Mark stateMark;           // a state record of this generation arrived
    std::atomic<std::uint32_t> peerDelay;          // µs
    std::atomic<std::uint32_t> peerInputLatency;   // µs
    std::atomic<std::uint32_t> peerOutputLatency;  // µs
    std::atomic<std::uint8_t> peerFormat;   // 1 PCM16, 2 Opus
    std::atomic<std::uint8_t> peerChannels;
    std::atomic<std::uint8_t> peerSends { 1 };
    std::atomic<std::uint8_t> peerWantsAudio { 1 };
    std::atomic<std::uint8_t> peerProtocol;
};

// The seven global counters, in the order of the last seven statistics.
enum class NetCounter
{
    notForEngine,
    badSlot,
    receiveRingFull,
    eventsDropped,
    audioSealed,
    noDestination,
    sendDrops,
    count
};

struct NetworkBlock
{
    NetworkSlot slots[kSlotCount];
    Counter counters[static_cast<int> (NetCounter::count)];
    std::atomic<std::uint32_t> inputLatencyUs;
    std::atomic<std::uint32_t> outputLatencyUs;

    Counter& counter (NetCounter c) { return counters[static_cast<int> (c)]; }
    std::uint64_t counterValue (NetCounter c) const { return read (counters[static_cast<int> (c)]); }
};

} // namespace corvel
