// The application store's side of the realtime channel: the connection state, the hello
// snapshot and the 21 event types.

#include "core/app/AppStore.h"

#include "core/base/ThreadCheck.h"
#include "core/model/RecordLists.h"
#include "core/model/ReviewItems.h"

#include <algorithm>

namespace ravu::core
{

namespace
{

// Only these kinds enter the store. A sanctionNotice event of another kind is dropped whole, so it
// touches neither the notice list, the seen marks nor the photo version.
bool isNoticeKind (const juce::String& kind)
{
    return kind == "warning" || kind == "suspension" || kind == "photo_removal";
}

} // namespace

// With no room held this is false for every id, the empty one included.
bool AppStore::matchesCurrentRoom (const juce::String& roomId) const
{
    return current.currentRoom.has_value() && current.currentRoom->id == roomId;
}

// Only the step from false to true is told: two friend requests in a row send unreadNotifications
// once. The flag is never lowered here; a hello overwrites it.
void AppStore::raiseUnreadFlag()
{
    if (current.hasUnreadNotifications)
        return;
    current.hasUnreadNotifications = true;
    notifyChanged (unreadNotifications);
}

// Keeps the newest room detail for a join still waiting for its answer. A room that is not being
// entered has no entry and is ignored, and so is everything while nobody is signed in, as there is
// no id to look for among the members.
void AppStore::holdWhileEntering (const RoomDetail& room)
{
    if (! current.me.has_value())
        return;

    // Only the members hear of a room's changes: one that names the user came after the join.
    const auto& myId = current.me->id;
    if (std::any_of (room.members.begin(), room.members.end(), [&] (const RoomMember& m) { return m.user.id == myId; }))
        if (auto* entering = enteringOf (room.id))
            entering->newer = room;
}

void AppStore::dropCurrentRoomWithNotice (const juce::String& roomId, NoticeKind kind)
{
    // Only a member hears of it: the join on its way got the user in, and out again.
    if (auto* entering = enteringOf (roomId))
        entering->gone = kind;

    // The mark above is set before this check on purpose: during a join the room is not current
    // yet, so the kick or close sends no notice here and is left for setCurrentRoom to act on.
    if (! matchesCurrentRoom (roomId))
        return;
    // The title is copied out first, because the notice goes out after the room has been left.
    const auto title = current.currentRoom->title;
    leaveCurrentRoom();
    notifyNotice ({ kind, roomId, title, std::nullopt });
}

// Keeps two flags that let the next hello tell a regained connection from a first one. The first
// connection of a run leaves reconnected false; being replaced forgets the loss, so connecting
// again by choice afterwards does not count as a reconnection either.
void AppStore::realtimeStateChanged (Realtime::State s)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (current.realtimeState == s)
        return;
    // A reconnection whose token was refused and renewed passes through off and connecting.
    if (s == Realtime::Reconnecting)
        lostSinceConnected = true;
    // Traced for connected, reconnecting, off, connecting, connected: the loss is set at
    // reconnecting, outlives off and connecting, and makes this true at the last step. It has to
    // be read before the lines below clear it.
    reconnected = s == Realtime::Connected && lostSinceConnected;
    if (s == Realtime::Connected || s == Realtime::Replaced)
        lostSinceConnected = false;
    current.realtimeState = s;
    notifyChanged (realtimeState);
}

// Worked example: the hello lists a, b and the store holds b, c (seen) and d (not seen). The
// result is b, a, c: b is not doubled, c is kept because it was seen, and d goes because the
// service no longer reports it.
void AppStore::mergeHelloSanctions (const std::vector<SanctionItem>& fromHello)
{
    // The service lists oldest first; the store keeps the newest first. Notices the user has
    // seen stay listed even when the snapshot no longer carries them.
    std::vector<SanctionItem> merged (fromHello.rbegin(), fromHello.rend());
    auto inHello = [&] (const juce::String& id)
    {
        return std::any_of (fromHello.begin(), fromHello.end(), [&] (const SanctionItem& s) { return s.id == id; });
    };

    for (const auto& held : current.sanctionNotices)
        if (current.seenSanctionIds.contains (held.id) && ! inHello (held.id))
            merged.push_back (held);

    // A notice the service still sends loses its seen mark, so it has to be marked seen again.
    // Marks of the notices kept from before stay, which is what carries them through the next
    // hello.
    for (const auto& s : fromHello)
        current.seenSanctionIds.removeString (s.id);

    current.sanctionNotices = std::move (merged);
}

// Replaces the parts of the state that a hello carries, then tells the listeners, then sends at
// most one notice about the room. Public rooms, friend requests, notifications and pending reviews
// are not touched.
void AppStore::helloReceived (const HomeSnapshot& hello)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Copied by value, since the room they come from is overwritten below and the notices still
    // need its id and title.
    const auto prevRoomId = current.currentRoom.has_value() ? current.currentRoom->id : juce::String();
    const auto prevRoomTitle = current.currentRoom.has_value() ? current.currentRoom->title : juce::String();

    // Used up by this hello, so a second hello on the same connection cannot report the room as
    // lost again.
    const bool wasReconnected = reconnected;
    reconnected = false;

    // The first hello settles the question of the room left at quit, whichever room it reports:
    // the id is cleared either way. Only when the service still has the user in that very room is
    // the room withheld from the store and handed to onStaleRoom.
    juce::String staleLeft;
    if (staleRoomId.isNotEmpty())
    {
        if (hello.currentRoom.has_value() && hello.currentRoom->id == staleRoomId)
            staleLeft = staleRoomId;
        staleRoomId = {};
    }

    // All parts are written before the first notification, so a listener called for me already
    // reads the new config, room and friends.
    current.me = hello.me;
    applyConfig (hello.config);
    current.currentRoom = staleLeft.isEmpty() ? hello.currentRoom : std::nullopt;
    // The snapshot's room counts as an update too: if a join of it is on its way, its later answer
    // must not put back an older member list.
    if (current.currentRoom.has_value())
        holdWhileEntering (*current.currentRoom);
    current.joinRequests = staleLeft.isEmpty() ? hello.joinRequests : std::vector<JoinRequest> {};
    current.friends = hello.friends;
    sortFriends (current.friends);
    current.hasUnreadNotifications = hello.hasUnreadNotifications;
    current.invites = hello.pendingInvites;
    mergeHelloSanctions (hello.sanctionNotices);

    // AuthController rechecks the terms when told of me, which compares the user's version with
    // the one in the config; both are in place by now.
    for (auto id : { me, config, currentRoom, joinRequests, friends, unreadNotifications, invites, sanctionNotices })
        notifyChanged (id);

    const auto& room = current.currentRoom;
    // Going from room A to room B gives a notice naming B. Staying in A gives none, and neither
    // does finding a room where none was held before.
    if (prevRoomId.isNotEmpty() && room.has_value() && room->id != prevRoomId)
        notifyNotice ({ roomChangedWhileAway, room->id, room->title, std::nullopt });

    // Told only after a real loss of the connection, and not when the room is missing because it
    // was withheld above as the one already left.
    if (wasReconnected && prevRoomId.isNotEmpty() && ! room.has_value() && staleLeft.isEmpty())
        notifyNotice ({ roomLostWhileAway, prevRoomId, prevRoomTitle, std::nullopt });

    // Called after the state is complete and the changes are told, so the callback may read the
    // store.
    if (staleLeft.isNotEmpty() && onStaleRoom)
        onStaleRoom (staleLeft);

    listeners.call ([] (Listener& l) { l.storeResynced(); });
}

// Turns one event into store changes. An event whose optional payload is absent is ignored, except
// for suspensionUpdated, where absence is itself the news: the suspension is over.
void AppStore::eventReceived (const Realtime::Event& e)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    switch (e.type)
    {
        case Realtime::EventType::roomsAdded:
        case Realtime::EventType::roomsUpdated:
            if (e.room.has_value())
                upsertPublicRoom (*e.room);
            break;

        case Realtime::EventType::roomsRemoved:
            removePublicRoom (e.roomId);
            break;

        // The update is offered to a waiting join before the match with the current room, because
        // a room being entered does not match yet and would otherwise be lost.
        case Realtime::EventType::roomUpdated:
            if (e.roomDetail.has_value())
                holdWhileEntering (*e.roomDetail);
            if (e.roomDetail.has_value() && matchesCurrentRoom (e.roomDetail->id))
            {
                current.currentRoom = *e.roomDetail;
                // Raised before listeners run, so one that compares the count already sees this
                // update.
                ++roomUpdatesTaken;
                notifyChanged (currentRoom);
            }
            break;

        case Realtime::EventType::roomKicked:      dropCurrentRoomWithNotice (e.roomId, kicked); break;
        case Realtime::EventType::roomClosed: dropCurrentRoomWithNotice (e.roomId, roomClosed); break;
        case Realtime::EventType::roomLeft:   dropCurrentRoomWithNotice (e.roomId, roomLeft); break;

        case Realtime::EventType::joinRequestReceived:
            if (e.joinRequest.has_value() && ! std::any_of (current.joinRequests.begin(), current.joinRequests.end(),
                                                             [&] (const JoinRequest& r) { return r.id == e.joinRequest->id; }))
            {
                current.joinRequests.push_back (*e.joinRequest);
                notifyChanged (joinRequests);
            }
            break;

        case Realtime::EventType::joinRequestRemoved:
            removeJoinRequest (e.requestId);
            break;

        case Realtime::EventType::joinRequestAccepted:
            if (e.roomDetail.has_value())
            {
                const auto room = *e.roomDetail;
                setCurrentRoom (room);
                notifyNotice ({ joinAccepted, room.id, room.title, std::nullopt });
            }
            break;

        case Realtime::EventType::friendUpdated:
        case Realtime::EventType::friendAdded:
            if (e.friendEntry.has_value())
                upsertFriend (*e.friendEntry);
            break;

        // The change is sent without asking whether the id was in the list, as list setters do.
        case Realtime::EventType::friendRemoved:
            removeFriend (current.friends, e.userId);
            notifyChanged (friends);
            break;

        case Realtime::EventType::friendRequestReceived:
            if (e.friendRequest.has_value())
            {
                // A request the list answer already brought is not listed twice.
                std::erase_if (current.friendRequests, [&] (const FriendRequest& r) { return r.id == e.friendRequest->id; });
                current.friendRequests.insert (current.friendRequests.begin(), *e.friendRequest);
                notifyChanged (friendRequests);
                raiseUnreadFlag();
            }
            break;

        case Realtime::EventType::inviteReceived:
            // An invite that comes while the user is in a room is dropped: it is neither listed
            // nor noticed.
            if (! current.currentRoom.has_value() && e.invite.has_value())
            {
                current.invites.push_back (*e.invite);
                notifyChanged (invites);
                notifyNotice ({ inviteReceived, e.invite->room.id, e.invite->room.title, *e.invite });
            }
            break;

        case Realtime::EventType::inviteExpired:
            removeInvite (e.inviteId);
            break;

        case Realtime::EventType::configUpdated:
            if (e.config.has_value())
                setConfig (*e.config);
            break;

        case Realtime::EventType::chatMessage:
            // Chat lines are passed through and not kept; those of another room, such as one just
            // left, stop here.
            if (e.chatMessage.has_value() && matchesCurrentRoom (e.chatMessage->roomId))
                listeners.call ([&] (Listener& l) { l.chatMessageReceived (*e.chatMessage); });
            break;

        case Realtime::EventType::sanctionNotice:
            if (e.sanction.has_value() && isNoticeKind (e.sanction->kind))
            {
                const auto& s = *e.sanction;
                // A photo removal takes the held photo version away at once instead of waiting for
                // a new profile. A voided one leaves the photo alone.
                if (s.kind == "photo_removal" && s.status != "voided" && current.me.has_value()
                    && current.me->photoVersion.has_value())
                {
                    current.me->photoVersion.reset();
                    notifyChanged (me);
                }
                // A notice may come again with the same id, for example with a new status: the old
                // entry is replaced, the new one goes to the front and counts as unseen again.
                removeSanction (current.sanctionNotices, s.id);
                current.sanctionNotices.insert (current.sanctionNotices.begin(), s);
                current.seenSanctionIds.removeString (s.id);
                notifyChanged (sanctionNotices);
            }
            break;

        case Realtime::EventType::suspensionUpdated:
            if (current.me.has_value())
            {
                current.me->suspension = e.suspension;
                notifyChanged (me);
            }
            break;

        case Realtime::EventType::notificationReceived:
            // Notifications that are not meant to be shown are dropped before the unread flag, so
            // they cannot raise it with nothing new in the list.
            if (e.notification.has_value() && review::isShownNotification (*e.notification))
            {
                auto& list = current.notifications;
                list.erase (std::remove_if (list.begin(), list.end(),
                                            [&] (const ServerNotification& n) { return n.id == e.notification->id; }),
                            list.end());
                list.insert (list.begin(), *e.notification);
                notifyChanged (notifications);
                raiseUnreadFlag();
            }
            break;

        default:
            break; // unknown event names
    }
}

} // namespace ravu::core
