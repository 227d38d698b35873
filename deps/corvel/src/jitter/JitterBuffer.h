#pragma once
// One slot's jitter buffer: 128 frame entries indexed by sequence number modulo 128, with the
// play position, the highest stored sequence, the target depth and the playout bookkeeping that
// SlotPlayout drives. Owned by the audio thread; fixed storage, no allocation.
#include "rt/buffer/RingRecords.h"

#include <cstddef>
#include <cstdint>

namespace corvel {

struct JitterEntry
{
    std::uint8_t payload[kMaxFramePayload];
    std::uint64_t sequence = 0;
    std::uint64_t concealedMark = 0; // sequence + 1 of the frame concealed in this place, 0 for none
    std::uint16_t length = 0;
    std::uint8_t opus = 0;
    std::uint8_t channels = 0;
    bool present = false;
    bool concealedLocally = false; // that concealment was in a block that began late
};

class JitterBuffer
{
public:
    static constexpr std::size_t kEntries = 128;
    static constexpr int kMinDepth = 2;
    static constexpr int kMaxDepth = 64;

    enum class Insert { stored, lateOrDuplicate, lateConcealed, tooFarAhead, invalidLength };

    // Every entry emptied; not started, positions 0, not playing, nothing to insert or drop.
    void clear (int targetDepth);

    Insert insert (std::uint64_t sequence, bool opus, std::uint8_t channels, const std::uint8_t* payload, std::size_t length);

    JitterEntry& entryFor (std::uint64_t sequence) { return entries[sequence % kEntries]; }

    // Frames from the play position up to the highest stored one, 0 when not started; may be
    // negative after concealment has run past the highest frame.
    double waitingFrames() const { return started ? double (highest) + 1.0 - double (next) : 0.0; }

    bool started = false;
    bool playing = false;
    std::uint64_t next = 0;    // sequence number of the next frame to play
    std::uint64_t highest = 0; // highest sequence number stored
    int target = kMinDepth;    // target depth in frames, 2..64
    int prefill = 0;
    int toInsert = 0;          // concealment frames still to insert, 0..64
    double toDrop = 0.0;       // frames still to drop

private:
    JitterEntry entries[kEntries];
};

} // namespace corvel
