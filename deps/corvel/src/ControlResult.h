#pragma once
// Result bytes of the control handle's operations and their status codes at the C interface.
#include <cstdint>

namespace corvel {

enum class ControlResult : std::uint8_t
{
    ok = 255,
    ownOrZeroPeer = 0,
    peerHasSlot = 1,
    noFreeSlot = 2,
    ringFull = 3,
    slotInactive = 4,
    invalidValue = 5
};

// Bitwise complement of the byte taken as signed: 255 -> 0, 0..5 -> -1..-6.
constexpr std::int32_t controlStatus (ControlResult r)
{
    return ~static_cast<std::int32_t> (static_cast<std::int8_t> (r));
}

} // namespace corvel
