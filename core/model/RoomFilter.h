#pragma once

#include "core/model/Room.h"

#include <optional>
#include <vector>

namespace ravu::core
{

/** The lobby's room filter: a plain value the home screen keeps in memory. */
struct RoomFilter
{
    juce::StringArray parts; // a room passes only when none of its members plays one of these
    int maxLatencyMs = 0;    // 0: any latency
    bool hideFull = false;
    bool friendsOnly = false;

    bool isEmpty() const { return parts.isEmpty() && maxLatencyMs < 1 && ! hideFull && ! friendsOnly; }

    bool operator== (const RoomFilter&) const = default;
};

/** What the filter rule reads besides the room: who I am, my round trip to the jam server and the
    configuration's latency coefficient. */
struct RoomFilterContext
{
    juce::String myId;
    std::optional<int> myRttMs;
    double latencyCoefficient = 0.7;
};

/** The estimated latency of a room: round((host RTT + my RTT) x coefficient), halves away from
    zero; none while either round trip is unknown, or when the service's figures put it beyond an
    int. */
std::optional<int> estimatedLatencyMs (std::optional<int> hostRttMs, std::optional<int> myRttMs, double coefficient);
std::optional<int> estimatedLatencyMs (const Room& room, std::optional<int> myRttMs, double coefficient);

/** A public room whose entry waits for the host's approval. */
bool isApprovalRoom (const Room& room);

/** Whether a room counts as full for me: a room I host never does, an absent host keeps a seat. */
bool isRoomFullFor (const Room& room, const juce::String& myId);

/** The one rule for whether a room passes the filter; the room list and the filter dialog's match
    count both ask it. Pure. */
bool roomPassesFilter (const Room& room, const RoomFilter& filter, const RoomFilterContext& context);

/** How many of the rooms pass the filter. */
int countMatching (const std::vector<Room>& rooms, const RoomFilter& filter, const RoomFilterContext& context);

} // namespace ravu::core
