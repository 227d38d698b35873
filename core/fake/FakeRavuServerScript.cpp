/*
 * Plays the part of other people on the fake server by changing rooms, members, presence, invites
 * and requests, and publishing the results to the user. It works in two ways: a timer that re-arms
 * itself and tries one random event per tick, and direct calls that set up one specific event.
 * Both work on the same rooms, accounts and invites. To keep the timer from undoing what a direct
 * call has set up, the tick passes over rooms reserved in protectedRooms, rooms the user has an
 * open invite to, and friends listed in heldOnline.
 */
#include "core/fake/FakeRavuServer.h"

#include "core/base/IsoTime.h"
#include "core/base/ThreadCheck.h"

namespace ravu::core
{

// Safe to call repeatedly with the same value: switching on twice still leaves one pending tick,
// because scheduleScriptTick() returns early while scriptTaskId is set. Clearing the id after the
// cancel is what allows a later restart.
void FakeRavuServer::setScriptEnabled (bool on)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    options.script = on;
    if (on)
        scheduleScriptTick();
    else
    {
        scheduler.cancel (scriptTaskId);
        scriptTaskId = 0;
    }
}

void FakeRavuServer::scheduleScriptTick()
{
    if (! options.script || scriptTaskId != 0)
        return;

    // At speed 1 the delay is 6000 to 11999 ms, at speed 2 it is 3000 to 5999. The floor of 0.1
    // avoids a division by zero and caps the wait just under 120000.
    const auto delay = static_cast<int> ((6000 + rng.nextInt (6000)) / std::max (options.speed, 0.1));
    scriptTaskId = later (delay, [this]
    {
        // The id must be zero before rescheduling, or scheduleScriptTick() would take this
        // finished task for a pending one and the script would stop. If the script was switched
        // off during the tick, the same call ends the chain.
        scriptTaskId = 0;
        runScriptTick();
        scheduleScriptTick();
    });
}

// Tries one of six equally likely events. A tick whose event finds nobody suitable does nothing;
// no other event is tried in its place.
void FakeRavuServer::runScriptTick()
{
    if (socketUser.isEmpty() || ! socketOpen)
        return;

    const auto now = scheduler.now();
    const auto* myRoom = roomOf (socketUser);

    // Rooms the script may alter. The user's own room is excluded so that members don't come and
    // go around them, and a reservation stops counting once its time is reached, even though its
    // entry stays in the map.
    std::vector<RoomRecord*> candidates;
    for (auto& [id, r] : rooms)
    {
        auto guard = protectedRooms.find (id);
        const bool openInvite = std::any_of (invites.begin(), invites.end(), [&] (const InviteRecord& inv)
                                             { return inv.roomId == id && inv.to == socketUser && inv.status.isEmpty(); });
        if (r.type == "public" && &r != myRoom && ! id.startsWith ("r_code_") && (guard == protectedRooms.end() || guard->second <= now)
            && ! openInvite)
            candidates.push_back (&r);
    }

    switch (rng.nextInt (6))
    {
        case 0:
        {
            // Only people with an account who sit in no room and aren't friends of the user
            // qualify. If the picked room has no seat for the joiner, the tick ends without trying
            // another room.
            juce::StringArray free;
            for (const auto& j : joiners)
                if (account (j) != nullptr && roomOf (j) == nullptr && ! areFriends (socketUser, j))
                    free.add (j);
            if (free.isEmpty())
                break;

            const auto joiner = free[rng.nextInt (free.size())];
            if (candidates.empty())
                break;

            auto& r = *candidates[static_cast<size_t> (rng.nextInt (static_cast<int> (candidates.size())))];
            if (hasSeatFor (r, joiner))
            {
                r.members.push_back ({ joiner, now });
                publishRoomUpdated (r, true);
                publishFriendUpdated (joiner);
            }
            break;
        }
        case 1:
        {
            if (candidates.empty())
                break;

            auto& r = *candidates[static_cast<size_t> (rng.nextInt (static_cast<int> (candidates.size())))];
            // The first member who is neither host nor friend leaves, so the room keeps its host
            // and friends don't vanish from it.
            for (const auto& m : r.members)
                if (m.user != r.host && ! areFriends (socketUser, m.user))
                {
                    // Copied because m refers to an element of r.members, which removeMember()
                    // changes. The loop must also end after the removal, as its iterators may no
                    // longer be valid.
                    const auto leaving = m.user;
                    removeMember (r, leaving);
                    publishRoomUpdated (r, true);
                    publishFriendUpdated (leaving);
                    break;
                }
            break;
        }
        case 2:
            // Opens the first extra room whose host has an account and is in no room. A host who
            // is already seated makes the loop move on to the next entry.
            for (const auto& entry : extraRooms)
            {
                const auto host = entry.getProperty ("host", {}).toString();
                if (account (host) == nullptr || roomOf (host) != nullptr)
                    continue;

                RoomRecord r;
                r.id = newId ("r_");
                auto* o = entry.getDynamicObject();
                r.entryMode = o->hasProperty ("entry_mode") ? o->getProperty ("entry_mode").toString() : juce::String ("instant");
                r.title = entry.getProperty ("title", {}).toString();
                r.description = entry.getProperty ("description", {}).toString();
                r.capacity = o->hasProperty ("capacity") ? static_cast<int> (o->getProperty ("capacity")) : 6;
                r.host = host;
                r.groupName = "ravu-fake-" + r.id;
                r.createdAt = now;
                // This mark has two effects: canJoin() refuses the room, and event 3 may close it
                // again.
                r.scripted = true;
                // Members who already sit in another room are left out, so opening this one
                // doesn't seat them twice.
                if (const auto* members = entry.getProperty ("members", {}).getArray())
                    for (const auto& m : *members)
                        if (roomOf (m.toString()) == nullptr)
                            r.members.push_back ({ m.toString(), now });

                // std::move is only a cast here, so r.id is still intact when it is used as the
                // key. After the assignment r is moved from, which is why the stored copy is
                // published.
                auto& stored = rooms[r.id] = std::move (r);
                publishRoomListEntry ("rooms.added", stored);
                break;
            }
            break;
        case 3:
            // Only rooms opened by event 2 are closed, at most one per tick; seeded rooms stay.
            for (auto* r : candidates)
                if (r->scripted)
                {
                    closeRoom (r->id, false);
                    break;
                }
            break;
        case 4:
        {
            // Friends in a room are skipped, since a member shouldn't appear offline, and so are
            // those that bringFriendOnline() holds online.
            juce::StringArray eligible;
            for (const auto& [userId, entry] : seedFriends)
                if (account (userId) != nullptr && roomOf (userId) == nullptr && heldOnline.count (userId) == 0)
                    eligible.add (userId);
            if (eligible.isEmpty())
                break;

            auto* a = account (eligible[rng.nextInt (eligible.size())]);
            // The last-seen time is set only when going from online to offline.
            if (a->online)
                a->lastSeenAt = now;
            a->online = ! a->online;
            publishFriendUpdated (a->id);
            break;
        }
        // Reached only for 5, and nextBool() halves that, so about one tick in twelve asks for a
        // join request while the user hosts an approval room.
        default:
            if (myRoom != nullptr && myRoom->host == socketUser && myRoom->entryMode == juce::String ("approval") && rng.nextBool())
                simulateJoinRequest();
            break;
    }
}

// Tells whether userId could enter directly, without approval. With a companionId, the companion
// must be in the room already or fit in together with the user.
bool FakeRavuServer::canJoin (const RoomRecord& r, const juce::String& userId, const juce::String& companionId) const
{
    if (r.type != "public" || r.entryMode == juce::String ("approval") || r.scripted || r.id.startsWith ("r_code_"))
        return false;
    if (r.kicked.count (userId) > 0 || eitherBlocked (userId, r.host) || isMember (r, userId))
        return false;
    if (companionId.isEmpty() || isMember (r, companionId))
        return hasSeatFor (r, userId);
    if (! hasSeatFor (r, companionId))
        return false;

    // The companion is seated in a copy first, so the second check counts both people while the
    // real room stays unchanged.
    auto withCompanion = r;
    withCompanion.members.push_back ({ companionId, 0 });
    return hasSeatFor (withCompanion, userId);
}

// The record is stored at once and delivered 3000 ms later. Its empty status makes it count as
// open from the start, which already blocks a second invite from the same person and keeps the
// script away from the room. The task captures the id, not a reference, because invites may
// reallocate before it runs.
void FakeRavuServer::sendSimulatedInvite (const juce::String& inviterId, const RoomRecord& r)
{
    const auto now = scheduler.now();
    const InviteRecord record { newId ("inv_"), inviterId, socketUser, r.id, now, now + 3000, false, {} };
    invites.push_back (record);
    later (3000, [this, id = record.id] { deliverInvite (id); });
}

// Sends a request from the first suitable joiner, or does nothing. A request on record in either
// direction rules a joiner out, whatever its two flags say.
void FakeRavuServer::simulateFriendRequest()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    for (const auto& j : joiners)
    {
        const bool related = std::any_of (friendRequests.begin(), friendRequests.end(), [&] (const FriendRequestRecord& r)
                                          { return (r.from == j && r.to == socketUser) || (r.from == socketUser && r.to == j); });
        if (account (j) == nullptr || areFriends (socketUser, j) || hasBlocked (socketUser, j) || related)
            continue;

        const FriendRequestRecord request { newId ("fr_"), j, socketUser, scheduler.now(), false, false };
        friendRequests.push_back (request);
        publish (socketUser, "friend_request.received", toJson (friendRequestView (request)));
        return;
    }
}

// Prefers an inviter who already sits in a room the user can join. Failing that, it moves an
// inviter into such a room, so the invite comes from someone who is really there. Does nothing
// when the user is in a room.
void FakeRavuServer::simulateFriendInvite()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (socketUser.isEmpty() || roomOf (socketUser) != nullptr)
        return;

    const auto skip = [this] (const juce::String& inviter)
    {
        return account (inviter) == nullptr || ! areFriends (socketUser, inviter)
               || std::any_of (invites.begin(), invites.end(), [&] (const InviteRecord& r)
                               { return r.from == inviter && r.to == socketUser && r.status.isEmpty(); });
    };

    for (const auto& inviter : inviters)
        if (! skip (inviter))
            if (auto* r = roomOf (inviter); r != nullptr && canJoin (*r, socketUser, inviter) && ! hasOpenInvite (r->id, socketUser))
                return sendSimulatedInvite (inviter, *r);

    for (const auto& inviter : inviters)
    {
        if (skip (inviter))
            continue;

        auto* current = roomOf (inviter);
        // A host is never moved, as that would take the host away from their own room.
        if (current != nullptr && current->host == inviter)
            continue;

        RoomRecord* target = nullptr;
        for (auto& [id, r] : rooms)
            if (&r != current && canJoin (r, socketUser, inviter) && ! hasOpenInvite (id, socketUser))
            {
                target = &r;
                break;
            }
        if (target == nullptr)
            continue;

        if (current != nullptr)
        {
            // The id is copied because removing a member may remove the room too; current must not
            // be used afterwards, so the room is looked up again before publishing.
            const auto currentId = current->id;
            removeMember (*current, inviter);
            if (auto* still = room (currentId))
                publishRoomUpdated (*still, true);
        }

        account (inviter)->online = true;
        target->members.push_back ({ inviter, scheduler.now() });
        publishRoomUpdated (*target, true);
        publishFriendUpdated (inviter);
        return sendSimulatedInvite (inviter, *target);
    }
}

// Returns the id of a friend who is now online and in no room, or an empty string. Friends with an
// unanswered invite from the user are passed over.
juce::String FakeRavuServer::bringFriendOnline (const juce::StringArray& exclude)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto me = signedInUserId();
    if (me.isEmpty())
        return {};

    const auto friends = friendIdsOf (me);

    const auto skip = [&] (const juce::String& f)
    {
        return exclude.contains (f) || account (f) == nullptr
               || std::any_of (invites.begin(), invites.end(), [&] (const InviteRecord& r) { return r.from == me && r.to == f && r.status.isEmpty(); });
    };

    juce::String taken;
    for (const auto& f : friends)
        if (! skip (f) && roomOf (f) == nullptr)
        {
            taken = f;
            break;
        }

    // Only when no friend is free is one taken out of a room, and never a host.
    if (taken.isEmpty())
        for (const auto& f : friends)
            if (auto* r = roomOf (f); ! skip (f) && r != nullptr && r->host != f)
            {
                const auto roomId = r->id;
                removeMember (*r, f);
                if (auto* still = room (roomId))
                    publishRoomUpdated (*still, true);
                taken = f;
                break;
            }

    if (taken.isEmpty())
        return {};

    auto* a = account (taken);
    a->online = true;
    a->settings.roomInvites = "friends";
    // Keeps event 4 of the script from switching this friend offline again.
    heldOnline.insert (taken);
    publishFriendUpdated (taken);
    return taken;
}

// Finds a room the user can enter directly and reserves it against the script. With the clock at
// 1000 and protectMs 5000, the script leaves it alone until 6000.
std::optional<FakeRavuServer::JoinableRoom> FakeRavuServer::findJoinableRoom (bool needOtherMember, const juce::StringArray& exclude,
                                                                              int protectMs)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto me = signedInUserId();
    if (me.isEmpty())
        return std::nullopt;

    for (const auto& [id, r] : rooms)
    {
        if (exclude.contains (id) || ! canJoin (r, me, {}))
            continue;

        auto other = std::find_if (r.members.begin(), r.members.end(), [&] (const MemberEntry& m) { return m.user != me; });
        if (needOtherMember && other == r.members.end())
            continue;

        protectedRooms[id] = scheduler.now() + protectMs;
        // canJoin() has already refused rooms containing the user, so the other person is simply
        // the first member; an empty room yields a blank UserPublic.
        return JoinableRoom { id, other != r.members.end() ? userPublic (other->user) : UserPublic {} };
    }

    return std::nullopt;
}

// Checks the room itself, so it can be called outside the script. A requester with any request
// still on record is skipped, and the expiry task uses the same 60000 ms as the record.
void FakeRavuServer::simulateJoinRequest()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto* r = roomOf (socketUser);
    if (r == nullptr || r->host != socketUser || r->type != "public" || r->entryMode != juce::String ("approval"))
        return;

    for (const auto& u : joinRequesters)
    {
        const bool pending = std::any_of (joinRequests.begin(), joinRequests.end(), [&] (const JoinRequestRecord& q) { return q.user == u; });
        if (account (u) == nullptr || roomOf (u) != nullptr || pending)
            continue;

        account (u)->online = true;
        const auto now = scheduler.now();
        const JoinRequestRecord request { newId ("jr_"), r->id, u, false, now, now + 60000 };
        joinRequests.push_back (request);
        publish (socketUser, "join_request.received", toJson (joinRequestView (request)));
        later (60000, [this, id = request.id] { expireJoinRequest (id); });
        return;
    }
}

} // namespace ravu::core
