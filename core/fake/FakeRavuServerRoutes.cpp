/*
 * Takes each request to the fake server through a series of gates and on to a route handler, and
 * implements the sign-up, login, token and account routes. `handle` serves the configuration and
 * public auth routes first, then resolves access token, session and account before
 * handleAuthorized tries the route groups in turn. Accounts, sessions and the refresh token tables
 * are shared by these methods and used without locking, on the message thread. Public routes
 * return before the common persist step, so code there that must save has to do so itself.
 */
#include "core/fake/FakeRavuServer.h"
#include "core/base/ThreadCheck.h"
#include "core/fake/FakeRequestCall.h"

#include "core/base/Json.h"
#include "core/base/Text.h"
#include "core/model/Rules.h"
#include "core/model/Social.h"

namespace ravu::core
{

namespace
{
// Missing and null both become an empty string, which callers test for; other values are
// converted, so the number 5 reads as "5".
juce::String bodyText (const juce::var& body, const char* key)
{
    const auto value = body.getProperty (key, {});
    return value.isVoid() ? juce::String() : value.toString();
}

// Lists what an account may still call while its email is unverified or its profile incomplete.
// PATCH on "me" is absent on purpose of the split in `handle`: it passes the profile gate but not
// the email gate.
bool isExemptFromGates (const juce::String& method, const juce::String& path)
{
    if (method == "POST")
        return path == "auth/verify-email" || path == "auth/resend-verification" || path == "auth/logout"
               || path == "me/email" || path == "events" || path == "me/terms";

    return (method == "GET" || method == "DELETE") && path == "me";
}
} // namespace

HttpResponse FakeRavuServer::handle (const HttpRequest& request)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    Call call (request);

    // Comes before the build check, so a client that is too old can still read the configuration.
    if (call.method == "GET" && call.path == "config")
        return answer (200, toJson (config));

    // Build 0 skips the check. With minBuild 12, build 11 is refused and 12 passes.
    if (request.build != 0 && request.build < config.minBuild)
        return errorResponse (ErrorCode::clientOutdated);

    // These four routes need no access token. Other auth paths, such as logout, fall through to
    // the token checks.
    if (call.segments.size() >= 2 && call.segments[0] == "auth")
    {
        const auto& what = call.segments[1];
        if (what == "username-available" && call.method == "GET")
            return usernameAvailable (call.query);
        if (what == "signup" && call.method == "POST")
            return signup (call.body);
        if (what == "login" && call.method == "POST")
            return login (call.body);
        if (what == "refresh" && call.method == "POST")
            return refresh (call.body);
    }

    auto token = accessTokens.find (request.accessToken);
    if (request.accessToken.isEmpty() || token == accessTokens.end())
        return errorResponse (ErrorCode::unauthorized);
    // A token is already expired at the exact moment of expiresAt. tokenExpired is kept apart from
    // unauthorized so the caller can tell the two cases.
    if (scheduler.now() >= token->second.expiresAt)
        return errorResponse (ErrorCode::tokenExpired);

    // The token carries the generation of its session. Once the session has moved to another
    // generation the token is refused, even with time left.
    auto session = sessions.find (token->second.session);
    if (session == sessions.end() || session->second.generation != token->second.generation)
        return errorResponse (ErrorCode::unauthorized);

    auto* me = account (token->second.user);
    if (me == nullptr)
        return errorResponse (ErrorCode::unauthorized);

    const bool exempt = isExemptFromGates (call.method, call.path);
    // A verified account without nickname or part must first fill them in, so PATCH on "me" is let
    // through here. Unverified accounts skip this test and meet the next one instead.
    if (me->emailVerified && (! me->nickname.has_value() || ! me->part.has_value()) && ! exempt
        && ! (call.method == "PATCH" && call.path == "me"))
        return errorResponse (ErrorCode::profileIncomplete);
    if (! me->emailVerified && ! exempt)
        return errorResponse (ErrorCode::emailNotVerified);

    // Handlers take the caller's identity from these fields, so they must be set before dispatch.
    call.user = me->id;
    call.session = token->second.session;
    // Read before the handler runs, so `me` is not needed afterwards.
    const bool registered = me->registered;
    auto response = handleAuthorized (call);

    // Runs for error responses too, because a failed request can change state: a wrong
    // verification code raises the attempt counter.
    if (registered)
        persist();

    return response;
}

// Tries the groups in order, and the first that claims the request wins. The first three signal
// "not mine" with an empty optional, the next two through `handled`.
HttpResponse FakeRavuServer::handleAuthorized (Call& call)
{
    if (auto photo = handlePhotoRoutes (call))
        return *photo;
    if (auto review = handleReviewRoutes (call))
        return *review;
    if (auto moderated = handleChatAndModerationRoutes (call))
        return *moderated;

    bool handled = false;
    auto response = handleAccountRoutes (call, handled);
    if (handled)
        return response;

    response = handleClientReports (call, handled);
    if (handled)
        return response;

    // The segment list can be empty, so it is tested before indexing.
    const auto first = call.segments.isEmpty() ? juce::String() : call.segments[0];
    if (first == "rooms")
        return handleRoomRoutes (call);
    if (first == "friends")
        return handleFriendRoutes (call);
    if (first == "invites")
        return handleInviteRoutes (call);
    if (first == "blocks")
        return handleBlockRoutes (call);

    if (call.method == "GET" && call.path == "notifications/state")
        return answer (200, jsonObject ({ { "has_unread", hasUnreadNotifications (call.user) } }));

    if (call.method == "POST" && call.path == "notifications/read")
    {
        // Reading notifications has two parts: each friend request addressed to the caller is
        // flagged, and the time is stored for the user.
        for (auto& r : friendRequests)
            if (r.to == call.user)
                r.read = true;
        notificationsReadAt[call.user] = scheduler.now();
        return answer (204);
    }

    return errorResponse (ErrorCode::notFound);
}

// Public routes -------------------------------------------------------------------------------

HttpResponse FakeRavuServer::usernameAvailable (const std::map<juce::String, juce::String>& query)
{
    auto it = query.find ("username");
    // Lower-cased as in signup, so "Kim" is checked as "kim", the form that would be stored.
    const auto name = text::toLowerAscii (it != query.end() ? it->second : juce::String());
    if (rules::checkUsername (name) != rules::Verdict::ok)
        return errorResponse (ErrorCode::invalidRequest, {}, "username");

    return answer (200, jsonObject ({ { "available", accountByUsername (name) == nullptr } }));
}

// Checks the format of every field before looking for duplicates, and email before username, so
// the first failing check decides the error. The password is deliberately left untrimmed, as it is
// in login.
HttpResponse FakeRavuServer::signup (const juce::var& body)
{
    const auto email = text::trim (bodyText (body, "email"));
    const auto username = text::toLowerAscii (text::trim (bodyText (body, "username")));
    const auto password = bodyText (body, "password");

    if (! isValidEmail (email))
        return errorResponse (ErrorCode::invalidRequest, {}, "email");
    if (rules::checkUsername (username) != rules::Verdict::ok)
        return errorResponse (ErrorCode::invalidRequest, {}, "username");
    if (rules::checkPassword (password) != rules::Verdict::ok)
        return errorResponse (ErrorCode::invalidRequest, {}, "password");
    // Requires a real JSON true; the string "true" or the number 1 does not count as agreement.
    if (! (body.getProperty ("agreed_terms", false).isBool() && static_cast<bool> (body.getProperty ("agreed_terms", false))))
        return errorResponse (ErrorCode::invalidRequest, {}, "agreed_terms");

    // An explicit false is refused regardless of configuration. A missing or non-boolean value is
    // refused when ageCheckRequired is set; otherwise sign-up continues and ageConfirmed stays
    // false.
    const auto age = body.getProperty ("is_14_or_older", {});
    if ((age.isBool() && ! static_cast<bool> (age)) || (! age.isBool() && ageCheckRequired))
        return errorResponse (ErrorCode::invalidRequest, {}, "is_14_or_older");

    if (accountByEmail (email) != nullptr)
        return errorResponse (ErrorCode::emailTaken);
    if (accountByUsername (username) != nullptr)
        return errorResponse (ErrorCode::usernameTaken);

    const auto now = scheduler.now();
    Account acc;
    acc.id = "u_" + juce::Uuid().toDashedString();
    acc.username = username;
    acc.email = email;
    // login and the password change hash with this same salt, so replacing it alone would
    // invalidate the stored hash.
    acc.salt = juce::Uuid().toString();
    acc.passwordHash = hashPassword (acc.salt, password);
    acc.aooPassword = juce::Uuid().toString();
    acc.createdAt = now;
    acc.registered = true;
    acc.verifyCode = newVerifyCode();
    // Setting verifySentAt also starts the resend cooldown, so a resend right after sign-up is
    // rate limited.
    acc.verifyCodeAt = acc.verifySentAt = now;
    acc.termsVersion = config.termsVersion;
    acc.ageConfirmed = age.isBool() && static_cast<bool> (age);

    // `acc` is moved from here; `stored` refers to the entry in the map.
    auto& stored = accounts[acc.id] = std::move (acc);
    return issueTokens (stored, 201, true, newSession (stored.id), {});
}

HttpResponse FakeRavuServer::login (const juce::var& body)
{
    const auto email = text::trim (bodyText (body, "email"));
    const auto password = bodyText (body, "password");
    if (email.isEmpty())
        return errorResponse (ErrorCode::invalidRequest, {}, "email");
    if (password.isEmpty())
        return errorResponse (ErrorCode::invalidRequest, {}, "password");

    auto* acc = accountByEmail (email);
    // Unknown email, an account without a password hash and a wrong password share one answer, so
    // the reply does not reveal which it was.
    if (acc == nullptr || acc->passwordHash.isEmpty() || hashPassword (acc->salt, password) != acc->passwordHash)
        return errorResponse (ErrorCode::invalidCredentials, text::utf8 ("이메일 또는 비밀번호가 맞지 않아요"));

    // Undoes the flag set by deleteMe: logging in brings the account back, though not the photo
    // data cleared there.
    acc->deleted = false;
    return issueTokens (*acc, 200, true, newSession (acc->id), {});
}

// Looks a refresh token up in three tables. A live one is exchanged for new tokens, a discarded
// one counts as reuse, and a rotated one may be retried under conditions. A token found in none is
// simply unauthorized.
HttpResponse FakeRavuServer::refresh (const juce::var& body)
{
    const auto t = bodyText (body, "refresh_token");
    if (t.isEmpty())
        return errorResponse (ErrorCode::invalidRequest, {}, "refresh_token");

    // Reuse revokes the user's sessions, not just the one involved. It persists here because this
    // route returns from `handle` before the common persist step.
    const auto reuse = [this] (const juce::String& userId)
    {
        revokeSessionsOf (userId, {});
        persist();
        return errorResponse (ErrorCode::unauthorized);
    };

    if (auto live = refreshTokens.find (t); live != refreshTokens.end())
    {
        // Copied because the entry is erased before the record's session is used.
        const auto record = live->second;
        auto* acc = account (record.user);
        if (acc == nullptr)
            return errorResponse (ErrorCode::unauthorized);

        refreshTokens.erase (live);
        acc->refreshTokens.removeString (t);
        return issueTokens (*acc, 200, false, record.session, t);
    }

    if (auto discarded = discardedRefresh.find (t); discarded != discardedRefresh.end())
        return reuse (discarded->second.user);

    // Covers a client that never received the reply to its refresh. Say A was exchanged for B and
    // A arrives again: if B is still live and at most 600000 has passed on the scheduler's clock,
    // B is replaced by a new token. If B has been used, or 600001 has passed, it is treated as
    // reuse.
    if (auto rotated = rotatedRefresh.find (t); rotated != rotatedRefresh.end())
    {
        const auto record = rotated->second;
        auto* acc = account (record.user);
        if (acc == nullptr || sessions.count (record.session) == 0)
            return errorResponse (ErrorCode::unauthorized);

        if (refreshTokens.count (record.issued) == 0 || scheduler.now() - record.at > 600000)
            return reuse (record.user);

        refreshTokens.erase (record.issued);
        acc->refreshTokens.removeString (record.issued);
        // Remembering the replaced token makes a later appearance of it count as reuse instead of
        // an unknown token.
        discardedRefresh[record.issued] = { record.user, record.session };
        return issueTokens (*acc, 200, false, record.session, t);
    }

    return errorResponse (ErrorCode::unauthorized);
}

// Account routes ------------------------------------------------------------------------------

HttpResponse FakeRavuServer::handleAccountRoutes (Call& call, bool& handled)
{
    // Set up front so that every return below counts as handled; falling through to the end resets
    // it, and the caller then ignores the empty response.
    handled = true;
    // operator[] would create a missing account, but `handle` has already found this one.
    auto& me = accounts[call.user];
    const auto& m = call.method;
    const auto& p = call.path;
    const auto now = scheduler.now();

    if (m == "POST" && p == "auth/logout")
    {
        const auto t = bodyText (call.body, "refresh_token");
        if (t.isEmpty())
            return errorResponse (ErrorCode::invalidRequest, {}, "refresh_token");
        // Ends the session of the token sent in the body, provided it is live and belongs to the
        // caller. Any other non-empty token still gets 204.
        if (auto it = refreshTokens.find (t); it != refreshTokens.end() && it->second.user == me.id)
            revokeSession (it->second.session);
        return answer (204);
    }

    if (m == "POST" && p == "auth/verify-email")
    {
        if (me.emailVerified)
            return answer (200, toJson (meOf (me)));
        // A used-up code and one older than 600000 give the same answer; at exactly 600000 the
        // code still works.
        if (me.verifyCode.isEmpty() || now - me.verifyCodeAt > 600000)
            return errorResponse (ErrorCode::codeExpired);
        if (bodyText (call.body, "code") != me.verifyCode)
        {
            // Four wrong codes are tolerated. The fifth raises the counter to 5 and clears the
            // code; that reply is still codeInvalid, and later tries get codeExpired.
            if (++me.verifyAttempts > 4)
                me.verifyCode = {};
            return errorResponse (ErrorCode::codeInvalid);
        }
        me.emailVerified = true;
        me.verifyCode = {};
        me.verifyAttempts = 0;
        return answer (200, toJson (meOf (me)));
    }

    if (m == "POST" && p == "auth/resend-verification")
    {
        if (me.emailVerified)
            return answer (204);
        // A resend replaces the code and resets the attempts, so the cooldown also limits how
        // quickly fresh attempts can be had.
        if (now - me.verifySentAt < 30000)
            return errorResponse (ErrorCode::rateLimited);
        me.verifyCode = newVerifyCode();
        me.verifyCodeAt = me.verifySentAt = now;
        me.verifyAttempts = 0;
        return answer (204);
    }

    if (p == "me")
    {
        if (m == "GET")
            return answer (200, toJson (meOf (me)));
        if (m == "PATCH")
            return patchMe (me, call.body);
        if (m == "DELETE")
            return deleteMe (me);
        return errorResponse (ErrorCode::notFound);
    }

    if (m == "POST" && p == "me/password")
    {
        if (bodyText (call.body, "current_password").isEmpty())
            return errorResponse (ErrorCode::invalidRequest, {}, "current_password");
        const auto next = bodyText (call.body, "new_password");
        // The new password is checked before the current one is compared, so an unacceptable new
        // password gives invalidRequest even when the current one is wrong.
        if (rules::checkPassword (next) != rules::Verdict::ok)
            return errorResponse (ErrorCode::invalidRequest, {}, "new_password");
        if (hashPassword (me.salt, bodyText (call.body, "current_password")) != me.passwordHash)
            return errorResponse (ErrorCode::invalidCredentials);
        me.passwordHash = hashPassword (me.salt, next);
        // Passes the session making this request, whereas deleteMe and token reuse pass an empty
        // one.
        revokeSessionsOf (me.id, call.session);
        return answer (204);
    }

    if (m == "POST" && p == "me/email")
        return changeEmail (me, call.body);

    if (m == "POST" && p == "me/email/verify")
    {
        if (! me.pendingEmail.has_value() || me.emailChangeCode.isEmpty() || now - me.emailChangeCodeAt > 600000)
            return errorResponse (ErrorCode::codeExpired);
        if (bodyText (call.body, "code") != me.emailChangeCode)
        {
            if (++me.emailChangeAttempts > 4)
                me.emailChangeCode = {};
            return errorResponse (ErrorCode::codeInvalid);
        }
        // The address was free when the change was requested but may have been taken since. In
        // that case the pending change is dropped and has to be started again.
        if (auto* other = accountByEmail (*me.pendingEmail); other != nullptr && other->id != me.id)
        {
            me.pendingEmail.reset();
            me.emailChangeCode = {};
            return errorResponse (ErrorCode::emailTaken);
        }
        // Copied before the reset, which would destroy the value.
        me.email = *me.pendingEmail;
        me.pendingEmail.reset();
        me.emailChangeCode = {};
        return answer (200, toJson (meOf (me)));
    }

    if (m == "GET" && call.segments.size() == 2 && call.segments[0] == "users")
        return profileOf (me.id, call.segments[1]);

    handled = false;
    return {};
}

// Distinguishes fields that are absent, null or set. Everything is validated before `me` is
// changed, so a refused patch has no partial effect.
HttpResponse FakeRavuServer::patchMe (Account& me, const juce::var& body)
{
    const auto isNull = [] (const juce::var& object, const char* key)
    {
        auto* o = object.getDynamicObject();
        return o != nullptr && o->hasProperty (key) && o->getProperty (key).isVoid();
    };
    const auto has = [] (const juce::var& object, const char* key)
    {
        auto* o = object.getDynamicObject();
        return o != nullptr && o->hasProperty (key);
    };

    // If settings is absent or null, the nested checks see a non-object and return false; a null
    // settings is then reported by its own check.
    const auto settings = body.getProperty ("settings", {});
    if (isNull (body, "nickname"))
        return errorResponse (ErrorCode::invalidRequest, {}, "nickname");
    if (isNull (body, "part"))
        return errorResponse (ErrorCode::invalidRequest, {}, "part");
    if (isNull (settings, "friend_requests"))
        return errorResponse (ErrorCode::invalidRequest, {}, "settings.friend_requests");
    if (isNull (settings, "room_invites"))
        return errorResponse (ErrorCode::invalidRequest, {}, "settings.room_invites");
    if (isNull (body, "settings"))
        return errorResponse (ErrorCode::invalidRequest, {}, "settings");
    // These cannot be changed here, whatever the value; an email change goes through changeEmail
    // and its code.
    if (has (body, "username"))
        return errorResponse (ErrorCode::invalidRequest, {}, "username");
    if (has (body, "email"))
        return errorResponse (ErrorCode::invalidRequest, {}, "email");

    // Stays empty when links were not sent, which differs from an empty list: the latter clears
    // the stored links.
    std::optional<std::vector<SocialLink>> links;
    if (socialLinksEnabled && has (body, "social_links"))
    {
        std::vector<SocialLink> checked;
        if (auto error = social::validateLinksJson (body["social_links"], checked))
            return errorResponse (ErrorCode::invalidRequest, error->message, error->field);
        // A suspended user may still remove all links, but not set any.
        if (! checked.empty() && isSuspended (me.id))
            return suspendedResponse (me.id);
        links = std::move (checked);
    }

    // Works on a clone so that removing the key leaves the request body intact. Links were dealt
    // with above, so fromJson does not get to see them.
    auto copy = body.isObject() ? juce::var (body.getDynamicObject()->clone().get()) : body;
    if (auto* o = copy.getDynamicObject())
        o->removeProperty ("social_links");

    MePatch patch;
    if (! fromJson (copy, patch))
        return errorResponse (ErrorCode::invalidRequest);

    static const juce::StringArray parts { "vocal", "guitar", "bass", "drums", "keys", "other" };
    if (patch.nickname.has_value() && rules::checkNickname (*patch.nickname) != rules::Verdict::ok)
        return errorResponse (ErrorCode::invalidRequest, {}, "nickname");
    if (patch.part.has_value() && ! parts.contains (*patch.part))
        return errorResponse (ErrorCode::invalidRequest, {}, "part");
    if (patch.friendRequests.has_value() && *patch.friendRequests != "everyone" && *patch.friendRequests != "none")
        return errorResponse (ErrorCode::invalidRequest, {}, "settings.friend_requests");
    if (patch.roomInvites.has_value() && *patch.roomInvites != "friends" && *patch.roomInvites != "none")
        return errorResponse (ErrorCode::invalidRequest, {}, "settings.room_invites");

    // Snapshot used below to find out whether the nickname or part really changed.
    const auto before = me;
    if (patch.nickname.has_value())
        me.nickname = rules::composedTrimmed (*patch.nickname);
    if (patch.part.has_value())
        me.part = patch.part;
    if (patch.friendRequests.has_value())
    {
        // Compares with the old setting, so it must run before the assignment. Going from "none"
        // to "everyone" deletes the hidden requests addressed to this user.
        if (me.settings.friendRequests == "none" && *patch.friendRequests == "everyone")
            std::erase_if (friendRequests, [&] (const FriendRequestRecord& r) { return r.to == me.id && r.hidden; });
        me.settings.friendRequests = *patch.friendRequests;
    }
    if (patch.roomInvites.has_value())
        me.settings.roomInvites = *patch.roomInvites;
    if (links.has_value())
    {
        me.socialLinks = std::move (*links);
        // The common persist step in `handle` covers registered accounts; this call saves changed
        // links for other accounts as well.
        persist();
    }

    // Changes to settings or links alone publish nothing here.
    if (before.nickname != me.nickname || before.part != me.part)
        publishUserChanged (me.id);

    return answer (200, toJson (meOf (me)));
}

// Takes the user out of their room, passes on hosted rooms, drops requests and invites, then flags
// the account and revokes its sessions. The entry stays in `accounts`, which lets login restore
// it.
HttpResponse FakeRavuServer::deleteMe (Account& me)
{
    // Collected before anything changes, for the friend.removed events at the end.
    const auto friends = friendIdsOf (me.id);

    // Makes the first remaining member host. members must not be empty, since front() on an empty
    // vector is undefined; both callers check this.
    const auto handOver = [this] (RoomRecord& r)
    {
        r.host = r.members.front().user;
        publishRoomUpdated (r, true);
    };

    if (auto* r = roomOf (me.id))
    {
        std::erase_if (r->members, [&] (const MemberEntry& m) { return m.user == me.id; });
        if (r->members.empty())
            closeRoom (r->id, false);
        else if (r->host == me.id)
            handOver (*r);
        else
            publishRoomUpdated (*r, true); // the others see the member gone
    }

    // Catches rooms that name this user as host without having them as a member. The room handled
    // above no longer matches if it was handed over.
    for (auto& [id, r] : rooms)
        if (r.host == me.id && ! r.members.empty())
            handOver (r);

    dropJoinRequestsBy (me.id);
    expireInvitesTo (me.id, true);

    me.deleted = true;
    me.photo.reset();
    me.photoVersion.reset();
    me.archivedPhotos.clear();
    revokeSessionsOf (me.id, {});

    for (const auto& f : friends)
    {
        // Each side is told the other's id, so both lists drop the friendship.
        publish (me.id, "friend.removed", jsonObject ({ { "user_id", f } }));
        publish (f, "friend.removed", jsonObject ({ { "user_id", me.id } }));
    }

    return answer (204);
}

// Has two modes. A verified account needs its password and keeps the old address until the new one
// is confirmed by code; an unverified account gets the new address at once.
HttpResponse FakeRavuServer::changeEmail (Account& me, const juce::var& body)
{
    const auto now = scheduler.now();
    const auto next = text::trim (bodyText (body, "new_email"));
    // Compared without regard to ASCII case, so changing only capitals is refused as no change.
    if (! isValidEmail (next) || text::toLowerAscii (next) == text::toLowerAscii (me.email))
        return errorResponse (ErrorCode::invalidRequest, {}, "new_email");

    if (me.emailVerified)
    {
        const auto password = bodyText (body, "password");
        if (password.isEmpty())
            return errorResponse (ErrorCode::invalidRequest, {}, "password");
        if (hashPassword (me.salt, password) != me.passwordHash)
            return errorResponse (ErrorCode::invalidCredentials);
    }

    if (auto* other = accountByEmail (next); other != nullptr && other->id != me.id)
        return errorResponse (ErrorCode::emailTaken);

    if (me.emailVerified)
    {
        if (now - me.emailChangeSentAt < 30000)
            return errorResponse (ErrorCode::rateLimited);
        // me.email stays in force until the me/email/verify route accepts the code. A new request
        // overwrites the earlier pending address and code.
        me.pendingEmail = next;
        me.emailChangeCode = newVerifyCode();
        me.emailChangeCodeAt = me.emailChangeSentAt = now;
        me.emailChangeAttempts = 0;
        return answer (204);
    }

    // Shares verifySentAt with sign-up and resend. After signing up at 0, a change at 20000 is
    // rate limited and one at 30000 is accepted.
    if (now - me.verifySentAt < 30000)
        return errorResponse (ErrorCode::rateLimited);
    me.email = next;
    // A new code goes with the new address, so one issued for the previous address cannot verify
    // this one.
    me.verifyCode = newVerifyCode();
    me.verifyCodeAt = me.verifySentAt = now;
    me.verifyAttempts = 0;
    return answer (204);
}

} // namespace ravu::core
