#pragma once
// The receive handle: checks and opens the engine datagrams that the host's UDP receive thread
// hands it for a slot, queues audio frames to the audio thread, keeps each peer's link state in
// the network block (asking the send side for replies through its request marks) and raises
// events for the control handle. Used by the UDP receive thread only; no call allocates, locks
// or blocks, and the caller's datagram is never written (it is opened into a scratch buffer).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/NetworkBlock.h"
#include "net/ReceiveError.h"
#include "net/ReplayWindow.h"
#include "packet/ControlRecords.h"
#include "packet/Datagram.h"
#include "rt/buffer/RingRecords.h"
#include "rt/buffer/SpscRing.h"

namespace corvel {

class Receiver
{
public:
    // Streams of a slot's peer that newer streams replaced and whose datagrams are refused as replays.
    static constexpr std::size_t kEarlierStreams = 32;

    struct Rings
    {
        RingConsumer<SlotCommand> commands;
        RingProducer<ReceivedFrame> frames;
        RingProducer<EventRecord> events;
    };

    Receiver (const std::uint8_t (&roomKey)[kKeyBytes], std::uint64_t roomId, std::uint64_t ownPeerId,
              Rings rings, std::shared_ptr<NetworkBlock> network);
    ~Receiver();

    Receiver (const Receiver&) = delete;
    Receiver& operator= (const Receiver&) = delete;

    // CORVEL_INGEST_AUDIO (frame queued), CORVEL_INGEST_CONTROL (plus CORVEL_INGEST_WAKE when a
    // reply is due now), or receiveStatus of the refusal.
    std::int32_t ingest (std::uint32_t slot, const std::uint8_t* data, std::size_t length, std::uint64_t nowUs);

    // Notes AOO traffic from the slot's peer; CORVEL_PRESENT when it raised (or tried to raise)
    // the notice, else CORVEL_ABSENT.
    std::int32_t noteAoo (std::uint32_t slot);

    // Applies queued slot commands; the host calls it regularly even when nothing arrives.
    void tick() { applyCommands(); }

private:
    struct Instance
    {
        bool known = false;
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        ReplayWindow window;

        bool is (const ControlHeader& h) const { return known && h.instanceFirst == first && h.instanceSecond == second; }
    };

    struct StreamId
    {
        std::uint64_t first = 0;
        std::uint64_t second = 0;

        bool is (const AudioHeader& h) const { return h.streamFirst == first && h.streamSecond == second; }
    };

    struct Slot
    {
        bool active = false;
        std::uint32_t generation = 0;
        std::uint64_t peerId = 0;
        bool streamKnown = false;
        StreamId stream;
        ReplayWindow sequences;   // of the current stream: next - 1 is the highest accepted
        std::uint64_t streamTime = 0;
        StreamId earlier[kEarlierStreams];
        std::size_t earlierCount = 0; // entries in use
        std::size_t earlierNext = 0;  // where the next replaced stream goes, over the oldest
        bool pendingNewStream = false;
        Instance instance;
        Instance previous;
        std::uint64_t lastPongValue = 0;
        float roundTripWeight = 0;
        float roundTripAverage = 0;
        bool helloFlagSeen = false;
        bool protocolReported = false;
        bool aooNoticed = false;
    };

    void applyCommands();
    std::int32_t refuse (ReceiveError e, Counter* counter);
    std::int32_t ingestAudio (std::uint32_t index, const std::uint8_t* data, std::size_t length, std::uint64_t now);
    std::int32_t ingestControl (std::uint32_t index, const std::uint8_t* data, std::size_t length, std::uint64_t now);
    void reportProtocol (std::uint32_t index, std::uint8_t protocol);
    static bool isEarlierStream (const Slot& s, const AudioHeader& h);
    bool admitsNewInstance (std::uint32_t index, const ControlRecordList& records, std::uint64_t now) const;
    bool actOn (std::uint32_t index, const ControlRecord& r, std::uint64_t now);
    void takePong (Slot& s, NetworkSlot& n, const PongRecord& p, std::uint64_t now);
    EventRecord* startEvent (EventType type, std::uint32_t index);

    std::uint8_t key[kKeyBytes];
    SubkeyCache audioSubkeys[kSlotCount];   // of each slot's last audio stream
    SubkeyCache controlSubkeys[kSlotCount]; // of each slot's last instance
    const std::uint64_t roomId;
    const std::uint64_t ownPeerId;
    Rings rings;
    std::shared_ptr<NetworkBlock> net;
    Slot slots[kSlotCount];
    std::uint8_t scratch[kMaxSealedPayload]; // opened plaintext of the datagram in hand
};

} // namespace corvel
