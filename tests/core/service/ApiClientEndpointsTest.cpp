/*
 * Runs the operations of ApiClient from a table over a fake transport, and checks the request each
 * one sends and that it accepts a fitting answer. For each row the test makes a new transport and
 * client, sets the tokens, runs the call with a Reply that notes the outcome, and compares the
 * recorded request with the row. Calls with a callback get their answer only after that
 * comparison; the blocking ones report before they return. A new operation is covered by adding a
 * row to operations().
 */
#include "core/service/ApiClient.h"

#include "core/base/Json.h"

#include "support/FakeRestTransport.h"

#include <gtest/gtest.h>

using namespace ravu::core;
using ravu::test::FakeRestTransport;

namespace
{
    /** Stands for the callback of any operation and reports whether its Result was ok. */
    struct Reply
    {
        // Receives the ok flag of the Result. The blocking rows have no callback and call it
        // themselves with the returned bool.
        std::function<void (bool)> fn;

        // Lets one Reply be passed to any operation: the compiler deduces T from the callback
        // parameter of the method being called, so the rows need not name their result types.
        template <typename T>
        operator ApiClient::Callback<T>() const
        {
            // Captures a copy of fn, because the Reply is a by-value parameter of the row's call
            // and is gone by the time the transport delivers the answer.
            return [f = fn] (Result<T> r) { f (r.ok()); };
        }
    };

    struct Operation
    {
        const char* name;
        // Holds the arguments as well as the call, so the path and body beside it must be kept in
        // step with them.
        std::function<void (ApiClient&, Reply)> call;
        const char* method;
        // Written as sent, already percent-encoded. An id stays one path segment: "u/1" becomes
        // u%2F1. The ids "." and ".." become %2E and %2E%2E, as plain dots would be read as steps
        // within the path. In a query, "&" becomes %26 so that it does not start another
        // parameter, and a space becomes %20.
        const char* path;
        // An empty optional argument leaves its key out altogether: changeEmail without a password
        // sends only new_email, and report without room and photo sends neither room_id nor
        // photo_version.
        const char* body; // JSON text; nullptr: no body; "<jpeg>": the photo bytes
        // The client holds tokens in every row, so a false here shows that the operation leaves
        // the access token out on purpose, as login and signup do, and not for want of one.
        bool token;
        // Must suit the operation's own reader. joinRoom gets a 202 with request_until, and
        // getRoom a plain Room, which it accepts without a connection.
        HttpResponse answer; // a success answer the operation's reader accepts
        // Chooses the transport list in which the request is looked up, and whether the test hands
        // in an answer. Blocking rows leave answer empty, as it is not used.
        bool blocking = false;
    };

    HttpResponse ok (const juce::var& body, int status = 200) { return { status, body, 0, false }; }
    // A string literal picks this overload, since turning it into a pointer ranks above building a
    // juce::var from it. An empty text with status 204 therefore comes here too.
    HttpResponse ok (const char* json, int status = 200) { return FakeRestTransport::json (status, json); }

    HttpResponse authAnswer()
    {
        // Shared by signup and login. The tokens differ from the ACCESS and REFRESH that the test
        // sets, so old and new ones cannot be confused.
        return ok (jsonObject ({ { "access_token", "A2" }, { "refresh_token", "R2" }, { "me", toJson (Me {}) } }));
    }

    // Used in both directions: uploadPhoto must send these bytes, and getUserPhoto receives them
    // as its answer.
    const juce::MemoryBlock jpeg ("\xFF\xD8\xFF\xE0", 4);

    // One list serves postEvents and postEventsBlocking, so both rows expect the same body, with
    // the array wrapped in an object under "events".
    juce::Array<juce::var> events() { return { jsonObject ({ { "a", 1 } }) }; }

    // Builds the table anew on each call. A row whose call needs a prepared record captures a copy
    // of it, since the locals here are gone when the test runs the row.
    std::vector<Operation> operations()
    {
        const auto none = ok ("", 204);
        // Default records are enough as answers, because the readers accept the values that toJson
        // writes for them.
        const auto me = ok (toJson (Me {}));
        const auto detail = ok (toJson (RoomDetail {}));

        // Only the member that is set may reach the body: this patch must give {"nickname": "n"}
        // and nothing else, so a key written for an unset member would fail the row.
        MePatch mePatch;
        mePatch.nickname = "n";
        // The values follow the order of the expected body: type, entry_mode, title, description
        // and capacity.
        RoomCreate create { "public", juce::String ("instant"), "t", "d", 4 };
        RoomPatch roomPatch;
        roomPatch.title = "t";

        // Some operations have two rows because an argument changes the request: listChatMessages
        // sends no query for an empty position, and "a-b_c:1" becomes ?after=a-b_c%3A1. The logout
        // row has no argument for its body: the refresh token there is the one the test stored
        // with setTokens.
        return {
            // Sign-up and sign-in.
            { "getConfig", [] (ApiClient& c, Reply r) { c.getConfig (r); }, "GET", "/config", nullptr, false, ok (toJson (Config {})) },
            { "checkUsername", [] (ApiClient& c, Reply r) { c.checkUsername (juce::String::fromUTF8 ("한 a&b"), r); },
              "GET", "/auth/username-available?username=%ED%95%9C%20a%26b", nullptr, false, ok (R"({"available": true})") },
            { "signup", [] (ApiClient& c, Reply r) { c.signup ("e@x", "u", "p", true, false, r); }, "POST", "/auth/signup",
              R"({"email": "e@x", "username": "u", "password": "p", "agreed_terms": true, "is_14_or_older": false})", false, authAnswer() },
            { "login", [] (ApiClient& c, Reply r) { c.login ("e@x", "p", r); }, "POST", "/auth/login",
              R"({"email": "e@x", "password": "p"})", false, authAnswer() },
            { "logout", [] (ApiClient& c, Reply r) { c.logout (r); }, "POST", "/auth/logout", R"({"refresh_token": "REFRESH"})", true, none },
            { "verifyEmail", [] (ApiClient& c, Reply r) { c.verifyEmail ("123456", r); }, "POST", "/auth/verify-email",
              R"({"code": "123456"})", true, me },
            { "resendVerification", [] (ApiClient& c, Reply r) { c.resendVerification (r); }, "POST", "/auth/resend-verification",
              nullptr, true, none },

            // The signed-in account.
            { "getMe", [] (ApiClient& c, Reply r) { c.getMe (r); }, "GET", "/me", nullptr, true, me },
            { "updateMe", [mePatch] (ApiClient& c, Reply r) { c.updateMe (mePatch, r); }, "PATCH", "/me", R"({"nickname": "n"})", true, me },
            { "changePassword", [] (ApiClient& c, Reply r) { c.changePassword ("a", "b", r); }, "POST", "/me/password",
              R"({"current_password": "a", "new_password": "b"})", true, none },
            { "changeEmail", [] (ApiClient& c, Reply r) { c.changeEmail ("n@x", "p", r); }, "POST", "/me/email",
              R"({"new_email": "n@x", "password": "p"})", true, none },
            { "changeEmail without password", [] (ApiClient& c, Reply r) { c.changeEmail ("n@x", "", r); }, "POST", "/me/email",
              R"({"new_email": "n@x"})", true, none },
            { "verifyEmailChange", [] (ApiClient& c, Reply r) { c.verifyEmailChange ("c", r); }, "POST", "/me/email/verify",
              R"({"code": "c"})", true, me },
            { "deleteAccount", [] (ApiClient& c, Reply r) { c.deleteAccount (r); }, "DELETE", "/me", nullptr, true, none },
            { "acceptTerms", [] (ApiClient& c, Reply r) { c.acceptTerms (3, true, r); }, "POST", "/me/terms",
              R"({"version": 3, "is_14_or_older": true})", true, me },
            { "uploadPhoto", [] (ApiClient& c, Reply r) { c.uploadPhoto (jpeg, r); }, "PUT", "/me/photo", "<jpeg>", true, me },
            { "deletePhoto", [] (ApiClient& c, Reply r) { c.deletePhoto (r); }, "DELETE", "/me/photo", nullptr, true, none },
            { "reportRtt", [] (ApiClient& c, Reply r) { c.reportRtt (42, r); }, "POST", "/me/rtt", R"({"aoo_rtt_ms": 42})", true, none },
            { "listSanctions", [] (ApiClient& c, Reply r) { c.listSanctions (r); }, "GET", "/me/sanctions", nullptr, true,
              ok (R"({"sanctions": []})") },
            { "markSanctionsSeen", [] (ApiClient& c, Reply r) { c.markSanctionsSeen ({ "s1", "s2" }, r); }, "POST",
              "/me/sanctions/seen", R"({"ids": ["s1", "s2"]})", true, none },
            { "listRecentMembers", [] (ApiClient& c, Reply r) { c.listRecentMembers (r); }, "GET", "/me/recent-members", nullptr,
              true, ok (R"({"members": []})") },

            // Other users.
            { "getUser", [] (ApiClient& c, Reply r) { c.getUser ("u/1", r); }, "GET", "/users/u%2F1", nullptr, true,
              ok (toJson (UserProfile {})) },
            { "getUserPhoto", [] (ApiClient& c, Reply r) { c.getUserPhoto ("u1", "v 2", r); }, "GET", "/users/u1/photo/v%202",
              nullptr, true, ok (juce::var (jpeg)) },
            { "putReview", [] (ApiClient& c, Reply r) { c.putReview ("..", "good", { "a" }, r); }, "PUT", "/users/%2E%2E/review",
              R"({"rating": "good", "items": ["a"]})", true, ok (toJson (ReviewState {})) },
            { "report", [] (ApiClient& c, Reply r) { c.report ("t1", "", "spam", "d", "", r); }, "POST", "/reports",
              R"({"target_id": "t1", "reason": "spam", "description": "d"})", true, none },
            { "report with room and photo", [] (ApiClient& c, Reply r) { c.report ("t1", "r1", "spam", "d", "v1", r); }, "POST",
              "/reports", R"({"target_id": "t1", "reason": "spam", "description": "d", "room_id": "r1", "photo_version": "v1"})",
              true, none },

            // Rooms.
            { "listRooms", [] (ApiClient& c, Reply r) { c.listRooms (r); }, "GET", "/rooms", nullptr, true, ok (R"({"rooms": []})") },
            { "createRoom", [create] (ApiClient& c, Reply r) { c.createRoom (create, r); }, "POST", "/rooms",
              R"({"type": "public", "entry_mode": "instant", "title": "t", "description": "d", "capacity": 4})", true, detail },
            { "getRoom", [] (ApiClient& c, Reply r) { c.getRoom (".", r); }, "GET", "/rooms/%2E", nullptr, true, ok (toJson (Room {})) },
            { "updateRoom", [roomPatch] (ApiClient& c, Reply r) { c.updateRoom ("r1", roomPatch, r); }, "PATCH", "/rooms/r1",
              R"({"title": "t"})", true, detail },
            { "joinRoom", [] (ApiClient& c, Reply r) { c.joinRoom ("r 1", r); }, "POST", "/rooms/r%201/join", nullptr, true,
              ok (R"({"request_until": "2030-01-01T00:00:00Z"})", 202) },
            { "joinByCode", [] (ApiClient& c, Reply r) { c.joinByCode ("AB12", r); }, "POST", "/rooms/join-by-code",
              R"({"code": "AB12"})", true, detail },
            { "leaveRoom", [] (ApiClient& c, Reply r) { c.leaveRoom ("r1", r); }, "POST", "/rooms/r1/leave", nullptr, true, none },
            { "leaveRoomBlocking", [] (ApiClient& c, Reply r) { r.fn (c.leaveRoomBlocking ("r1", 2500)); }, "POST",
              "/rooms/r1/leave", nullptr, true, {}, true },
            { "closeRoom", [] (ApiClient& c, Reply r) { c.closeRoom ("r1", r); }, "POST", "/rooms/r1/close", nullptr, true, none },
            { "transferHost", [] (ApiClient& c, Reply r) { c.transferHost ("r1", "u2", r); }, "POST", "/rooms/r1/transfer-host",
              R"({"user_id": "u2"})", true, detail },
            { "kickMember", [] (ApiClient& c, Reply r) { c.kickMember ("r1", "u2", r); }, "POST", "/rooms/r1/kick",
              R"({"user_id": "u2"})", true, none },
            { "listJoinRequests", [] (ApiClient& c, Reply r) { c.listJoinRequests ("r1", r); }, "GET", "/rooms/r1/join-requests",
              nullptr, true, ok (R"({"requests": []})") },
            { "acceptJoinRequest", [] (ApiClient& c, Reply r) { c.acceptJoinRequest ("r1", "q/1", r); }, "POST",
              "/rooms/r1/join-requests/q%2F1/accept", nullptr, true, detail },
            { "declineJoinRequest", [] (ApiClient& c, Reply r) { c.declineJoinRequest ("r1", "q1", r); }, "POST",
              "/rooms/r1/join-requests/q1/decline", nullptr, true, none },
            { "sendChatMessage", [] (ApiClient& c, Reply r) { c.sendChatMessage ("r1", "hi", "c1", r); }, "POST",
              "/rooms/r1/messages", R"({"text": "hi", "client_id": "c1"})", true, ok (toJson (ChatMessage {})) },
            { "listChatMessages", [] (ApiClient& c, Reply r) { c.listChatMessages ("r1", "", r); }, "GET", "/rooms/r1/messages",
              nullptr, true, ok (R"({"messages": []})") },
            { "listChatMessages after", [] (ApiClient& c, Reply r) { c.listChatMessages ("r1", "a-b_c:1", r); }, "GET",
              "/rooms/r1/messages?after=a-b_c%3A1", nullptr, true, ok (R"({"messages": []})") },

            // Friends, invitations and blocks.
            { "listFriends", [] (ApiClient& c, Reply r) { c.listFriends (r); }, "GET", "/friends", nullptr, true, ok (R"({"friends": []})") },
            { "removeFriend", [] (ApiClient& c, Reply r) { c.removeFriend ("u1", r); }, "DELETE", "/friends/u1", nullptr, true, none },
            { "sendFriendRequest", [] (ApiClient& c, Reply r) { c.sendFriendRequest ("name", r); }, "POST", "/friends/requests",
              R"({"username": "name"})", true, ok (R"({"result": "accepted"})") },
            { "listFriendRequests", [] (ApiClient& c, Reply r) { c.listFriendRequests (r); }, "GET", "/friends/requests", nullptr,
              true, ok (R"({"requests": []})") },
            { "acceptFriendRequest", [] (ApiClient& c, Reply r) { c.acceptFriendRequest ("f1", r); }, "POST",
              "/friends/requests/f1/accept", nullptr, true, none },
            { "declineFriendRequest", [] (ApiClient& c, Reply r) { c.declineFriendRequest ("f1", r); }, "POST",
              "/friends/requests/f1/decline", nullptr, true, none },
            { "sendInvite", [] (ApiClient& c, Reply r) { c.sendInvite ("u1", r); }, "POST", "/invites", R"({"user_id": "u1"})", true,
              ok (R"({"id": "i1", "deliver_at": "2030-01-01T00:00:00Z"})") },
            { "cancelInvite", [] (ApiClient& c, Reply r) { c.cancelInvite ("i1", r); }, "DELETE", "/invites/i1", nullptr, true, none },
            { "acceptInvite", [] (ApiClient& c, Reply r) { c.acceptInvite ("i1", r); }, "POST", "/invites/i1/accept", nullptr, true, detail },
            { "dismissInvite", [] (ApiClient& c, Reply r) { c.dismissInvite ("i1", r); }, "POST", "/invites/i1/dismiss", nullptr, true, none },
            { "listBlocks", [] (ApiClient& c, Reply r) { c.listBlocks (r); }, "GET", "/blocks", nullptr, true, ok (R"({"blocks": []})") },
            { "blockUser", [] (ApiClient& c, Reply r) { c.blockUser ("u1", r); }, "POST", "/blocks", R"({"user_id": "u1"})", true, none },
            { "unblockUser", [] (ApiClient& c, Reply r) { c.unblockUser ("u1", r); }, "DELETE", "/blocks/u1", nullptr, true, none },

            // Notifications and telemetry.
            { "getNotificationState", [] (ApiClient& c, Reply r) { c.getNotificationState (r); }, "GET", "/notifications/state",
              nullptr, true, ok (R"({"has_unread": false})") },
            { "listNotifications", [] (ApiClient& c, Reply r) { c.listNotifications (r); }, "GET", "/notifications", nullptr, true,
              ok (R"({"notifications": []})") },
            { "markNotificationsRead", [] (ApiClient& c, Reply r) { c.markNotificationsRead (r); }, "POST", "/notifications/read",
              nullptr, true, none },
            { "reportLatency", [] (ApiClient& c, Reply r) { c.reportLatency ("r1", 1, 2, 3, 4, r); }, "POST", "/telemetry/latency",
              R"({"room_id": "r1", "estimated_ms": 1, "my_rtt_ms": 2, "host_rtt_ms": 3, "actual_p2p_rtt_ms": 4})", true, none },
            { "postEvents", [] (ApiClient& c, Reply r) { c.postEvents (events(), r); }, "POST", "/events",
              R"({"events": [{"a": 1}]})", true, none },
            { "postEventsBlocking", [] (ApiClient& c, Reply r) { r.fn (c.postEventsBlocking (events(), 1000)); }, "POST", "/events",
              R"({"events": [{"a": 1}]})", true, {}, true },
        };
    }

    // Gives a body a text form that can be compared with the one from expectedBody. The two
    // functions must use the same words for no body and for the photo.
    juce::String describeBody (const juce::var& body)
    {
        // Checked first, so that a request without a body differs from one that sends an empty
        // object or a JSON null.
        if (body.isVoid())
            return "none";
        // getBinaryData returns null unless the var holds a block, so this also tells a photo from
        // JSON. Wrong bytes get a text of their own, and the row fails.
        if (const auto* bytes = body.getBinaryData())
            return *bytes == jpeg ? "<jpeg>" : "<other bytes>";
        // Printed on one line, with the keys in the order in which they were set, so a body with
        // the right keys in another order does not match.
        return juce::JSON::toString (body, true);
    }

    juce::String expectedBody (const char* body)
    {
        if (body == nullptr)
            return "none";
        // Caught before parsing, because the marker is not JSON.
        if (juce::String (body) == "<jpeg>")
            return body;
        // Parsing and printing again removes differences in spacing, so the table may be laid out
        // freely; only the key order has to be right.
        return juce::JSON::toString (juce::JSON::parse (body), true);
    }
}

TEST (ApiClientEndpoints, EachOperationSendsItsRequestAndReadsItsAnswer)
{
    for (const auto& op : operations())
    {
        SCOPED_TRACE (op.name);
        // Made anew for each row, so that index 0 is this row's request. It is declared before the
        // client that is built on it and is therefore destroyed after it.
        FakeRestTransport transport;
        ApiClient client (transport, 5);
        // Has to come before the call, since the expected requests already carry these tokens.
        client.setTokens ({ "ACCESS", "REFRESH" });

        // Has three states: still empty means that no outcome was reported, which would otherwise
        // look the same as a failure.
        std::optional<bool> succeeded;
        op.call (client, Reply { [&] (bool ok) { succeeded = ok; } });

        // Exactly one request over both lists, so an extra one fails the row. ASSERT is needed
        // because the next line takes the first element.
        ASSERT_EQ (transport.sent.size() + transport.blocking.size(), 1u);
        const auto& request = op.blocking ? transport.blocking[0].first : transport.sent[0].request;
        EXPECT_EQ (request.method, op.method);
        EXPECT_EQ (request.path, op.path);
        EXPECT_EQ (describeBody (request.body), expectedBody (op.body));
        EXPECT_EQ (request.accessToken, op.token ? "ACCESS" : "");
        // The build number given to the constructor must go out with every request, with or
        // without a token.
        EXPECT_EQ (request.build, 5);

        // A blocking call has already reported its outcome by now, so there is nothing left to
        // answer.
        if (! op.blocking)
            transport.answer (0, op.answer);

        // Comparing with a filled optional fails both for a false and for an outcome that never
        // came.
        EXPECT_EQ (succeeded, std::optional<bool> (true));
    }
}
