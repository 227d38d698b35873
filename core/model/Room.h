#pragma once

#include "core/base/FieldReader.h"
#include "core/model/UserPublic.h"

#include <optional>
#include <vector>

namespace ravu::core
{

/** A room that another record points at (the room a friend or a profiled user is in). */
struct RoomRef
{
    juce::String id;
    juce::String title;
    bool joinable = false;

    bool operator== (const RoomRef&) const = default;
};

/** The id and title of a room, inside an invite or a recent member. */
struct RoomBrief
{
    juce::String id;
    juce::String title;

    bool operator== (const RoomBrief&) const = default;
};

/** One member of a room. */
struct RoomMember
{
    UserPublic user;
    bool isHost = false;
    bool isFriend = false;
    juce::String joinedAt;
    std::optional<bool> newcomer; // only when the service sends a mark

    bool operator== (const RoomMember&) const = default;
};

/** A room as listed and joined. A room read from the service starts from a default one, so
    its type and capacity begin at "public" and 6 before its keys overwrite them. */
struct Room
{
    juce::String id;
    juce::String type = "public";           // "public" or "private"
    std::optional<juce::String> entryMode;  // "instant" or "approval"; absent for a private room
    juce::String title;
    juce::String description;
    int capacity = 6;
    int memberCount = 0;
    juce::String hostId;
    bool hostPresent = false;
    std::optional<int> hostRttMs;
    std::vector<RoomMember> members;
    std::optional<juce::String> myJoinRequestUntil; // time text of the user's own pending request
    juce::String createdAt;

    /** A public room that takes join requests instead of entries. */
    bool isApprovalRoom() const { return type == "public" && entryMode == juce::String ("approval"); }

    bool operator== (const Room&) const = default;
};

// Writers and readers in the service's JSON form. Pure; any thread, on values the caller owns.

juce::var toJson (const RoomRef& room);
bool fromJson (const juce::var& value, RoomRef& room);

juce::var toJson (const RoomBrief& room);
bool fromJson (const juce::var& value, RoomBrief& room);

/** "newcomer" only when there is a mark; reading anything but a flag there gives no mark. */
juce::var toJson (const RoomMember& member);
bool fromJson (const juce::var& value, RoomMember& member);

/** The room keys on an object the caller made (shared by the room and room detail writers). */
void writeRoomFields (juce::DynamicObject& object, const Room& room);

/** Reads the room keys into the room part; clears the reader's flag at each failing key. */
void readRoomFields (FieldReader& reader, Room& room);

juce::var toJson (const Room& room);

/** Reads into the given room: every key overwrites its field. */
bool fromJson (const juce::var& value, Room& room);

} // namespace ravu::core
