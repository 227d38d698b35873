// The service operations of ApiClient: each builds its body and path and picks the sender
// and answer reader that match its value.

#include "core/service/ApiClient.h"

#include "core/base/AppLog.h"
#include "core/base/Json.h"
#include "core/base/ThreadCheck.h"
#include "core/service/PathEncoding.h"

namespace ravu::core
{

namespace
{
    // Makes a reader for an answer whose value is one yes/no member. The lambda keeps the pointer,
    // not a copy of the text, and runs only when the answer arrives, so key must outlive the
    // request; the callers pass string literals.
    auto flag (const char* key)
    {
        return [key] (const HttpResponse& r) { return readFlagMember (r, key); };
    }

    // Makes a reader for an answer that holds its records in an array under key. Record cannot be
    // deduced from the argument, so each caller names it, as in list<Room> ("rooms"). As with
    // flag, the key must be a literal or live as long.
    template <typename Record>
    auto list (const char* key)
    {
        return [key] (const HttpResponse& r) { return readStrictList<Record> (r, key); };
    }

    // Shared by postEvents and postEventsBlocking, so both send the same shape: two events a and b
    // become {"events": [a, b]}, and an empty array still gives {"events": []}.
    juce::var eventsBody (const juce::Array<juce::var>& events)
    {
        return jsonObject ({ { "events", juce::var (events) } });
    }

    // A void var, passed as the body by requests that have nothing to send. It is not the same as
    // an empty JSON object.
    const juce::var none;
}

//==============================================================================
void ApiClient::getConfig (Callback<Config> callback)
{
    // Every operation here opens with this check. The client's state, such as the refreshToken
    // that logout reads, is used without a lock, so a call from another thread could race with a
    // change of login.
    RAVU_ASSERT_MESSAGE_THREAD;
    // The answer body is itself the Config record, with no member wrapped around it, hence
    // readWholeBody instead of a reader with a key.
    sendRaw ("GET", "/config", none, false, false, answerHandler (std::move (callback), readWholeBody<Config>));
}

// The name is typed by a user and goes into the query, so it must be encoded: a raw "&" or "#" in
// it would end the value early, and another name would be checked.
void ApiClient::checkUsername (const juce::String& username, Callback<bool> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendRaw ("GET", "/auth/username-available?username=" + encodeQueryValue (username), none, false, false,
             answerHandler (std::move (callback), flag ("available")));
}

// Both consents are sent as the caller gives them, false included; nothing is checked here, so a
// refusal can come only through the callback.
void ApiClient::signup (const juce::String& email, const juce::String& username, const juce::String& password,
                        bool agreedTerms, bool is14OrOlder, Callback<AuthResult> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendAuth ("/auth/signup",
              jsonObject ({ { "email", email }, { "username", username }, { "password", password },
                            { "agreed_terms", agreedTerms }, { "is_14_or_older", is14OrOlder } }),
              std::move (callback));
}

// Goes through sendAuth like signup, so an AuthResult is handled by the same code whichever way
// the user came in.
void ApiClient::login (const juce::String& email, const juce::String& password, Callback<AuthResult> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendAuth ("/auth/login", jsonObject ({ { "email", email }, { "password", password } }), std::move (callback));
}

// Ends the login on this side whatever the service answers: the callback reports how the request
// went, not whether the user is signed out here.
void ApiClient::logout (Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The request leaves with the pair; the pair is forgotten at once, so a sign-out that is never
    // answered (offline, or the program quits first) still holds at the next start.
    sendRaw ("POST", "/auth/logout", jsonObject ({ { "refresh_token", refreshToken } }), true, false,
             answerHandler<Done> (std::move (callback), readDone));
    // Must stay after sendRaw, because the body above is built from refreshToken; dropped first,
    // there would be no token left to send.
    dropLogin();
}

// The code travels in the body, and the answer is a whole Me record, so the caller needs no getMe
// afterwards.
void ApiClient::verifyEmail (const juce::String& code, Callback<Me> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendMe ("POST", "/auth/verify-email", jsonObject ({ { "code", code } }), true, std::move (callback));
}

void ApiClient::resendVerification (Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("POST", "/auth/resend-verification", none, true, std::move (callback));
}

//==============================================================================
void ApiClient::getMe (Callback<Me> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendMe ("GET", "/me", none, true, std::move (callback));
}

// Which fields are sent is decided by toJson for MePatch; nothing is added or left out here.
void ApiClient::updateMe (const MePatch& patch, Callback<Me> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendMe ("PATCH", "/me", toJson (patch), true, std::move (callback));
}

// Both passwords are sent exactly as given. No comparison or length check happens here, so a form
// that wants one must do it before the call.
void ApiClient::changePassword (const juce::String& currentPassword, const juce::String& newPassword, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("POST", "/me/password",
              jsonObject ({ { "current_password", currentPassword }, { "new_password", newPassword } }), true,
              std::move (callback));
}

// Answers with Done only; the Me record comes from verifyEmailChange.
void ApiClient::changeEmail (const juce::String& newEmail, const juce::String& password, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The var refers to a shared DynamicObject, so a property set through the pointer below is
    // part of the body that is sent. With an empty password the member is left out altogether, not
    // sent as "": the body is then just {"new_email": ...}.
    auto body = jsonObject ({ { "new_email", newEmail } });
    if (password.isNotEmpty())
        body.getDynamicObject()->setProperty ("password", password);

    sendDone ("POST", "/me/email", body, true, std::move (callback));
}

void ApiClient::verifyEmailChange (const juce::String& code, Callback<Me> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendMe ("POST", "/me/email/verify", jsonObject ({ { "code", code } }), true, std::move (callback));
}

// Unlike logout, this waits for the answer before the login is forgotten: if the request fails the
// account still exists, and the user stays signed in and can try again.
void ApiClient::deleteAccount (Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("DELETE", "/me", none, true, [this, callback = std::move (callback)] (Result<Done> result)
    {
        // The tokens go before the callback is told, so code that runs in the callback already
        // finds the client without a login. The result is moved into deliver, so it has to be
        // tested first.
        if (result.ok())
            clearTokens();

        deliver (callback, std::move (result));
    });
}

// Sends the number of the version that was agreed to, so the caller must pass the one the user was
// actually shown.
void ApiClient::acceptTerms (int termsVersion, bool is14OrOlder, Callback<Me> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendMe ("POST", "/me/terms", jsonObject ({ { "version", termsVersion }, { "is_14_or_older", is14OrOlder } }),
            true, std::move (callback));
}

// The var holds its own binary copy of the bytes, so the caller may release jpeg as soon as this
// returns. Nothing here checks that the block is a JPEG or limits its size.
void ApiClient::uploadPhoto (const juce::MemoryBlock& jpeg, Callback<Me> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendMe ("PUT", "/me/photo", juce::var (jpeg), true, std::move (callback));
}

void ApiClient::deletePhoto (Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("DELETE", "/me/photo", none, true, std::move (callback));
}

// The round trip time is in whole milliseconds and is sent as given; zero or a negative number is
// not filtered out here.
void ApiClient::reportRtt (int aooRttMs, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("POST", "/me/rtt", jsonObject ({ { "aoo_rtt_ms", aooRttMs } }), true, std::move (callback));
}

void ApiClient::listSanctions (Callback<std::vector<SanctionItem>> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("GET", "/me/sanctions", none, true, answerHandler (std::move (callback), readSanctions));
}

// The ids are sent together in one request. An empty array is not held back: it still makes a
// request.
void ApiClient::markSanctionsSeen (const juce::StringArray& sanctionIds, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("POST", "/me/sanctions/seen", jsonObject ({ { "ids", toJson (sanctionIds) } }), true, std::move (callback));
}

void ApiClient::listRecentMembers (Callback<std::vector<RecentMember>> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("GET", "/me/recent-members", none, true, answerHandler (std::move (callback), list<RecentMember> ("members")));
}

//==============================================================================
void ApiClient::getUser (const juce::String& userId, Callback<UserProfile> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("GET", "/users/" + encodePathPiece (userId), none, true, answerHandler (std::move (callback), readWholeBody<UserProfile>));
}

// The value is a block of bytes, which readPhoto takes from the response. The version is part of
// the path, so another version is another address: user "u1" with version "3" gives
// "/users/u1/photo/3". Each piece is encoded on its own, so a "/" inside an id cannot add a path
// step.
void ApiClient::getUserPhoto (const juce::String& userId, const juce::String& photoVersion, Callback<juce::MemoryBlock> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("GET", "/users/" + encodePathPiece (userId) + "/photo/" + encodePathPiece (photoVersion), none, true,
              answerHandler (std::move (callback), readPhoto));
}

// A PUT by its HTTP meaning sets the state, so sending the same review twice should leave the same
// result as sending it once.
void ApiClient::putReview (const juce::String& userId, const juce::String& rating, const juce::StringArray& items,
                           Callback<ReviewState> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("PUT", "/users/" + encodePathPiece (userId) + "/review", jsonObject ({ { "rating", rating }, { "items", toJson (items) } }),
              true, answerHandler (std::move (callback), readWholeBody<ReviewState>));
}

// The room and the photo version are optional and are left out when empty. The description is
// always sent, even as an empty text.
void ApiClient::report (const juce::String& targetId, const juce::String& roomId, const juce::String& reason,
                        const juce::String& description, const juce::String& photoVersion, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto body = jsonObject ({ { "target_id", targetId }, { "reason", reason }, { "description", description } });
    // Points into body, which owns the object, so it is good only while body lives.
    auto* object = body.getDynamicObject();
    if (roomId.isNotEmpty())
        object->setProperty ("room_id", roomId);
    if (photoVersion.isNotEmpty())
        object->setProperty ("photo_version", photoVersion);

    sendDone ("POST", "/reports", body, true, std::move (callback));
}

//==============================================================================
void ApiClient::listRooms (Callback<std::vector<Room>> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("GET", "/rooms", none, true, answerHandler (std::move (callback), list<Room> ("rooms")));
}

// The calls that change a room and answer with it (this one, updateRoom, transferHost and
// acceptJoinRequest) share sendRoomDetail, while the plain read in getRoom uses readOneRoom
// directly.
void ApiClient::createRoom (const RoomCreate& room, Callback<RoomDetail> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendRoomDetail ("POST", "/rooms", toJson (room), true, std::move (callback));
}

void ApiClient::getRoom (const juce::String& roomId, Callback<RoomDetail> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("GET", "/rooms/" + encodePathPiece (roomId), none, true, answerHandler (std::move (callback), readOneRoom));
}

void ApiClient::updateRoom (const juce::String& roomId, const RoomPatch& patch, Callback<RoomDetail> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendRoomDetail ("PATCH", "/rooms/" + encodePathPiece (roomId), toJson (patch), true, std::move (callback));
}

// Shares sendJoin with joinByCode and acceptInvite, so a caller handles one JoinResult for all
// three ways into a room.
void ApiClient::joinRoom (const juce::String& roomId, Callback<JoinResult> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJoin ("/rooms/" + encodePathPiece (roomId) + "/join", none, std::move (callback));
}

// The code goes in the body, not the path, so it needs no encoding; the caller does not have to
// know the room's id.
void ApiClient::joinByCode (const juce::String& code, Callback<JoinResult> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJoin ("/rooms/join-by-code", jsonObject ({ { "code", code } }), std::move (callback));
}

// leaveRoomBlocking posts to the same path; a change to the path has to be made in both.
void ApiClient::leaveRoom (const juce::String& roomId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("POST", "/rooms/" + encodePathPiece (roomId) + "/leave", none, true, std::move (callback));
}

void ApiClient::closeRoom (const juce::String& roomId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("POST", "/rooms/" + encodePathPiece (roomId) + "/close", none, true, std::move (callback));
}

// The path names the room and the body names the member who becomes host. Both are plain strings,
// so swapped arguments would compile.
void ApiClient::transferHost (const juce::String& roomId, const juce::String& userId, Callback<RoomDetail> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendRoomDetail ("POST", "/rooms/" + encodePathPiece (roomId) + "/transfer-host", jsonObject ({ { "user_id", userId } }), true,
                    std::move (callback));
}

void ApiClient::kickMember (const juce::String& roomId, const juce::String& userId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("POST", "/rooms/" + encodePathPiece (roomId) + "/kick", jsonObject ({ { "user_id", userId } }), true, std::move (callback));
}

void ApiClient::listJoinRequests (const juce::String& roomId, Callback<std::vector<JoinRequest>> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("GET", "/rooms/" + encodePathPiece (roomId) + "/join-requests", none, true,
              answerHandler (std::move (callback), list<JoinRequest> ("requests")));
}

// Accepting answers with the room's details, so the caller can show them without a getRoom;
// declining below answers with Done only.
void ApiClient::acceptJoinRequest (const juce::String& roomId, const juce::String& requestId, Callback<RoomDetail> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendRoomDetail ("POST", "/rooms/" + encodePathPiece (roomId) + "/join-requests/" + encodePathPiece (requestId) + "/accept", none, true,
                    std::move (callback));
}

void ApiClient::declineJoinRequest (const juce::String& roomId, const juce::String& requestId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("POST", "/rooms/" + encodePathPiece (roomId) + "/join-requests/" + encodePathPiece (requestId) + "/decline", none, true,
              std::move (callback));
}

// ChatChannel finds its waiting entry by clientId and passes the same one again on a retry, so it
// must be sent unchanged.
void ApiClient::sendChatMessage (const juce::String& roomId, const juce::String& text, const juce::String& clientId,
                                 Callback<ChatMessage> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("POST", "/rooms/" + encodePathPiece (roomId) + "/messages", jsonObject ({ { "text", text }, { "client_id", clientId } }),
              true, answerHandler (std::move (callback), readWholeBody<ChatMessage>));
}

// An empty after asks for the messages with no starting point; otherwise only those after that id
// are asked for. Room "r7" with after "m41" gives "/rooms/r7/messages?after=m41".
void ApiClient::listChatMessages (const juce::String& roomId, const juce::String& after,
                                  Callback<std::vector<ChatMessage>> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    juce::String target = "/rooms/" + encodePathPiece (roomId) + "/messages";
    if (after.isNotEmpty())
        target << "?after=" << encodeQueryValue (after);

    sendJson ("GET", target, none, true, answerHandler (std::move (callback), list<ChatMessage> ("messages")));
}

//==============================================================================
void ApiClient::listFriends (Callback<std::vector<Friend>> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("GET", "/friends", none, true, answerHandler (std::move (callback), list<Friend> ("friends")));
}

void ApiClient::removeFriend (const juce::String& userId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("DELETE", "/friends/" + encodePathPiece (userId), none, true, std::move (callback));
}

// Addresses the other user by username, where the other friend calls use an id. The value handed
// to the callback is the text of the "result" member, which the caller has to interpret.
void ApiClient::sendFriendRequest (const juce::String& username, Callback<juce::String> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("POST", "/friends/requests", jsonObject ({ { "username", username } }), true,
              answerHandler (std::move (callback), [] (const HttpResponse& r) { return readTextMember (r, "result"); }));
}

// Uses the same "requests" key as listJoinRequests, but the records are of another type, so the
// template argument must not be copied from there.
void ApiClient::listFriendRequests (Callback<std::vector<FriendRequest>> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("GET", "/friends/requests", none, true, answerHandler (std::move (callback), list<FriendRequest> ("requests")));
}

void ApiClient::acceptFriendRequest (const juce::String& requestId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("POST", "/friends/requests/" + encodePathPiece (requestId) + "/accept", none, true, std::move (callback));
}

void ApiClient::declineFriendRequest (const juce::String& requestId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("POST", "/friends/requests/" + encodePathPiece (requestId) + "/decline", none, true, std::move (callback));
}

// Names only the invited user; the room is not part of the request.
void ApiClient::sendInvite (const juce::String& userId, Callback<InviteSent> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("POST", "/invites", jsonObject ({ { "user_id", userId } }), true, answerHandler (std::move (callback), readInviteSent));
}

void ApiClient::cancelInvite (const juce::String& inviteId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("DELETE", "/invites/" + encodePathPiece (inviteId), none, true, std::move (callback));
}

void ApiClient::acceptInvite (const juce::String& inviteId, Callback<JoinResult> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJoin ("/invites/" + encodePathPiece (inviteId) + "/accept", none, std::move (callback));
}

// Dismissing is a POST to the invite's own "/dismiss" path, while cancelInvite deletes the invite
// itself; the two take the same id and are easily confused.
void ApiClient::dismissInvite (const juce::String& inviteId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("POST", "/invites/" + encodePathPiece (inviteId) + "/dismiss", none, true, std::move (callback));
}

void ApiClient::listBlocks (Callback<std::vector<Block>> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("GET", "/blocks", none, true, answerHandler (std::move (callback), list<Block> ("blocks")));
}

// Blocking names the user in the body, unblocking names the same user in the path, which is why
// only the latter encodes the id.
void ApiClient::blockUser (const juce::String& userId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("POST", "/blocks", jsonObject ({ { "user_id", userId } }), true, std::move (callback));
}

void ApiClient::unblockUser (const juce::String& userId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("DELETE", "/blocks/" + encodePathPiece (userId), none, true, std::move (callback));
}

//==============================================================================
void ApiClient::getNotificationState (Callback<bool> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("GET", "/notifications/state", none, true, answerHandler (std::move (callback), flag ("has_unread")));
}

void ApiClient::listNotifications (Callback<std::vector<ServerNotification>> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("GET", "/notifications", none, true, answerHandler (std::move (callback), readNotifications));
}

// Carries no ids, so a single notification cannot be marked through it.
void ApiClient::markNotificationsRead (Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("POST", "/notifications/read", none, true, std::move (callback));
}

// All four times are whole milliseconds in neighbouring int parameters, so the compiler will not
// notice a swap: the order is estimate, own, host, then the measured peer-to-peer time.
void ApiClient::reportLatency (const juce::String& roomId, int estimatedMs, int myRttMs, int hostRttMs, int actualP2pRttMs,
                               Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("POST", "/telemetry/latency",
              jsonObject ({ { "room_id", roomId }, { "estimated_ms", estimatedMs }, { "my_rtt_ms", myRttMs },
                            { "host_rtt_ms", hostRttMs }, { "actual_p2p_rtt_ms", actualP2pRttMs } }),
              true, std::move (callback));
}

void ApiClient::postEvents (const juce::Array<juce::var>& events, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendDone ("POST", "/events", eventsBody (events), true, std::move (callback));
}

//==============================================================================
bool ApiClient::leaveRoomBlocking (const juce::String& roomId, int timeoutMs)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Zero stands for no answer. If it is still zero afterwards, the log line says so in words;
    // otherwise it shows the number, for example 204.
    int status = 0;
    const bool left = sendBlocking ("/rooms/" + encodePathPiece (roomId) + "/leave", none, timeoutMs, status);
    // The Korean text must go through fromUTF8, because a juce::String made straight from a char
    // literal expects plain ASCII. The line is written whether or not the leave succeeded.
    AppLog::write ("api", juce::String::fromUTF8 ("종료: 방 나가기 ") + roomId + juce::String::fromUTF8 (" → ")
                              + (status == 0 ? juce::String::fromUTF8 ("응답 없음") : juce::String (status)));
    return left;
}

bool ApiClient::postEventsBlocking (const juce::Array<juce::var>& events, int timeoutMs)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Needed only because sendBlocking takes it; the caller learns just success or failure, and
    // nothing is logged.
    int status = 0;
    return sendBlocking ("/events", eventsBody (events), timeoutMs, status);
}

} // namespace ravu::core
