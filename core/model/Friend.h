#pragma once

#include "core/model/Room.h"

#include <optional>
#include <vector>

namespace ravu::core
{

/** A friend request that the user received. */
struct FriendRequest
{
    juce::String id;
    UserPublic from;
    juce::String createdAt;

    bool operator== (const FriendRequest&) const = default;
};

/** One entry of the user's friend list, with presence and room. A friend that was never read
    is "offline"; one read from the service has the status it carried. */
struct Friend
{
    UserPublic user;
    juce::String status = "offline"; // "in_room", "online" or "offline"
    std::optional<juce::String> lastSeenAt;
    std::optional<RoomRef> room;
    bool canInvite = false;

    bool operator== (const Friend&) const = default;
};

// Writers and readers in the service's JSON form. Pure; any thread, on values the caller owns.
// Lists of friends read with the list reader of FieldReader.h.

juce::var toJson (const FriendRequest& request);
bool fromJson (const juce::var& value, FriendRequest& request);

/** "last_seen_at" and "room" as null when absent. */
juce::var toJson (const Friend& friendEntry);

/** A room that does not read fails the friend and leaves its room as it was. */
bool fromJson (const juce::var& value, Friend& friendEntry);

/** An array of one friend object per entry, in list order. */
juce::var toJson (const std::vector<Friend>& friends);

} // namespace ravu::core
