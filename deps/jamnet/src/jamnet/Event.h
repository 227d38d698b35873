#pragma once

#include "jamnet/Endpoint.h"

#include <string>

namespace jamnet
{

/** What the client reports; the numbers are the event types its callers switch on. */
enum class EventType : int
{
    connect = 2,          // result and error text of the login (or of the connection attempt)
    disconnect = 3,       // result > 0 after disconnect(), 0 when the server was lost or never answered over UDP
    groupJoin = 4,        // group, result, error text of the server's answer
    groupLeave = 5,       // group, result, error text of the server's answer
    peerJoin = 9,         // group, user and the peer's confirmed UDP address
    peerJoinFailed = 10,  // group, user and the peer's public address: the peer never answered
    peerLeave = 11        // group, user and the peer's confirmed (else public) address
};

/** One event record. result > 0 means success. */
struct Event
{
    EventType type = EventType::connect;
    int result = 0;
    std::string errorText, group, user;
    Endpoint address;
};

} // namespace jamnet
