/*
 * Answers profile lookups and the friend, invite, block and client-report calls from the server's
 * in-memory records. The friend, invite and block handlers pick a branch by path segment count and
 * method, run their checks in order and return at the first failure, with notFound for
 * combinations they do not know. Shared lists are changed first and the affected users are told
 * afterwards through publish. Delayed steps are queued with later under a record id, and the
 * callback looks the record up again, because it may be gone or settled by then.
 */
#include "core/fake/FakeRavuServer.h"
#include "core/fake/FakeRequestCall.h"

#include "core/base/IsoTime.h"
#include "core/base/Json.h"
#include "core/base/Text.h"
#include "core/model/Block.h"
#include "core/model/UserProfile.h"

namespace ravu::core
{

namespace
{
bool isIntegral (const juce::var& v)
{
    // Doubles and booleans fail this test, so a JSON value of 12.0 is refused where 12 is
    // accepted.
    return v.isInt() || v.isInt64();
}
} // namespace

HttpResponse FakeRavuServer::profileOf (const juce::String& me, const juce::String& targetId)
{
    const auto* target = account (targetId);
    if (target == nullptr)
        return errorResponse (ErrorCode::notFound);

    UserProfile profile;
    profile.user = userPublicOf (*target);

    // The order sets the precedence: friendship wins over a block, and a block wins over pending
    // requests. With requests in both directions, the one later in friendRequests decides, because
    // the loop does not stop at a match.
    if (areFriends (me, targetId))
        profile.relation = "friend";
    else if (hasBlocked (me, targetId))
        profile.relation = "blocked_by_me";
    else
        for (const auto& r : friendRequests)
        {
            // The sender sees request_sent even when the request is hidden, while the recipient's
            // view skips hidden ones. The sender therefore cannot tell from the profile that the
            // request was never shown.
            if (r.from == me && r.to == targetId)
                profile.relation = "request_sent";
            else if (r.from == targetId && r.to == me && ! r.hidden)
                profile.relation = "request_received";
        }

    // Status, last seen time, room and canInvite are filled in for friends only; for everyone else
    // the UserProfile defaults remain.
    if (profile.relation == "friend")
    {
        const auto entry = friendEntry (targetId, me);
        profile.status = entry.status;
        profile.lastSeenAt = entry.lastSeenAt;
        profile.room = entry.room;
        profile.canInvite = entry.canInvite;
    }

    profile.canSendFriendRequest = target->settings.friendRequests == "everyone";
    // Report and review state describe how one user sees another, so both are left out when users
    // open their own profile. The review summary is still included there.
    if (targetId != me)
        profile.report = reportStateFor (me, targetId);
    if (reviewsEnabled)
    {
        profile.reviewSummary = reviewSummaryFor (me, targetId);
        if (targetId != me)
            profile.myReview = reviewStateFor (me, targetId);
    }
    if (socialLinksEnabled)
        profile.socialLinks = target->socialLinks;
    return answer (200, toJson (profile));
}

HttpResponse FakeRavuServer::handleFriendRoutes (Call& call)
{
    const auto& seg = call.segments;
    const auto& m = call.method;
    const auto& me = call.user;

    if (seg.size() == 1)
    {
        if (m != "GET")
            return errorResponse (ErrorCode::notFound);
        juce::Array<juce::var> list;
        for (const auto& f : friendsOf (me))
            list.add (toJson (f));
        return answer (200, jsonObject ({ { "friends", list } }));
    }

    if (seg[1] == "requests")
    {
        if (seg.size() == 2 && m == "GET")
        {
            // Pointers into friendRequests avoid copying the records. They stay valid because
            // nothing in this branch adds or removes requests before the reply is built.
            std::vector<const FriendRequestRecord*> received;
            for (const auto& r : friendRequests)
                if (r.to == me && ! r.hidden && account (r.from) != nullptr)
                    received.push_back (&r);
            // Newest first, with equal times ordered by descending id so the list order is fixed:
            // of fr_1 and fr_2 created at the same moment, fr_2 comes first.
            std::stable_sort (received.begin(), received.end(), [] (auto* a, auto* b)
                              { return a->createdAt != b->createdAt ? a->createdAt > b->createdAt : a->id.compare (b->id) > 0; });
            juce::Array<juce::var> list;
            for (const auto* r : received)
                list.add (toJson (friendRequestView (*r)));
            return answer (200, jsonObject ({ { "requests", list } }));
        }

        if (seg.size() == 2 && m == "POST")
            return sendFriendRequest (me, call.body);

        if (seg.size() == 4 && m == "POST")
        {
            // Matches only visible requests addressed to the caller. A request sent to someone
            // else, or a hidden one, gives the same notFound as an id that does not exist.
            auto it = std::find_if (friendRequests.begin(), friendRequests.end(), [&] (const FriendRequestRecord& r)
                                    { return r.id == seg[2] && r.to == me && ! r.hidden; });
            if (it == friendRequests.end() || account (it->from) == nullptr || (seg[3] != "accept" && seg[3] != "decline"))
                return errorResponse (ErrorCode::notFound);

            // Copied because makeFriends takes its arguments by reference and drops the requests
            // between the pair before it publishes, so a reference into this record would not
            // survive the call.
            const auto from = it->from;
            if (seg[3] == "decline")
                friendRequests.erase (it);
            else
                makeFriends (me, from);
            return answer (204);
        }

        return errorResponse (ErrorCode::notFound);
    }

    if (seg.size() == 2 && m == "DELETE")
    {
        const auto other = seg[1];
        if (! areFriends (me, other))
            return errorResponse (ErrorCode::notFound);
        // A friendship is a single pairKey entry covering both users, so one erase ends it for
        // both sides, and each is then sent the other's id.
        friendPairs.erase (pairKey (me, other));
        publish (me, "friend.removed", jsonObject ({ { "user_id", other } }));
        publish (other, "friend.removed", jsonObject ({ { "user_id", me } }));
        return answer (204);
    }

    return errorResponse (ErrorCode::notFound);
}

// Handled outcomes come back as 200 with a result word, while a missing name and a target the
// caller has blocked are errors. The checks go from self to unknown, blocked, already friends, a
// request coming the other way and a repeated request, and a new record is made only when none
// applies.
HttpResponse FakeRavuServer::sendFriendRequest (const juce::String& me, const juce::var& body)
{
    const auto name = text::toLowerAscii (text::trim (body.getProperty ("username", {}).toString()));
    if (name.isEmpty())
        return errorResponse (ErrorCode::invalidRequest, {}, "username");

    const auto result = [] (const char* r) { return answer (200, jsonObject ({ { "result", r } })); };
    const auto* self = account (me);
    if (self != nullptr && self->username == name)
        return result ("self");

    const auto* target = accountByUsername (name);
    if (target == nullptr || target->deleted)
        return result ("not_found");

    const auto targetId = target->id;
    if (hasBlocked (me, targetId))
        return errorResponse (ErrorCode::blockedByMe);
    if (areFriends (me, targetId))
        return result ("already_friends");

    // With visibleOnly set, hidden requests do not count as a match; without it they do.
    const auto between = [&] (const juce::String& from, const juce::String& to, bool visibleOnly)
    {
        return std::any_of (friendRequests.begin(), friendRequests.end(), [&] (const FriendRequestRecord& r)
                            { return r.from == from && r.to == to && ! (visibleOnly && r.hidden); });
    };

    // A visible request from the target means both sides want the friendship, so it is completed
    // at once. A hidden one is passed over, since accepting it would reveal a request the caller
    // was never shown.
    if (between (targetId, me, true))
    {
        makeFriends (me, targetId);
        return result ("accepted");
    }

    // Hidden requests count here, so a sender whose first request was hidden gets
    // already_requested on the second try, just as with a visible one.
    if (between (me, targetId, false))
        return result ("already_requested");

    // The request is stored hidden when the target has blocked the sender or takes no friend
    // requests. The sender still gets "sent", but the target is not notified and no automatic
    // acceptance is queued.
    FriendRequestRecord request { newId ("fr_"), me, targetId, scheduler.now(),
                                  hasBlocked (targetId, me) || target->settings.friendRequests == "none", false };
    friendRequests.push_back (request);

    if (! request.hidden)
    {
        publish (targetId, "friend_request.received", toJson (friendRequestView (request)));
        // Unregistered accounts have nobody to answer for them, so the request completes itself
        // after a delay of 6000. The id is captured by value because the record may move or
        // disappear before then.
        if (! target->registered)
            later (6000, [this, id = request.id] { completeFriendRequest (id); });
    }

    return result ("sent");
}

HttpResponse FakeRavuServer::handleInviteRoutes (Call& call)
{
    const auto& seg = call.segments;
    const auto& m = call.method;
    const auto& me = call.user;

    if (seg.size() == 1 && m == "POST")
        return invite (me, call.body);

    if (seg.size() == 2 && m == "DELETE")
    {
        auto it = std::find_if (invites.begin(), invites.end(), [&] (const InviteRecord& r) { return r.id == seg[1]; });
        if (it == invites.end() || it->from != me)
            return errorResponse (ErrorCode::notFound);
        // An invite can be withdrawn only while it is undelivered and has no status. Erasing it is
        // enough to cancel delivery, because the queued deliverInvite then finds no record and
        // returns.
        if (it->delivered || it->status.isNotEmpty())
            return errorResponse (ErrorCode::alreadyDelivered);
        invites.erase (it);
        return answer (204);
    }

    if (seg.size() == 3 && m == "POST")
    {
        if (seg[2] != "accept" && seg[2] != "dismiss")
            return errorResponse (ErrorCode::notFound);

        auto it = std::find_if (invites.begin(), invites.end(), [&] (const InviteRecord& r) { return r.id == seg[1]; });
        // An invite that is not yet delivered looks nonexistent to its recipient, so it cannot be
        // answered early.
        if (it == invites.end() || it->to != me || ! it->delivered)
            return errorResponse (ErrorCode::notFound);

        // The room is checked before the status because closeRoom marks open invites as expired.
        // In the other order, a recipient answering after the room closed would get notFound
        // instead of roomClosed.
        auto* target = room (it->roomId);
        if (target == nullptr)
            return errorResponse (recentlyClosed (it->roomId) ? ErrorCode::roomClosed : ErrorCode::notFound);
        if (it->status.isNotEmpty())
            return errorResponse (ErrorCode::notFound);

        if (seg[2] == "dismiss")
        {
            // hasOpenInvite does not clear dismissed invites, so this one keeps blocking further
            // invites to the same person for the same room.
            it->status = "dismissed";
            return answer (204);
        }

        const auto id = it->id;
        const auto from = it->from;
        // Must be set before enterRoom: joining runs addMember, which expires the user's delivered
        // invites that have no status, and this one would be expired and announced as such.
        it->status = "accepted";
        HttpResponse response;
        enterRoom (response, me, *target, true, from);
        // A refused entry, for example because the room is full, clears the status so the invite
        // can be answered again. A 202, where the host must still approve, leaves it accepted.
        if (response.status >= 400)
            for (auto& inv : invites)
                if (inv.id == id)
                    inv.status = {};
        return response;
    }

    return errorResponse (ErrorCode::notFound);
}

// Checks run from the caller's room to the target's friendship, settings, presence, room and seat,
// and the first failure decides the error. The invite is only queued here; whether it reaches the
// target is decided again in deliverInvite.
HttpResponse FakeRavuServer::invite (const juce::String& me, const juce::var& body)
{
    auto* mine = roomOf (me);
    if (mine == nullptr)
        return errorResponse (ErrorCode::notInRoom);

    const auto targetId = body.getProperty ("user_id", {}).toString();
    const auto* target = account (targetId);
    if (! areFriends (me, targetId) || target == nullptr)
        return errorResponse (ErrorCode::notFriend);
    if (target->settings.roomInvites == "none")
        return errorResponse (ErrorCode::notAccepting);
    if (! target->online)
        return errorResponse (ErrorCode::targetOffline);
    if (roomOf (targetId) != nullptr)
        return errorResponse (ErrorCode::targetInRoom);
    if (! hasSeatFor (*mine, targetId))
        return errorResponse (ErrorCode::roomFull);
    if (hasOpenInvite (mine->id, targetId))
        return errorResponse (ErrorCode::alreadyInvited);

    const auto now = scheduler.now();
    // Delivery is due 3000 after creation: an invite made at 10000 reports a deliver_at for 13000,
    // and the callback is queued with the same delay. Until then the sender can withdraw it.
    InviteRecord record { newId ("inv_"), me, targetId, mine->id, now, now + 3000, false, {} };
    invites.push_back (record);
    later (3000, [this, id = record.id] { deliverInvite (id); });
    return answer (201, jsonObject ({ { "id", record.id }, { "deliver_at", formatIsoTime (now + 3000) } }));
}

HttpResponse FakeRavuServer::handleBlockRoutes (Call& call)
{
    const auto& seg = call.segments;
    const auto& m = call.method;
    const auto& me = call.user;

    if (seg.size() == 1 && m == "GET")
    {
        std::vector<std::pair<juce::String, int64_t>> listed;
        if (auto it = blocks.find (me); it != blocks.end())
            for (const auto& [id, at] : it->second)
                if (account (id) != nullptr)
                    listed.emplace_back (id, at);
        // Most recent block first. Blocked ids whose account no longer exists were already left
        // out above.
        std::stable_sort (listed.begin(), listed.end(), [] (const auto& a, const auto& b) { return a.second > b.second; });

        juce::Array<juce::var> list;
        for (const auto& [id, at] : listed)
            list.add (toJson (Block { userPublic (id), formatIsoTime (at) }));
        return answer (200, jsonObject ({ { "blocks", list } }));
    }

    if (seg.size() == 1 && m == "POST")
    {
        const auto targetId = call.body.getProperty ("user_id", {}).toString();
        if (targetId == me)
            return errorResponse (ErrorCode::invalidRequest, {}, "user_id");
        if (account (targetId) == nullptr)
            return errorResponse (ErrorCode::notFound);
        // Friends cannot be blocked directly; the friendship has to be removed first.
        if (areFriends (me, targetId))
            return errorResponse (ErrorCode::isFriend);

        // Blocking someone twice still answers 204 but keeps the original block time and sends
        // nothing again.
        if (! hasBlocked (me, targetId))
        {
            blocks[me][targetId] = scheduler.now();
            dropFriendRequestsBetween (me, targetId);
            // Public rooms hosted by the blocked user leave the caller's live room list, in line
            // with enterRoom, which refuses public rooms when either side has blocked the other.
            if (me == socketUser && subscribedPublicRooms)
                for (const auto& [id, r] : rooms)
                    if (r.type == "public" && r.host == targetId)
                        publish (me, "rooms.removed", jsonObject ({ { "room_id", id } }));
        }
        return answer (204);
    }

    if (seg.size() == 2 && m == "DELETE")
    {
        const auto other = seg[1];
        if (hasBlocked (me, other))
        {
            blocks[me].erase (other);
            // Requests the other user sent while blocked were stored hidden. Removing them lets
            // that user send a fresh, visible request; otherwise every new attempt would answer
            // already_requested.
            std::erase_if (friendRequests, [&] (const FriendRequestRecord& r) { return r.from == other && r.to == me && r.hidden; });
            // The rooms return to the live list only if the other user has not blocked the caller
            // as well, since a block in either direction keeps them out.
            if (me == socketUser && subscribedPublicRooms && ! hasBlocked (other, me))
                for (const auto& [id, r] : rooms)
                    if (r.type == "public" && r.host == other)
                        publish (me, "rooms.added", toJson (roomViewFor (r, me)));
        }
        return answer (204);
    }

    return errorResponse (ErrorCode::notFound);
}

HttpResponse FakeRavuServer::handleClientReports (Call& call, bool& handled)
{
    // Assumes a match and is reset at the end, so validation errors also count as handled. When it
    // comes back false the returned response is empty and the caller must not use it as an answer.
    handled = true;
    const auto& body = call.body;

    if (call.method == "POST" && call.path == "me/rtt")
    {
        const auto value = body.getProperty ("aoo_rtt_ms", {});
        if (value.isVoid())
            return errorResponse (ErrorCode::invalidRequest, {}, "aoo_rtt_ms");
        if (! isIntegral (value))
            return errorResponse (ErrorCode::invalidRequest);
        const auto rtt = static_cast<juce::int64> (value);
        // The range is checked on the 64-bit value before it is narrowed to int. Both ends are
        // allowed: 0 and 10000 pass, 10001 does not.
        if (rtt < 0 || rtt > 10000)
            return errorResponse (ErrorCode::invalidRequest, {}, "aoo_rtt_ms");

        auto& me = accounts[call.user];
        // Room list entries are republished only for a changed value, and only for rooms this user
        // hosts, so repeated identical reports cause no traffic.
        const bool changed = me.rttMs != static_cast<int> (rtt);
        me.rttMs = static_cast<int> (rtt);
        if (changed)
            for (const auto& [id, r] : rooms)
                if (r.host == me.id)
                    publishRoomListEntry ("rooms.updated", r);
        return answer (204);
    }

    if (call.method == "POST" && call.path == "events")
    {
        const auto* events = body.getProperty ("events", {}).getArray();
        if (events == nullptr || events->size() > 50)
            return errorResponse (ErrorCode::invalidRequest, {}, "events");
        // Entries without a non-empty string type are skipped silently, and the call still answers
        // 204.
        for (const auto& e : *events)
            if (const auto type = e.getProperty ("type", {}); type.isString() && type.toString().isNotEmpty())
                receivedEvents.push_back (e);
        // Keeps the newest 500 events: with 530 stored, the first 30 are erased.
        if (receivedEvents.size() > 500)
            receivedEvents.erase (receivedEvents.begin(), receivedEvents.end() - 500);
        return answer (204);
    }

    if (call.method == "POST" && call.path == "telemetry/latency")
    {
        static constexpr const char* keys[] = { "estimated_ms", "my_rtt_ms", "host_rtt_ms", "actual_p2p_rtt_ms" };
        // All types are checked first, then room_id, then the ranges, which fixes the error
        // reported when several are wrong. Absent values are allowed and read as 0 in the range
        // check. Nothing is stored.
        for (const auto* key : keys)
            if (const auto v = body.getProperty (key, {}); ! v.isVoid() && ! isIntegral (v))
                return errorResponse (ErrorCode::invalidRequest);
        if (! body.getProperty ("room_id", {}).toString().startsWith ("r_"))
            return errorResponse (ErrorCode::invalidRequest, {}, "room_id");
        for (const auto* key : keys)
            if (const auto v = static_cast<juce::int64> (body.getProperty (key, 0)); v < 0 || v > 10000)
                return errorResponse (ErrorCode::invalidRequest, {}, key);
        return answer (204);
    }

    handled = false;
    return {};
}

} // namespace ravu::core
