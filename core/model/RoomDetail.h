#pragma once

#include "core/model/Room.h"

namespace ravu::core
{

/** What the jam session needs to reach the room on the jam server. Holds the group's and the
    user's jam-server passwords: never write it to a log or a screen; describe() is the text
    form for those. */
struct RoomConnection
{
    juce::String aooHost;
    int aooPort = 0;
    juce::String groupName;
    juce::String groupPassword;
    juce::String aooUsername;
    juce::String aooUserPassword;
    juce::StringArray members; // jam-server names of the members; peers outside it get no slot

    bool operator== (const RoomConnection&) const = default;
};

/** The room the user is in: the room, its join code and the jam-server block. */
struct RoomDetail : Room
{
    std::optional<juce::String> inviteCode;
    RoomConnection connection;

    bool operator== (const RoomDetail&) const = default;
};

/** The outcome of a join: the room entered, or the time until which a join request to an
    approval room stays pending (an answer with status 202). */
struct JoinResult
{
    std::optional<RoomDetail> room;
    std::optional<juce::String> requestUntil;
};

// Writers and readers in the service's JSON form. Pure; any thread, on values the caller owns.

juce::var toJson (const RoomConnection& connection);

/** "members" must be an array of strings; reading stops at the first that is not. */
bool fromJson (const juce::var& value, RoomConnection& connection);

/** The room keys, then "invite_code" (null when absent) and "connection". */
juce::var toJson (const RoomDetail& detail);
bool fromJson (const juce::var& value, RoomDetail& detail);

/** Missing or null empties the optional; a detail that does not read fails the reader and
    leaves the optional as it was. */
void readOptionalRoomDetail (FieldReader& reader, const juce::Identifier& key, std::optional<RoomDetail>& detail);

/** Host, port, group, own name and member count for the log; never the passwords. */
juce::String describe (const RoomConnection& connection);

} // namespace ravu::core
