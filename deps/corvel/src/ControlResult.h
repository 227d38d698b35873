#pragma once
// Result bytes of the control handle's operations and their status codes at the C interface.
#include <cstdint>

namespace corvel {

// Success is the byte with every bit set and the refusals count up from 0, so that the byte's
// bitwise complement, read as a signed byte, is the status code: 0 for success, -1 and below for
// the refusals in their order (the C interface ties each pair with a static_assert).
enum class ControlResult : std::uint8_t
{
    ownOrZeroPeer = 0,
    peerHasSlot = 1,
    noFreeSlot = 2,
    ringFull = 3,
    slotInactive = 4,
    invalidValue = 5,
    ok = UINT8_MAX
};

constexpr std::int32_t controlStatus (ControlResult r)
{
    return ~static_cast<std::int32_t> (static_cast<std::int8_t> (r));
}

} // namespace corvel
