/*
 * Moves the simulated world along: presence, room membership, join requests, invites and
 * friendships. Route handlers call in directly, while timers queued with later return with a
 * record id and check again that the record and its conditions still hold. Membership changes go
 * through addMember and removeMember, which also settle the user's requests and invites, and
 * callers then publish the room and friend updates. A room that loses its last member is closed
 * and removed.
 */
#include "core/fake/FakeRavuServer.h"

#include "core/base/IsoTime.h"
#include "core/base/Json.h"

namespace ravu::core
{

void FakeRavuServer::goOffline()
{
    subscribedPublicRooms = false;
    auto* acc = account (socketUser);
    if (acc == nullptr)
        return;

    acc->online = false;
    acc->lastSeenAt = scheduler.now();
    // The stamp ties each check to one disconnect. Going offline at 0 queues a check with stamp 1;
    // after a reconnect and a second drop at 20000, the check at 30000 sees stamp 2 and does
    // nothing, and the one at 50000 acts.
    const int stamp = ++offlineSeq;
    later (30000, [this, userId = acc->id, stamp] { offlineCheck (userId, stamp); });
}

void FakeRavuServer::offlineCheck (const juce::String& userId, int stamp)
{
    const auto* acc = account (userId);
    if (stamp != offlineSeq || acc == nullptr || acc->online || scheduler.now() - acc->lastSeenAt < 30000)
        return;

    if (auto* r = roomOf (userId))
        leaveRoom (*r, userId);

    dropJoinRequestsBy (userId);
    // No invite.expired is sent, since the user is offline.
    expireInvitesTo (userId, false);
}

// Writes exactly one outcome to response, and the order of the tests matters. A current member
// gets the room again before the kicked, block and seat checks. A block between user and host in a
// public room is reported as roomNotFound, which hides the reason.
void FakeRavuServer::enterRoom (HttpResponse& response, const juce::String& userId, RoomRecord& r, bool viaInvite,
                                const juce::String& inviterId)
{
    const auto now = scheduler.now();

    if (isSuspended (userId))
        response = suspendedResponse (userId);
    else if (isMember (r, userId))
        response = answer (200, toJson (roomDetailFor (r, userId)));
    else if (r.kicked.count (userId) > 0)
        response = errorResponse (ErrorCode::kicked);
    else if (r.type == "public" && eitherBlocked (userId, r.host))
        response = errorResponse (ErrorCode::roomNotFound);
    else if (roomOf (userId) != nullptr)
        response = errorResponse (ErrorCode::alreadyInRoom);
    else if (! hasSeatFor (r, userId))
        response = errorResponse (ErrorCode::roomFull);
    else if (! (r.type == "public" && r.entryMode == juce::String ("approval") && userId != r.host
                && ! (viaInvite && inviterId == r.host)))
    {
        // Reached when no approval is needed: private rooms, public rooms without approval mode,
        // the host entering, or an invite sent by the host. An invite from another member does not
        // skip approval.
        addMember (r, userId);
        publishRoomUpdated (r, true);
        publishFriendUpdated (userId);
        response = answer (200, toJson (roomDetailFor (r, userId)));
    }
    else if (auto until = pendingJoinUntil[userId].find (r.id); until != pendingJoinUntil[userId].end() && until->second > now)
        response = answer (202, jsonObject ({ { "status", "requested" }, { "request_until", formatIsoTime (until->second) } }));
    else if (! hostPresent (r))
        response = errorResponse (ErrorCode::hostAbsent);
    else
    {
        // A user has at most one open join request, so asking at a second room withdraws the
        // first.
        dropJoinRequestsBy (userId);
        const JoinRequestRecord request { newId ("jr_"), r.id, userId, viaInvite, now, now + 60000 };
        joinRequests.push_back (request);
        // The request itself lives for 60000, but the wait lasts 300000. A user asking at 0 and
        // again at 100000 gets the same 202 with the same end time, and the host is not asked
        // twice.
        pendingJoinUntil[userId][r.id] = now + 300000;
        publish (r.host, "join_request.received", toJson (joinRequestView (request)));
        later (60000, [this, id = request.id] { expireJoinRequest (id); });

        // An unregistered host cannot answer, so acceptance is queued at 5000, well before the
        // request expires at 60000.
        if (const auto* host = account (r.host); userId == socketUser && host != nullptr && ! host->registered)
            later (5000, [this, id = request.id] { acceptJoinRequest (id); });

        response = answer (202, jsonObject ({ { "status", "requested" }, { "request_until", formatIsoTime (now + 300000) } }));
    }
}

// Does not check seats or other rooms; callers do that first. An invite being accepted must
// already have its status set, or expireInvitesTo marks it expired and notifies the user.
void FakeRavuServer::addMember (RoomRecord& r, const juce::String& userId)
{
    r.members.push_back ({ userId, scheduler.now() });
    dropJoinRequestsBy (userId);
    expireInvitesTo (userId, true);
}

void FakeRavuServer::removeMember (RoomRecord& r, const juce::String& userId)
{
    // Both records are taken while the user is still listed in r.members, so they must come before
    // the erase.
    recordTogether (r, userId);
    recordTogetherTime (r, userId);
    std::erase_if (r.members, [&] (const MemberEntry& m) { return m.user == userId; });
    // With the host gone, requests waiting for the host are withdrawn. If nobody is left,
    // closeRoom removes them instead.
    if (userId == r.host && ! r.members.empty())
        dropJoinRequestsFor (r.id);
}

void FakeRavuServer::leaveRoom (RoomRecord& r, const juce::String& userId)
{
    removeMember (r, userId);
    // closeRoom erases the record behind r, so r must not be touched after this branch.
    if (r.members.empty())
        closeRoom (r.id, false);
    else
        publishRoomUpdated (r, true);

    publishFriendUpdated (userId);
}

// roomId is taken by value because leaveRoom passes r.id, which lives in the record erased below.
void FakeRavuServer::closeRoom (juce::String roomId, bool notifyMembers)
{
    auto it = rooms.find (roomId);
    if (it == rooms.end())
        return;

    const auto copy = it->second;
    // recordTogether gets the full member list each time, while recordTogetherTime gets one that
    // shrinks as if members left in turn. With A, B and C it sees ABC for A, BC for B and C for C,
    // so each pair appears once.
    auto leaving = copy;
    for (const auto& m : copy.members)
    {
        recordTogether (copy, m.user);
        recordTogetherTime (leaving, m.user);
        leaving.members.erase (leaving.members.begin());
    }

    if (notifyMembers)
        for (const auto& m : copy.members)
            if (m.user != copy.host)
                publish (m.user, "room.closed", jsonObject ({ { "room_id", roomId }, { "reason", "host_closed" } }));

    // Undelivered invites are expired too, but silently, as the recipient never saw them. The
    // status also makes the queued deliverInvite skip them.
    for (auto& inv : invites)
        if (inv.roomId == roomId && inv.status.isEmpty())
        {
            inv.status = "expired";
            if (inv.delivered)
                publish (inv.to, "invite.expired", jsonObject ({ { "invite_id", inv.id } }));
        }

    std::erase_if (joinRequests, [&] (const JoinRequestRecord& r) { return r.roomId == roomId; });

    const auto now = scheduler.now();
    // Keeps a trace of the closed room after its record is gone; a private room is also noted
    // under its invite code.
    closedAt[roomId] = now;
    if (copy.type == "private" && copy.inviteCode.isNotEmpty())
        closedAt[copy.inviteCode] = now;

    // Erased before the updates below, so they are built from a state in which the room no longer
    // exists. From here on only the copy is used.
    rooms.erase (it);

    if (copy.type == "public")
        publishRoomRemoved (roomId, copy.host);

    for (const auto& m : copy.members)
        publishFriendUpdated (m.user);
}

void FakeRavuServer::dropJoinRequestsBy (const juce::String& userId)
{
    // Copies are kept so that hosts are notified after the list has been fully updated. A request
    // whose room is gone is dropped without a message.
    std::vector<JoinRequestRecord> dropped;
    std::erase_if (joinRequests, [&] (const JoinRequestRecord& r)
    {
        if (r.user != userId)
            return false;
        dropped.push_back (r);
        return true;
    });

    for (const auto& r : dropped)
        if (const auto* target = room (r.roomId))
            publish (target->host, "join_request.removed", jsonObject ({ { "request_id", r.id } }));
}

void FakeRavuServer::dropJoinRequestsFor (const juce::String& roomId)
{
    std::vector<JoinRequestRecord> dropped;
    std::erase_if (joinRequests, [&] (const JoinRequestRecord& r)
    {
        if (r.roomId != roomId)
            return false;
        dropped.push_back (r);
        return true;
    });

    if (const auto* target = room (roomId))
        for (const auto& r : dropped)
            publish (target->host, "join_request.removed", jsonObject ({ { "request_id", r.id } }));
}

void FakeRavuServer::expireJoinRequest (const juce::String& requestId)
{
    auto it = std::find_if (joinRequests.begin(), joinRequests.end(), [&] (const JoinRequestRecord& r) { return r.id == requestId; });
    // The request may have been accepted or withdrawn already. When it does expire,
    // pendingJoinUntil is left alone, so the user still has to wait before asking again.
    if (it == joinRequests.end() || scheduler.now() < it->expiresAt)
        return;

    const auto request = *it;
    joinRequests.erase (it);
    if (const auto* target = room (request.roomId))
        publish (target->host, "join_request.removed", jsonObject ({ { "request_id", request.id } }));
}

void FakeRavuServer::acceptJoinRequest (const juce::String& requestId)
{
    if (! options.autoAccept)
        return;

    auto it = std::find_if (joinRequests.begin(), joinRequests.end(), [&] (const JoinRequestRecord& r) { return r.id == requestId; });
    if (it == joinRequests.end())
        return;

    auto* target = room (it->roomId);
    const auto requester = it->user;
    // Seats and the user's room are checked again because they may have changed during the delay.
    // On failure the request stays open until it expires.
    if (target == nullptr || ! hasSeatFor (*target, requester) || roomOf (requester) != nullptr)
        return;

    // Removed before addMember, whose cleanup would otherwise tell the host that this request was
    // withdrawn.
    std::erase_if (joinRequests, [&] (const JoinRequestRecord& r) { return r.id == requestId; });
    addMember (*target, requester);
    publish (requester, "join_request.accepted", jsonObject ({ { "room", toJson (roomDetailFor (*target, requester)) } }));
    publishRoomUpdated (*target, true);
    publishFriendUpdated (requester);
}

void FakeRavuServer::deliverInvite (const juce::String& inviteId)
{
    auto it = std::find_if (invites.begin(), invites.end(), [&] (const InviteRecord& r)
                            { return r.id == inviteId && ! r.delivered && r.status.isEmpty(); });
    if (it == invites.end())
        return;

    // Marked delivered even when the invite is then dropped because the recipient is offline,
    // suspended or in a room, or the room is gone. hasOpenInvite clears dropped invites, so the
    // sender can try again.
    it->delivered = true;
    const auto* invitee = account (it->to);
    if (invitee != nullptr && invitee->online && roomOf (it->to) == nullptr && room (it->roomId) != nullptr && ! isSuspended (it->to))
    {
        publish (it->to, "invite.received", toJson (inviteView (*it)));
        if (! invitee->registered)
            later (4000, [this, inviteId] { answerInviteAsFixture (inviteId); });
    }
    else
        it->status = "dropped";
}

void FakeRavuServer::answerInviteAsFixture (const juce::String& inviteId)
{
    auto it = std::find_if (invites.begin(), invites.end(), [&] (const InviteRecord& r) { return r.id == inviteId; });
    if (it == invites.end() || it->status.isNotEmpty())
        return;

    auto* target = room (it->roomId);
    if (target == nullptr || roomOf (it->to) != nullptr || ! hasSeatFor (*target, it->to))
        return;

    const bool approval = target->type == "public" && target->entryMode == juce::String ("approval");
    // Follows enterRoom's rule that only the host's invite skips approval. Here no join request is
    // made instead; the invite just stays unanswered.
    if (approval && it->from != target->host)
        return;

    it->status = "accepted";
    const auto invitee = it->to;
    addMember (*target, invitee);
    publishRoomUpdated (*target, true);
    publishFriendUpdated (invitee);
}

void FakeRavuServer::expireInvitesTo (const juce::String& userId, bool notify)
{
    // Undelivered invites are left alone; deliverInvite decides their fate when they fall due.
    for (auto& inv : invites)
        if (inv.to == userId && inv.delivered && inv.status.isEmpty())
        {
            inv.status = "expired";
            if (notify)
                publish (userId, "invite.expired", jsonObject ({ { "invite_id", inv.id } }));
        }
}

// Also cleans up: accepted, dropped and expired invites for this room and user are erased first.
// What remains counts as open, including undelivered and dismissed ones.
bool FakeRavuServer::hasOpenInvite (const juce::String& roomId, const juce::String& userId)
{
    std::erase_if (invites, [&] (const InviteRecord& r)
                   { return r.roomId == roomId && r.to == userId && (r.status == "accepted" || r.status == "dropped" || r.status == "expired"); });

    return std::any_of (invites.begin(), invites.end(), [&] (const InviteRecord& r) { return r.roomId == roomId && r.to == userId; });
}

void FakeRavuServer::makeFriends (const juce::String& a, const juce::String& b)
{
    // The pair is stored before friendEntry builds the messages, so both describe an existing
    // friendship. Each side is sent the other's entry.
    friendPairs.insert (pairKey (a, b));
    dropFriendRequestsBetween (a, b);
    publish (a, "friend.added", toJson (friendEntry (b, a)));
    publish (b, "friend.added", toJson (friendEntry (a, b)));
}

void FakeRavuServer::completeFriendRequest (const juce::String& requestId)
{
    auto it = std::find_if (friendRequests.begin(), friendRequests.end(), [&] (const FriendRequestRecord& r) { return r.id == requestId; });
    // The request is gone if it was declined, or if the friendship came about another way during
    // the delay.
    if (it == friendRequests.end() || it->hidden)
        return;

    const auto from = it->from;
    const auto to = it->to;
    makeFriends (from, to);
}

} // namespace ravu::core
