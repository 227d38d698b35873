#pragma once
// The message thread's side of an engine instance: the authoritative table of the 16 peer slots,
// the mix setters, statistics, meters, peer information and the events raised by the receive
// side. It never blocks: a slot change updates the table at once and travels to the audio,
// receive and send sides as commands through three rings; a mix setting is one atomic store.
// Operations answer a ControlResult, which the C interface turns into its status code.
// Only the message thread may call it.
#include "ControlResult.h"
#include "corvel.h"
#include "net/NetworkBlock.h"
#include "rt/audio/MixBlock.h"
#include "rt/buffer/RingRecords.h"
#include "rt/buffer/SpscRing.h"

#include <cstdint>
#include <memory>

namespace corvel {

// What engine construction hands the control handle.
struct ControlWiring
{
    std::uint64_t ownPeerId = 0;
    RingProducer<ControlCommand> control;      // to the audio thread
    RingProducer<SlotCommand> receiveCommands; // to the receive side
    RingProducer<SlotCommand> sendCommands;    // to the send side
    RingConsumer<EventRecord> events;          // from the receive side
    std::shared_ptr<MixBlock> mix;
    std::shared_ptr<NetworkBlock> network;
    bool sendOpus = false;
    std::uint32_t sendChannels = 1;
};

class ControlHandle
{
public:
    explicit ControlHandle (ControlWiring wiring);

    // bufferMode: a BufferMode (CORVEL_BUFFER_*); latencyFrames: 2..64.
    ControlResult openSlot (std::uint64_t peerId, std::uint32_t latencyFrames, std::uint32_t bufferMode,
                            std::uint32_t& slot, std::uint32_t& generation);
    ControlResult closeSlot (std::uint32_t slot);
    ControlResult setBufferMode (std::uint32_t slot, std::uint32_t bufferMode);
    // format: 1 16-bit PCM, 2 Opus.
    ControlResult setSendFormat (std::uint32_t format, std::uint32_t channels);

    ControlResult setSlotAudible (std::uint32_t slot, bool audible);
    ControlResult setSlotGain (std::uint32_t slot, float gain);
    ControlResult setSlotPan (std::uint32_t slot, float pan);

    ControlResult setSendGain (float gain);
    ControlResult setFileGain (float gain);
    ControlResult setSelfMonitorGain (float gain);
    ControlResult setMasterGain (float gain);
    ControlResult setSelfMonitorPan (float pan);
    void setSendMuted (bool muted);
    void setSelfMonitor (bool enabled);
    void setMonitorMuted (bool muted);
    ControlResult setDeviceLatency (float inputMs, float outputMs);

    // The lowest-numbered active slot of a peer.
    bool findSlot (std::uint64_t peerId, std::uint32_t& slot, std::uint32_t& generation) const;
    // Slot 0..15 and active.
    bool slotState (std::uint32_t slot, std::uint32_t& generation) const;

    void stats (CorvelStats& out) const;
    void meters (CorvelMeters& out) const;
    // False (out untouched) for a slot above 15 or not active.
    bool peerInfo (std::uint32_t slot, std::uint64_t nowUs, CorvelPeerInfo& out) const;
    // Takes the next event of a still-open slot; records of closed or reopened slots are dropped.
    bool pollEvent (CorvelEvent& out);

    static bool acceptsGain (float gain, float limit);
    static bool acceptsPan (float pan);

private:
    struct SlotEntry
    {
        std::uint64_t peerId = 0;
        std::uint32_t generation = 0;
        bool active = false;
    };

    bool ringsHaveRoom() const;

    ControlWiring w;
    SlotEntry table[kSlotCount];
    std::uint32_t cursor = 0;
};

} // namespace corvel
