/*
 * Decides which lobby rooms pass the user's filter and estimates their latency. roomPassesFilter
 * runs the active criteria one after another and rejects at the first that fails; countMatching
 * applies that same function to each room, so a count cannot differ from the rule. The latency and
 * full-room helpers it uses can also be called on their own.
 */
#include "core/model/RoomFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ravu::core
{

// Round trips of 20 and 31 ms with a coefficient of 0.7 give 35.7, rounded to 36.
std::optional<int> estimatedLatencyMs (std::optional<int> hostRttMs, std::optional<int> myRttMs, double coefficient)
{
    if (! myRttMs.has_value() || ! hostRttMs.has_value())
        return std::nullopt;

    // The round trips come from the service: their sum is taken in double, where it cannot wrap.
    const auto estimate = std::round (((double) *hostRttMs + (double) *myRttMs) * coefficient);

    // The range test is written as a negation so that a NaN, for which both comparisons are false,
    // also ends in no estimate. Converting a NaN or an out-of-range double to int would be
    // undefined.
    if (! (estimate >= (double) std::numeric_limits<int>::min() && estimate <= (double) std::numeric_limits<int>::max()))
        return std::nullopt;
    return (int) estimate;
}

std::optional<int> estimatedLatencyMs (const Room& room, std::optional<int> myRttMs, double coefficient)
{
    return estimatedLatencyMs (room.hostRttMs, myRttMs, coefficient);
}

// An absent entry mode compares unequal to any text, so such a room is no approval room.
bool isApprovalRoom (const Room& room)
{
    return room.type == "public" && room.entryMode == juce::String ("approval");
}

bool isRoomFullFor (const Room& room, const juce::String& myId)
{
    if (room.hostId == myId)
        return false;
    // With capacity 6 and the host away, five seats are open to others: a fifth member makes the
    // room full, while with the host present it takes six.
    const int seats = room.hostPresent ? room.capacity : room.capacity - 1;
    return room.memberCount >= seats;
}

bool roomPassesFilter (const Room& room, const RoomFilter& filter, const RoomFilterContext& context)
{
    if (filter.isEmpty())
        return true;

    // A member without a part never excludes a room.
    if (! filter.parts.isEmpty())
        for (const auto& member : room.members)
            if (member.user.part.has_value() && filter.parts.contains (*member.user.part))
                return false;

    if (filter.maxLatencyMs >= 1)
    {
        // While a limit is set, a room with an unknown latency is rejected, not let through; a
        // latency equal to the limit passes.
        const auto latency = estimatedLatencyMs (room, context.myRttMs, context.latencyCoefficient);
        if (! latency.has_value() || *latency > filter.maxLatencyMs)
            return false;
    }

    if (filter.hideFull && isRoomFullFor (room, context.myId))
        return false;

    // A room with an empty member list fails here too, since none_of is true for an empty range.
    if (filter.friendsOnly
        && std::none_of (room.members.begin(), room.members.end(), [] (const RoomMember& m) { return m.isFriend; }))
        return false;

    return true;
}

int countMatching (const std::vector<Room>& rooms, const RoomFilter& filter, const RoomFilterContext& context)
{
    return (int) std::count_if (rooms.begin(), rooms.end(),
                                [&] (const Room& room) { return roomPassesFilter (room, filter, context); });
}

} // namespace ravu::core
