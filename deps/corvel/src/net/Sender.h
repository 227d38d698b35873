#pragma once
// The send handle: turns what the other threads queued into sealed datagrams. Each poll returns
// at most one datagram with the mask of the slots whose peers must receive it, in this order of
// priority: urgent replies (hello, pong, changed state), the next audio frame, then one slot's
// periodic control (hello every 250 ms until confirmed, ping and state every second).
// Used by the UDP send thread only; no call allocates, locks or blocks. The clock is the caller's.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "corvel.h"
#include "net/ChaCha12Rng.h"
#include "net/NetworkBlock.h"
#include "packet/ControlRecords.h"
#include "packet/Datagram.h"
#include "rt/audio/MixBlock.h"
#include "rt/buffer/RingRecords.h"
#include "rt/buffer/SpscRing.h"

namespace corvel {

class Sender
{
public:
    struct Rings
    {
        RingConsumer<SlotCommand> commands;
        RingConsumer<SentFrame> frames;
    };

    struct Format
    {
        bool opus = false;
        std::uint8_t channels = 1;
    };

    // Draws the instance id and the first stream id from `rng` (four 64-bit values).
    Sender (const std::uint8_t (&roomKey)[kKeyBytes], std::uint64_t roomId, std::uint64_t ownPeerId,
            std::unique_ptr<ChaCha12Rng> rng, Format configured, Rings rings,
            std::shared_ptr<MixBlock> mix, std::shared_ptr<NetworkBlock> network);
    ~Sender();

    Sender (const Sender&) = delete;
    Sender& operator= (const Sender&) = delete;

    // The datagram's length with the slot mask in *destinations, 0 when nothing is due, or
    // CORVEL_EMISSING when a pointer is null or the capacity is below 1200 bytes.
    std::int32_t poll (std::uint64_t nowUs, std::uint8_t* buffer, std::size_t capacity, std::uint32_t* destinations);

private:
    struct Report
    {
        std::uint32_t delayUs = 0;
        std::uint32_t inputLatencyUs = 0;
        std::uint32_t outputLatencyUs = 0;
        bool sending = false;
        std::uint8_t wantsAudio = 2; // 2: no state record sent yet

        bool operator== (const Report&) const = default;
    };

    struct Slot
    {
        bool active = false;
        std::uint32_t generation = 0;
        std::uint64_t peerId = 0;
        std::uint64_t nextHelloTime = 0;
        std::uint64_t nextPingTime = 0;
        std::uint64_t lastPingTime = 0;
        std::uint64_t nextStateTime = 0;
        std::uint64_t lastStateTime = 0;
        Report reported;
    };

    void applyCommands (std::uint64_t now);
    std::int32_t urgentReply (std::uint64_t now, std::uint8_t* buffer, std::uint32_t* destinations);
    std::int32_t nextAudio (std::uint8_t* buffer, std::uint32_t* destinations);
    std::int32_t periodicControl (std::uint64_t now, std::uint8_t* buffer, std::uint32_t* destinations);
    std::uint32_t audioDestinations() const;
    Report currentReport (std::uint32_t index) const;
    HelloRecord helloFor (std::uint32_t index) const;
    void writeState (ControlRecordWriter& w, Slot& s, const Report& current, std::uint64_t now);
    std::int32_t sealControl (std::uint32_t index, std::uint8_t* buffer, std::size_t recordsLength);

    std::uint8_t key[kKeyBytes];
    SubkeyCache audioSubkey;   // of this engine's stream
    SubkeyCache controlSubkey; // of this engine's instance
    const std::uint64_t roomId;
    const std::uint64_t ownPeerId;
    std::unique_ptr<ChaCha12Rng> rng;
    std::uint64_t instanceFirst;
    std::uint64_t instanceSecond;
    std::uint64_t streamFirst;
    std::uint64_t streamSecond;
    bool sentAudio = false;
    std::uint64_t lastSequence = 0;
    Format lastFormat;
    std::uint64_t nextControlSequence = 0;
    std::uint32_t rotation = 0;
    Rings rings;
    std::shared_ptr<MixBlock> mix;
    std::shared_ptr<NetworkBlock> net;
    Slot slots[kSlotCount];
};

} // namespace corvel
