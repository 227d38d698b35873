/*
 * Holds the program's shared state in current and tells listeners which part of it changed. A
 * setter writes the new value first and then notifies, so a listener that reads the store sees the
 * finished change; many setters stay silent when nothing changed. Room entry needs more care,
 * because news about a room can arrive before the answer to the join does. Such news is kept in
 * roomsBeingEntered, and setCurrentRoom applies it when the room is finally set.
 */
#include "core/app/AppStore.h"

#include "core/base/IsoTime.h"
#include "core/base/ThreadCheck.h"
#include "core/model/RecordLists.h"
#include "core/model/ReviewItems.h"

#include <algorithm>

namespace ravu::core
{

namespace
{

// Returns whether anything was removed, which lets callers skip the notification when the id was
// not listed.
template <typename Record>
bool eraseById (std::vector<Record>& records, const juce::String& id)
{
    const auto before = records.size();
    records.erase (std::remove_if (records.begin(), records.end(), [&] (const Record& r) { return r.id == id; }),
                   records.end());
    return records.size() != before;
}

template <typename Record>
bool containsId (const std::vector<Record>& records, const juce::String& id)
{
    return std::any_of (records.begin(), records.end(), [&] (const Record& r) { return r.id == id; });
}

} // namespace

//==============================================================================
const Room* AppStore::findPublicRoom (const juce::String& roomId) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The result points into the list itself, so do not keep it across a change to publicRooms.
    for (const auto& room : current.publicRooms)
        if (room.id == roomId)
            return &room;
    return nullptr;
}

// Matches the id of the friend's user. The pointer is good only until the friends list changes.
const Friend* AppStore::findFriend (const juce::String& userId) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    for (const auto& f : current.friends)
        if (f.user.id == userId)
            return &f;
    return nullptr;
}

// With notices a, b and c and the seen ids a and x, the count is 2; seen ids without a notice do
// not matter.
int AppStore::unseenSanctionCount() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return static_cast<int> (std::count_if (current.sanctionNotices.begin(), current.sanctionNotices.end(),
                                            [this] (const SanctionItem& s) { return ! current.seenSanctionIds.contains (s.id); }));
}

bool AppStore::isSuspendedAt (int64_t nowMs) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (! current.me.has_value() || ! current.me->suspension.has_value())
        return false;

    const auto& s = *current.me->suspension;
    // A suspension without an end time counts as running. The end itself is exclusive: one that
    // ends at 5000 ms holds at 4999 and is over at 5000.
    return s.permanent || ! s.until.has_value() || parseIsoTime (*s.until) > nowMs;
}

//==============================================================================
void AppStore::notifyChanged (Change what)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Listeners run before this returns and may read the store, so call it only when the state is
    // consistent.
    listeners.call ([what] (Listener& l) { l.storeChanged (what); });
}

void AppStore::notifyNotice (const Notice& notice)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    listeners.call ([&notice] (Listener& l) { l.noticeReceived (notice); });
}

void AppStore::setMe (const Me& user)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    current.me = user;
    // Here me is the Change value that names the part, not the user; the other notifications
    // follow the same pattern.
    notifyChanged (me);
}

// Only copies the values and marks the config as present; the caller has to notify.
void AppStore::applyConfig (const Config& c)
{
    current.minBuild = c.minBuild;
    current.latestBuild = c.latestBuild;
    current.latencyCoefficient = c.latencyCoefficient;
    current.discordUrl = c.discordUrl;
    current.termsVersion = c.termsVersion;
    current.hasConfig = true;
}

void AppStore::setConfig (const Config& c)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    applyConfig (c);
    notifyChanged (config);
}

void AppStore::setPublicRooms (std::vector<Room> rooms)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    removeEmptyRooms (rooms);
    current.publicRooms = std::move (rooms);
    // Tells a list that was loaded and is empty from one that has not been loaded yet.
    current.publicRoomsLoaded = true;
    notifyChanged (publicRooms);
}

// A listed room is replaced where it stands, so the list does not jump, and a new one goes to the
// front. Does not notify.
void AppStore::insertPublicRoom (const Room& room)
{
    for (auto& listed : current.publicRooms)
        if (listed.id == room.id)
        {
            listed = room;
            return;
        }
    current.publicRooms.insert (current.publicRooms.begin(), room);
}

void AppStore::upsertPublicRoom (const Room& room)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Keeps rooms without members out of the list, as setPublicRooms does, so an update that
    // reports 0 members removes the room.
    if (room.memberCount <= 0)
    {
        removePublicRoom (room.id);
        return;
    }
    insertPublicRoom (room);
    notifyChanged (publicRooms);
}

void AppStore::removePublicRoom (const juce::String& roomId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (eraseById (current.publicRooms, roomId))
        notifyChanged (publicRooms);
}

void AppStore::setMyJoinRequest (const juce::String& roomId, const juce::String& until)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // A room that is not listed is ignored, without a notification.
    for (auto& room : current.publicRooms)
        if (room.id == roomId)
        {
            room.myJoinRequestUntil = until;
            notifyChanged (publicRooms);
            return;
        }
}

void AppStore::setFriends (std::vector<Friend> list)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sortFriends (list);
    current.friends = std::move (list);
    notifyChanged (friends);
}

void AppStore::upsertFriend (const Friend& entry)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto& list = current.friends;
    const auto found = std::find_if (list.begin(), list.end(), [&] (const Friend& f) { return f.user.id == entry.user.id; });
    if (found != list.end())
        *found = entry;
    else
        list.push_back (entry);
    // Sorted again even after a replacement, because the changed entry may belong elsewhere in the
    // order.
    sortFriends (list);
    notifyChanged (friends);
}

void AppStore::setFriendRequests (std::vector<FriendRequest> requests)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    current.friendRequests = std::move (requests);
    notifyChanged (friendRequests);
}

void AppStore::removeFriendRequest (const juce::String& requestId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    eraseById (current.friendRequests, requestId);
    notifyChanged (friendRequests);
}

// A request already listed is left alone, so adding it twice is harmless. The position is capped
// at the list's size: position 5 in a list of 2 appends.
void AppStore::addFriendRequest (const FriendRequest& request, size_t position)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto& list = current.friendRequests;
    if (containsId (list, request.id))
        return;
    list.insert (list.begin() + static_cast<std::ptrdiff_t> (std::min (position, list.size())), request);
    notifyChanged (friendRequests);
}

void AppStore::setUnreadNotifications (bool unread)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (current.hasUnreadNotifications == unread)
        return;
    current.hasUnreadNotifications = unread;
    notifyChanged (unreadNotifications);
}

void AppStore::setNotifications (std::vector<ServerNotification> list)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Filtered on the way in, so readers of the state see only notifications that can be shown.
    list.erase (std::remove_if (list.begin(), list.end(), [] (const ServerNotification& n) { return ! review::isShownNotification (n); }),
                list.end());
    current.notifications = std::move (list);
    notifyChanged (notifications);
}

void AppStore::setPendingReviews (std::optional<PendingReviews> prompt)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // A prompt without users becomes no prompt, so a stored prompt names at least one user.
    // removePendingReview keeps the same rule when it takes out the last one.
    if (prompt.has_value() && prompt->userIds.isEmpty())
        prompt.reset();
    // Going from no prompt to no prompt is not a change.
    if (! prompt.has_value() && ! current.pendingReviews.has_value())
        return;
    current.pendingReviews = std::move (prompt);
    notifyChanged (pendingReviews);
}

void AppStore::removePendingReview (const juce::String& userId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto& prompt = current.pendingReviews;
    if (! prompt.has_value() || ! prompt->userIds.contains (userId))
        return;
    prompt->userIds.removeString (userId);
    if (prompt->userIds.isEmpty())
        prompt.reset();
    notifyChanged (pendingReviews);
}

void AppStore::removeInvite (const juce::String& inviteId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (eraseById (current.invites, inviteId))
        notifyChanged (invites);
}

void AppStore::enteringRoom (const juce::String& roomId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // An empty id means joining by code, where the room is unknown until the answer, so such joins
    // are only counted. A known room gets a fresh record, which discards news from an earlier
    // attempt.
    if (roomId.isEmpty())
        ++codeJoinsInFlight;
    else
        roomsBeingEntered[roomId] = {};
}

void AppStore::joinAnswered()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // When the last join by code is over, the records made on suspicion for other rooms go;
    // records of rooms entered by id stay. Call setCurrentRoom first, or the news kept for the
    // joined room is lost. The first test keeps the count from going below 0.
    if (codeJoinsInFlight > 0 && --codeJoinsInFlight == 0)
        std::erase_if (roomsBeingEntered, [] (const auto& entry) { return entry.second.byCode; });
}

// Finds the record in which news about a room being entered is kept, or returns null if the room
// is not being entered. While a join by code is out, any room could be the one, so a record is
// made for whichever room is asked about.
AppStore::Entering* AppStore::enteringOf (const juce::String& roomId)
{
    if (const auto entered = roomsBeingEntered.find (roomId); entered != roomsBeingEntered.end())
        return &entered->second;
    if (codeJoinsInFlight == 0)
        return nullptr;
    auto& entering = roomsBeingEntered[roomId];
    entering.byCode = true;
    return &entering;
}

void AppStore::setCurrentRoom (std::optional<RoomDetail> room)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (! room.has_value())
    {
        leaveCurrentRoom();
        return;
    }

    // The answer may be older than news that came while it was on its way, so that news is applied
    // before the room is stored.
    if (const auto entered = roomsBeingEntered.find (room->id); entered != roomsBeingEntered.end())
    {
        // Both values are taken out first, because erasing the entry destroys them.
        auto newer = std::move (entered->second.newer);
        const auto gone = entered->second.gone;
        roomsBeingEntered.erase (entered);
        // Being gone outranks a newer version, so the room is not shown even if both arrived.
        if (gone.has_value())
        {
            // The room the join left for goes as well: the caller has left it on the service.
            leaveCurrentRoom();
            notifyNotice ({ *gone, room->id, room->title, std::nullopt });
            return;
        }
        if (newer.has_value())
            room = std::move (newer);
    }

    // Compared before current is overwritten. An update of the same room keeps its join requests,
    // while a different room must not inherit them.
    const bool isNew = ! current.currentRoom.has_value() || current.currentRoom->id != room->id;
    if (room->id == staleRoomId) // entered again: a hello naming it is right
        staleRoomId = {};
    // Stored before the notifications below, so a listener told about cleared invites or requests
    // already finds the new room.
    current.currentRoom = std::move (room);

    if (isNew)
    {
        current.joinRequests.clear();
        if (! current.invites.empty())
        {
            current.invites.clear();
            notifyChanged (invites);
        }
        notifyChanged (joinRequests);
    }
    notifyChanged (currentRoom);
}

void AppStore::leaveCurrentRoom()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Nothing to clear means no notification, so leaving twice is harmless. Join requests left
    // without a room are still cleared.
    if (! current.currentRoom.has_value() && current.joinRequests.empty())
        return;
    current.currentRoom.reset();
    current.joinRequests.clear();
    notifyChanged (joinRequests);
    notifyChanged (currentRoom);
}

void AppStore::setJoinRequests (std::vector<JoinRequest> requests)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    current.joinRequests = std::move (requests);
    notifyChanged (joinRequests);
}

void AppStore::removeJoinRequest (const juce::String& requestId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (eraseById (current.joinRequests, requestId))
        notifyChanged (joinRequests);
}

void AppStore::markSanctionsSeen (const juce::StringArray& ids)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Several new ids cause one notification, and ids already seen cause none.
    bool added = false;
    for (const auto& id : ids)
        if (! current.seenSanctionIds.contains (id))
        {
            current.seenSanctionIds.add (id);
            added = true;
        }
    if (added)
        notifyChanged (sanctionNotices);
}

void AppStore::setMyPhotoVersion (std::optional<juce::String> version)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The photo version lives in the user record, so without a signed-in user there is nothing to
    // change.
    if (! current.me.has_value() || current.me->photoVersion == version)
        return;
    current.me->photoVersion = std::move (version);
    notifyChanged (me);
}

void AppStore::setSuspension (std::optional<Suspension> suspension)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Needs a user to attach to. An empty value lifts the suspension, and unlike the photo
    // version, an equal value still notifies.
    if (! current.me.has_value())
        return;
    current.me->suspension = std::move (suspension);
    notifyChanged (me);
}

void AppStore::setMyRtt (int ms)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (current.myRttMs == ms)
        return;
    current.myRttMs = ms;
    notifyChanged (myRtt);
}

void AppStore::setVstMode (bool active, const juce::String& host)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (current.vstMode == active && current.vstHost == host)
        return;
    current.vstMode = active;
    current.vstHost = host;
    notifyChanged (vstMode);
}

void AppStore::setMicPermission (int status)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (current.micPermission == status)
        return;
    current.micPermission = status;
    notifyChanged (micPermission);
}

// Repeated equal readings stay silent, so listeners run only when the quality differs.
void AppStore::setNetQuality (const net::Quality& quality)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (current.netQuality == quality)
        return;
    current.netQuality = quality;
    notifyChanged (netQuality);
}

// Returns the state to its defaults but carries over the plug-in mode and host, the microphone
// permission and the network quality. Those four keep their values, so their changes are missing
// from the list below.
void AppStore::reset()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    State fresh;
    fresh.vstMode = current.vstMode;
    fresh.vstHost = current.vstHost;
    fresh.micPermission = current.micPermission;
    fresh.netQuality = current.netQuality;
    current = std::move (fresh);
    // These live outside State and need clearing by hand; otherwise news kept before the reset
    // could still be applied to a room set after it.
    roomsBeingEntered.clear();
    codeJoinsInFlight = 0;

    // Runs after the whole state is replaced, so no listener sees a mix of old and new. A new part
    // of the state that is reset here needs its Change added to this list.
    for (auto id : { me, config, publicRooms, friends, friendRequests, unreadNotifications, invites, currentRoom,
                     joinRequests, realtimeState, myRtt, sanctionNotices, notifications, pendingReviews })
        notifyChanged (id);
}

} // namespace ravu::core
