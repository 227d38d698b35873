#pragma once
// Why datagram intake refused a datagram; the C interface reports code c as CORVEL_ERECEIVE - c.
#include <cstdint>

#include "corvel.h"

namespace corvel {

enum class ReceiveError : std::uint8_t
{
    notEngine = 0,       // not an engine datagram
    badSlot = 1,         // slot above 15 or not active
    malformed = 2,       // malformed, foreign or not authentic
    protocol = 3,        // authentic control datagram with an unsupported protocol byte
    wrongSender = 4,     // sender is not the slot's peer
    switchRefused = 5,   // new audio stream or new control instance refused
    replayed = 6,        // replayed or too old datagram, or one of a replaced audio stream
    badPayload = 7,      // bad audio payload length or malformed control records
    ringFull = 8         // receive ring full
};

constexpr std::int32_t receiveStatus (ReceiveError e) { return CORVEL_ERECEIVE - static_cast<std::int32_t> (e); }

} // namespace corvel
