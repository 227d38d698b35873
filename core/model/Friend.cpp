#include "core/model/Friend.h"

#include "core/base/Json.h"

namespace ravu::core
{

juce::var toJson (const FriendRequest& request)
{
    return jsonObject ({ { "id", request.id }, { "from", toJson (request.from) }, { "created_at", request.createdAt } });
}

bool fromJson (const juce::var& value, FriendRequest& request)
{
    FieldReader r (value);
    readText (r, "id", request.id);
    readRecord (r, "from", request.from);
    readText (r, "created_at", request.createdAt);
    return r.ok;
}

juce::var toJson (const Friend& friendEntry)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("user", toJson (friendEntry.user));
    o->setProperty ("status", friendEntry.status);
    putOptional (*o, "last_seen_at", friendEntry.lastSeenAt);
    putOptionalRoomRef (*o, "room", friendEntry.room);
    o->setProperty ("can_invite", friendEntry.canInvite);
    return juce::var (o);
}

bool fromJson (const juce::var& value, Friend& friendEntry)
{
    FieldReader r (value);
    readRecord (r, "user", friendEntry.user);
    readText (r, "status", friendEntry.status);
    readOptionalText (r, "last_seen_at", friendEntry.lastSeenAt);
    readOptionalRoomRef (r, "room", friendEntry.room);
    readFlag (r, "can_invite", friendEntry.canInvite);
    return r.ok;
}

juce::var toJson (const std::vector<Friend>& friends)
{
    return toJsonArray (friends);
}

} // namespace ravu::core
