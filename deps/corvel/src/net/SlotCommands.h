#pragma once

// The receive and send handles' view of the control handle's slot commands. Real-time safe:
// no allocation, lock or system call.

#include <cstddef>
#include <cstdint>

#include "rt/buffer/RingRecords.h"
#include "rt/buffer/SpscRing.h"

namespace corvel
{

/** Applies every slot command queued when the call began (at most the ring's size), so nothing
    the handle does afterwards is addressed to a slot closed or reopened before it: a close ends
    the slot only while it still has the command's generation (a newer opening wins); an open is
    handed to `open` with the slot it names. Commands for slots out of range are skipped. */
template <typename Slot, std::size_t N, typename Open>
void applySlotCommands (RingConsumer<SlotCommand>& commands, Slot (&slots)[N], Open&& open)
{
    SlotCommand c;
    for (std::size_t queued = commands.size(); queued > 0 && commands.pop (c); --queued)
    {
        if (c.slot >= N)
            continue;
        Slot& s = slots[c.slot];
        if (c.kind == SlotCommandKind::close)
        {
            if (s.generation == c.generation)
                s.active = false;
            continue;
        }
        open (s, c);
    }
}

} // namespace corvel
