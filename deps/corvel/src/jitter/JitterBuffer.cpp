// Audio-thread code: no allocation, lock or system call.
#include "jitter/JitterBuffer.h"

#include <algorithm>
#include <cstring>

namespace corvel {

void JitterBuffer::clear (int targetDepth)
{
    for (auto& e : entries)
    {
        e.present = false;
        e.concealedMark = 0;
    }
    started = playing = false;
    next = highest = 0;
    target = std::max (targetDepth, kMinDepth);
    prefill = toInsert = 0;
    toDrop = 0.0;
}

JitterBuffer::Insert JitterBuffer::insert (std::uint64_t sequence, bool opus, std::uint8_t channels,
                                           const std::uint8_t* payload, std::size_t length)
{
    if (length < 1 || length > kMaxFramePayload)
        return Insert::invalidLength;

    if (! started)
    {
        started = true;
        next = highest = sequence;
    }

    if (sequence < next)
    {
        // Until playing starts, an earlier frame may move the play position back, but by less than
        // the target: with a target of 4 and next at 100, frame 97 is taken and 96 is late.
        if (playing || next - sequence >= std::uint64_t (target))
        {
            auto& e = entryFor (sequence);
            // Storing sequence + 1 leaves 0 free to mean none. Clearing the mark makes a concealed
            // frame count as lateConcealed once; a further copy is lateOrDuplicate.
            if (e.concealedMark == sequence + 1)
            {
                e.concealedMark = 0;
                return Insert::lateConcealed;
            }
            return Insert::lateOrDuplicate;
        }
        next = sequence;
    }

    // Frames 128 apart share an entry: with next at 100, frame 227 is accepted, but 228 would land
    // in the entry of 100.
    if (sequence - next > kEntries - 1)
        return Insert::tooFarAhead;

    auto& e = entryFor (sequence);
    if (e.present && e.sequence == sequence)
        return Insert::lateOrDuplicate;

    std::memcpy (e.payload, payload, length);
    e.sequence = sequence;
    e.length = static_cast<std::uint16_t> (length);
    e.opus = opus ? 1 : 0;
    e.channels = channels;
    e.concealedMark = 0;
    e.present = true;
    highest = std::max (highest, sequence);
    return Insert::stored;
}

} // namespace corvel
