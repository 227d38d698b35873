/*
 * Answers the room endpoints from in-memory state. The dispatcher matches path segments and
 * method, then either handles the request itself or passes it to the create, join, patch or
 * join-request method. The order of its branches decides which error a caller sees, since some
 * routes must be settled before the room is looked up. Successful changes edit the records in
 * `rooms` or `joinRequests` first and publish events afterwards, so that events and replies
 * describe the new state.
 */
#include "core/fake/FakeRavuServer.h"
#include "core/fake/FakeRequestCall.h"

#include "core/base/Json.h"
#include "core/base/Text.h"
#include "core/model/RoomCreate.h"
#include "core/model/RoomPatch.h"
#include "core/model/Rules.h"

namespace ravu::core
{

namespace
{
// Rejects control characters (below 32 and 127 to 159) and the Unicode line and paragraph
// separators. With allowLineFeeds, "a\nb" passes, while a tab (9) is still refused.
bool disallowed (const juce::String& text, bool allowLineFeeds)
{
    for (auto c : text)
        if ((c < 32 && ! (allowLineFeeds && c == '\n')) || (c >= 127 && c <= 159) || c == 0x2028 || c == 0x2029)
            return true;
    return false;
}

// The character check runs on the composedTrimmed form because that is the form createRoom and
// patchRoom store.
bool titleOk (const juce::String& title)
{
    return rules::checkRoomTitle (title) == rules::Verdict::ok && ! disallowed (rules::composedTrimmed (title), false);
}

bool introOk (const juce::String& intro)
{
    return rules::checkRoomIntro (intro) == rules::Verdict::ok && ! disallowed (rules::composedTrimmed (intro), true);
}

// Tells a key sent as null from a key that is absent; getProperty with an empty default gives a
// void value for both.
bool hasKey (const juce::var& object, const char* key)
{
    auto* o = object.getDynamicObject();
    return o != nullptr && o->hasProperty (key);
}
} // namespace

HttpResponse FakeRavuServer::handleRoomRoutes (Call& call)
{
    const auto& seg = call.segments;
    const auto& m = call.method;
    const auto& me = call.user;

    // handleAuthorized sends requests here when the first segment is "rooms", so seg[0] exists and
    // size 1 means the collection itself.
    if (seg.size() == 1)
    {
        if (m == "GET")
        {
            // Holds pointers into `rooms`, so nothing in this block may add or remove rooms while
            // the list is in use.
            std::vector<const RoomRecord*> listed;
            for (const auto& [id, r] : rooms)
                if (r.type == "public" && ! eitherBlocked (me, r.host))
                    listed.push_back (&r);

            // Newest first; the stable sort keeps rooms with equal createdAt in map order, so
            // repeated listings agree.
            std::stable_sort (listed.begin(), listed.end(), [] (auto* a, auto* b) { return a->createdAt > b->createdAt; });
            juce::Array<juce::var> list;
            for (const auto* r : listed)
                list.add (toJson (roomViewFor (*r, me)));
            return answer (200, jsonObject ({ { "rooms", list } }));
        }
        if (m == "POST")
            return createRoom (me, call.body);
        return errorResponse (ErrorCode::notFound);
    }

    // Must come before the room lookup, which would otherwise take "join-by-code" for a room id.
    if (seg.size() == 2 && seg[1] == "join-by-code" && m == "POST")
        return joinByCode (me, call.body);

    // Leaving is idempotent: an unknown room or a caller who is not a member also gets 204. That
    // is why it runs before the lookup that answers roomNotFound.
    if (seg.size() == 3 && seg[2] == "leave" && m == "POST")
    {
        if (auto* r = room (seg[1]); r != nullptr && isMember (*r, me))
            leaveRoom (*r, me);
        return answer (204);
    }

    // The target is checked before the room is looked up, so a missing user_id gives
    // invalidRequest even for an unknown room. An id without the "u_" prefix is reported as not in
    // the room, ahead of the host check.
    const bool targetsUser = seg.size() == 3 && m == "POST" && (seg[2] == "transfer-host" || seg[2] == "kick");
    const auto target = call.body.getProperty ("user_id", {}).toString();
    if (targetsUser)
    {
        if (target.isEmpty())
            return errorResponse (ErrorCode::invalidRequest, {}, "user_id");
        if (! target.startsWith ("u_"))
            return errorResponse (ErrorCode::targetNotInRoom);
    }

    auto* r = room (seg[1]);
    if (r == nullptr)
        return errorResponse (recentlyClosed (seg[1]) ? ErrorCode::roomClosed : ErrorCode::roomNotFound);

    // Being named as host is not enough, because a room can name a host who is not among its
    // members, as the placeholder rooms in joinByCode do.
    const bool hostInRoom = r->host == me && isMember (*r, me);

    if (seg.size() == 2)
    {
        if (m == "GET")
        {
            // Members get the detailed view. Outsiders get the list view, and for private rooms or
            // a block between them and the host the room looks nonexistent.
            if (isMember (*r, me))
                return answer (200, toJson (roomDetailFor (*r, me)));
            if (r->type == "private" || eitherBlocked (me, r->host))
                return errorResponse (ErrorCode::roomNotFound);
            return answer (200, toJson (roomViewFor (*r, me)));
        }
        if (m == "PATCH")
            return patchRoom (me, *r, call.body);
        return errorResponse (ErrorCode::notFound);
    }

    if (seg.size() == 3 && m == "POST" && seg[2] == "join")
    {
        // A private room cannot be joined by id; the answer hides that it exists. Its way in is
        // the code handled by joinByCode.
        if (r->type != "public")
            return errorResponse (ErrorCode::roomNotFound);
        HttpResponse response;
        enterRoom (response, me, *r, false, {});
        return response;
    }

    if (targetsUser)
    {
        if (! hostInRoom)
            return errorResponse (ErrorCode::notHost);
        if (target == me)
            return errorResponse (ErrorCode::invalidRequest, {}, "user_id");
        if (! isMember (*r, target))
            return errorResponse (ErrorCode::targetNotInRoom);

        if (seg[2] == "transfer-host")
        {
            // The host changes before publishing, so the event and the reply both show the new
            // host.
            r->host = target;
            publishRoomUpdated (*r, true);
            return answer (200, toJson (roomDetailFor (*r, me)));
        }

        // The entry in `kicked` outlives the membership: answerJoinRequest consults it and refuses
        // a request from this user.
        r->kicked.insert (target);
        publish (target, "room.kicked", jsonObject ({ { "room_id", r->id } }));
        removeMember (*r, target);
        publishRoomUpdated (*r, true);
        publishFriendUpdated (target);
        return answer (204);
    }

    if (seg.size() == 3 && m == "POST" && seg[2] == "close")
    {
        if (! hostInRoom)
            return errorResponse (ErrorCode::notHost);
        closeRoom (r->id, true);
        return answer (204);
    }

    if (seg.size() == 3 && m == "GET" && seg[2] == "join-requests")
    {
        if (! hostInRoom)
            return errorResponse (ErrorCode::notHost);
        juce::Array<juce::var> list;
        for (const auto& request : joinRequests)
            if (request.roomId == r->id)
                list.add (toJson (joinRequestView (request)));
        return answer (200, jsonObject ({ { "requests", list } }));
    }

    // Path shape is rooms/<room>/join-requests/<request>/<verb>, so seg[3] is the request id and
    // seg[4] the verb.
    if (seg.size() == 5 && m == "POST" && seg[2] == "join-requests")
        return answerJoinRequest (me, *r, seg[3], seg[4]);

    return errorResponse (ErrorCode::notFound);
}

// Every check runs before the record is built, so a refused request leaves no room behind. Format
// errors are reported before suspension or existing membership.
HttpResponse FakeRavuServer::createRoom (const juce::String& me, const juce::var& body)
{
    // Looked up in the raw body so that a missing or null capacity is reported by field name; a
    // fromJson failure names no field.
    if (body.getProperty ("capacity", {}).isVoid())
        return errorResponse (ErrorCode::invalidRequest, {}, "capacity");

    RoomCreate create;
    if (! fromJson (body, create))
        return errorResponse (ErrorCode::invalidRequest);
    if (create.type != "public" && create.type != "private")
        return errorResponse (ErrorCode::invalidRequest, {}, "type");
    // An absent entry mode equals neither literal, so public rooms have to state one.
    if (create.type == "public" && create.entryMode != juce::String ("instant") && create.entryMode != juce::String ("approval"))
        return errorResponse (ErrorCode::invalidRequest, {}, "entry_mode");
    // Tests for the key rather than its value, so even "entry_mode": null is refused for a private
    // room.
    if (create.type == "private" && hasKey (body, "entry_mode"))
        return errorResponse (ErrorCode::invalidRequest, {}, "entry_mode");
    if (! titleOk (create.title))
        return errorResponse (ErrorCode::invalidRequest, {}, "title");
    if (! introOk (create.description))
        return errorResponse (ErrorCode::invalidRequest, {}, "description");
    if (create.capacity < 2 || create.capacity > 6)
        return errorResponse (ErrorCode::invalidRequest, {}, "capacity");
    if (isSuspended (me))
        return suspendedResponse (me);
    if (roomOf (me) != nullptr)
        return errorResponse (ErrorCode::alreadyInRoom);

    RoomRecord r;
    r.id = newId ("r_");
    r.type = create.type;
    if (create.type == "public")
        r.entryMode = create.entryMode;
    r.title = rules::composedTrimmed (create.title);
    r.description = rules::composedTrimmed (create.description);
    r.capacity = create.capacity;
    r.host = me;
    r.createdAt = scheduler.now();
    // A private room uses one generated code as both invite code and group name; a public room
    // derives its group name from its id.
    if (r.type == "private")
        r.inviteCode = r.groupName = newRoomCode();
    else
        r.groupName = "ravu-fake-" + r.id;

    // The key is copied into the map before the move assignment empties `r`. From here on use
    // `stored`, not `r`.
    auto& stored = rooms[r.id] = std::move (r);
    addMember (stored, me);
    publishRoomListEntry ("rooms.added", stored);
    publishFriendUpdated (me);
    return answer (201, toJson (roomDetailFor (stored, me)));
}

// Resolves a code in a fixed order: format, suspension, preset error, recently closed, then a
// matching private room. If none matches, a room is made up for the code.
HttpResponse FakeRavuServer::joinByCode (const juce::String& me, const juce::var& body)
{
    const auto code = text::toUpperAscii (body.getProperty ("code", {}).toString());
    if (! rules::isValidRoomCode (code))
        return errorResponse (ErrorCode::invalidCode);
    if (isSuspended (me))
        return suspendedResponse (me);

    // `codes` maps a code to an error name, and that error wins even if a room with the code
    // exists.
    if (auto forced = codes.find (code); forced != codes.end())
        return errorResponse (errorCodeFromName (forced->second));

    if (recentlyClosed (code))
        return errorResponse (ErrorCode::roomClosed);

    auto* r = privateRoomByCode (code);
    if (r == nullptr)
    {
        // The placeholder's host is an id that is not added to its members. Code XYZ gives room
        // "r_code_XYZ" hosted by "u_remote_XYZ".
        RoomRecord placeholder;
        placeholder.id = "r_code_" + code;
        placeholder.type = "private";
        placeholder.title = text::utf8 ("비공개 방");
        placeholder.capacity = 6;
        placeholder.host = "u_remote_" + code;
        placeholder.inviteCode = placeholder.groupName = code;
        placeholder.createdAt = scheduler.now();
        r = &(rooms[placeholder.id] = std::move (placeholder));
    }

    HttpResponse response;
    enterRoom (response, me, *r, false, {});
    return response;
}

// Validates the whole patch before the first write, so a rejected patch leaves the room untouched.
HttpResponse FakeRavuServer::patchRoom (const juce::String& me, RoomRecord& r, const juce::var& body)
{
    if (! (r.host == me && isMember (r, me)))
        return errorResponse (ErrorCode::notHost);

    RoomPatch patch;
    if (! fromJson (body, patch))
        return errorResponse (ErrorCode::invalidRequest);

    // The type the room will have after the patch; entry_mode is judged against it. Sending type
    // "private" with entry_mode "instant" fails even if the room is public now.
    const auto type = patch.type.value_or (r.type);
    if (patch.title.has_value() && ! titleOk (*patch.title))
        return errorResponse (ErrorCode::invalidRequest, {}, "title");
    if (patch.description.has_value() && ! introOk (*patch.description))
        return errorResponse (ErrorCode::invalidRequest, {}, "description");
    if (type != "public" && type != "private")
        return errorResponse (ErrorCode::invalidRequest, {}, "type");
    if (type == "private" && patch.changesEntryMode && patch.entryMode.has_value())
        return errorResponse (ErrorCode::invalidRequest, {}, "entry_mode");
    if (type == "public" && patch.changesEntryMode && patch.entryMode != juce::String ("instant") && patch.entryMode != juce::String ("approval"))
        return errorResponse (ErrorCode::invalidRequest, {}, "entry_mode");
    if (patch.capacity.has_value())
    {
        if (*patch.capacity < 2 || *patch.capacity > 6)
            return errorResponse (ErrorCode::invalidRequest, {}, "capacity");
        // Keeps a seat for an absent host: with three members and the host away, capacity 3 is
        // refused and 4 accepted.
        if (*patch.capacity < static_cast<int> (r.members.size()) + (hostPresent (r) ? 0 : 1))
            return errorResponse (ErrorCode::capacityBelowMembers);
    }

    // Must be read before type and entryMode change below.
    const bool wasApproval = r.type == "public" && r.entryMode == juce::String ("approval");
    if (patch.title.has_value())
        r.title = rules::composedTrimmed (*patch.title);
    if (patch.description.has_value())
        r.description = rules::composedTrimmed (*patch.description);
    if (patch.capacity.has_value())
        r.capacity = *patch.capacity;

    // Going private issues a new invite code and drops pending requests. groupName is left alone
    // in both directions.
    if (r.type == "public" && type == "private")
    {
        r.type = "private";
        r.inviteCode = newRoomCode();
        dropJoinRequestsFor (r.id);
        publishRoomRemoved (r.id, r.host);
    }
    else if (r.type == "private" && type == "public")
    {
        // Has to precede clearing inviteCode, which is the key being erased.
        closedAt.erase (r.inviteCode);
        r.type = "public";
        r.inviteCode = {};
        // A private room made public without a stated entry mode falls back to approval.
        r.entryMode = patch.entryMode.has_value() ? *patch.entryMode : juce::String ("approval");
        publishRoomListEntry ("rooms.added", r);
    }
    else if (type == "public" && patch.changesEntryMode)
        r.entryMode = patch.entryMode;

    const bool isApproval = r.type == "public" && r.entryMode == juce::String ("approval");
    // Requests have no purpose once entry needs no approval, so they go when the room leaves that
    // mode.
    if (wasApproval && ! isApproval)
        dropJoinRequestsFor (r.id);

    publishRoomUpdated (r, true);
    return answer (200, toJson (roomDetailFor (r, me)));
}

HttpResponse FakeRavuServer::answerJoinRequest (const juce::String& me, RoomRecord& r, const juce::String& requestId,
                                                const juce::String& verb)
{
    if (! (r.host == me && isMember (r, me)))
        return errorResponse (ErrorCode::notHost);

    // A request that is expired, unknown or from another room gives the same notFound as an
    // unknown verb. A request whose expiresAt equals now already counts as expired.
    const auto now = scheduler.now();
    auto it = std::find_if (joinRequests.begin(), joinRequests.end(), [&] (const JoinRequestRecord& q)
                            { return q.id == requestId && q.roomId == r.id && q.expiresAt > now; });
    if (it == joinRequests.end() || (verb != "accept" && verb != "decline"))
        return errorResponse (ErrorCode::notFound);

    // Copied because erasing the request invalidates `it`.
    const auto requester = it->user;
    if (verb == "decline")
    {
        joinRequests.erase (it);
        return answer (204);
    }

    // Checked again at accept time, since the requester may have gone offline, joined elsewhere,
    // been kicked or been blocked since asking. Such a request is discarded.
    if (! isOnline (requester) || roomOf (requester) != nullptr || r.kicked.count (requester) > 0 || eitherBlocked (requester, r.host))
    {
        joinRequests.erase (it);
        return errorResponse (ErrorCode::requestUnavailable);
    }

    // Unlike the case above, the request stays, so the host can accept it once a seat is free.
    if (! hasSeatFor (r, requester))
        return errorResponse (ErrorCode::roomFull);

    joinRequests.erase (it);
    // Membership comes first so that the room detail sent to the requester already includes them.
    addMember (r, requester);
    publish (requester, "join_request.accepted", jsonObject ({ { "room", toJson (roomDetailFor (r, requester)) } }));
    publishRoomUpdated (r, true);
    publishFriendUpdated (requester);
    return answer (200, toJson (roomDetailFor (r, me)));
}

} // namespace ravu::core
