#include "core/model/HomeSnapshot.h"

#include "core/base/FieldReader.h"
#include "core/base/Json.h"
#include "core/model/RecordLists.h"

namespace ravu::core
{

juce::var toJson (const HomeSnapshot& snapshot)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("me", toJson (snapshot.me));
    putOptionalRecord (*o, "current_room", snapshot.currentRoom);
    o->setProperty ("join_requests", toJsonArray (snapshot.joinRequests));
    o->setProperty ("friends", toJsonArray (snapshot.friends));
    o->setProperty ("has_unread_notifications", snapshot.hasUnreadNotifications);
    o->setProperty ("pending_invites", toJsonArray (snapshot.pendingInvites));
    o->setProperty ("config", toJson (snapshot.config));
    o->setProperty ("sanction_notices", toJsonArray (snapshot.sanctionNotices));
    return juce::var (o);
}

bool fromJson (const juce::var& value, HomeSnapshot& snapshot)
{
    FieldReader r (value);
    readRecord (r, "me", snapshot.me);
    readOptionalRoomDetail (r, "current_room", snapshot.currentRoom);
    readList (r, "join_requests", snapshot.joinRequests);
    readList (r, "friends", snapshot.friends);
    readFlag (r, "has_unread_notifications", snapshot.hasUnreadNotifications);
    readList (r, "pending_invites", snapshot.pendingInvites);
    readRecord (r, "config", snapshot.config);
    readIfPresent (r, "sanction_notices", snapshot.sanctionNotices, readList<SanctionItem>);
    removeUnknownSanctionKinds (snapshot.sanctionNotices);
    return r.ok;
}

} // namespace ravu::core
