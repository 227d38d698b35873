/*
 * Turns friend requests and friend entries into JSON and back through two constant tables that
 * pair a member with its key. The writer and reader of a type share one table, so their keys
 * cannot drift apart.
 */
#include "core/model/Friend.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
constexpr Field<FriendRequest> requestFields[] = {
    field<&FriendRequest::id> ("id"),
    field<&FriendRequest::from> ("from"),
    field<&FriendRequest::createdAt> ("created_at"),
};

// A member added to Friend also needs a row here. Without one it is neither written nor read,
// though the defaulted operator== still compares it.
constexpr Field<Friend> friendFields[] = {
    field<&Friend::user> ("user"),
    field<&Friend::status> ("status"),
    field<&Friend::lastSeenAt> ("last_seen_at"),
    field<&Friend::room> ("room"),
    field<&Friend::canInvite> ("can_invite"),
};
} // namespace

juce::var toJson (const FriendRequest& request) { return writeFields (requestFields, request); }
bool fromJson (const juce::var& value, FriendRequest& request) { return readFields (value, requestFields, request); }

juce::var toJson (const Friend& friendEntry) { return writeFields (friendFields, friendEntry); }
bool fromJson (const juce::var& value, Friend& friendEntry) { return readFields (value, friendFields, friendEntry); }

juce::var toJson (const std::vector<Friend>& friends)
{
    return toJsonArray (friends);
}

} // namespace ravu::core
