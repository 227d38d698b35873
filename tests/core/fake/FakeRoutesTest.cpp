/*
 * Checks the REST side of the fake server in two ways. A table sends one request per row into a
 * freshly built world and compares status, error code, error field and one key of the body. The
 * flow tests below it cover what a single request can't show: token rotation, cooldowns, join
 * requests, seats, room passwords and account deletion. They chain calls whose results feed the
 * next ones, so the order of the calls is part of what they test. Time stands still between calls
 * unless a test advances the scheduler.
 */
#include "FakeWorld.h"

#include "support/JsonTesting.h"

using namespace ravu;
using namespace ravu::core;

namespace
{
// One request and the answer expected for it. The text fields other than body are dereferenced or
// turned into strings by the test, so a row writes "" for nothing and keeps nullptr for body
// alone.
struct RouteCase
{
    const char* method;
    const char* path;
    const char* body;    // JSON text, or nullptr for none
    const char* token;   // "none", "complete", "unverified", "incomplete", "bogus"
    // 0 passes the build gate whatever the minimum is. Rows that aren't about the gate use it or a
    // number above the minimum.
    int build;
    int status;
    const char* error;   // expected error code, "" for a success
    const char* field;   // expected error field, "" for none
    const char* key;     // a key the success body must hold, "" for none
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RouteCase. Without it a failing row would be shown as raw bytes instead of, say, "GET /me
// bogus".
void PrintTo (const RouteCase& c, std::ostream* os) { *os << c.method << ' ' << c.path << ' ' << c.token; }

// Adds nothing of its own; it ties the rows of the table to the TEST_P body, which reads its row
// through GetParam().
class FakeRoutes : public ::testing::TestWithParam<RouteCase>
{
};
} // namespace

TEST_P (FakeRoutes, answersWithStatusCodeAndShape)
{
    // A world per row keeps rows independent: one that joins a room, logs out or changes the
    // profile can't alter the result of another. The r_seed_ and u_seed_ ids in the table come
    // from the seed loaded here.
    test::FakeWorld world (true);
    const auto& c = GetParam();

    const auto complete = world.signUp ("anna");
    const auto unverified = world.signUp ("bert", false);
    auto incomplete = world.signUp ("carl", false);
    // Carl ends up verified but without a profile, the state that answers profile_incomplete.
    // lastVerifyCode() is the code sent last, so this has to follow his sign-up directly; another
    // sign-up in between would supply the wrong code.
    world.call ("POST", "/auth/verify-email", jsonObject ({ { "code", world.fake->lastVerifyCode() } }), incomplete.access);
    // With a minimum of 100, the login row with build 50 gets 426, while /config answers 200 to
    // the same build, so an outdated client can still learn what it needs.
    world.fake->setBuildNumbers (100, 120);
    // "none" has no branch of its own: it falls through to the empty string, and so would a
    // misspelt name in the table.
    const juce::String token = juce::String (c.token) == "complete" ? complete.access
                             : juce::String (c.token) == "unverified" ? unverified.access
                             : juce::String (c.token) == "incomplete" ? incomplete.access
                             : juce::String (c.token) == "bogus" ? juce::String ("at_bogus") : juce::String();

    // A row without a body passes a void var, which differs from the empty object that the logout
    // row sends to provoke the missing refresh_token error.
    const auto r = world.call (c.method, c.path, c.body != nullptr ? test::json (c.body) : juce::var(), token, c.build);
    EXPECT_EQ (r.status, c.status) << test::text (r.body);
    EXPECT_EQ (test::FakeWorld::errorCode (r), juce::String (c.error)) << test::text (r.body);
    // On a success, or an error without a field, the lookup yields a void var that reads as "".
    // The check therefore also fails when a field turns up that the row didn't expect.
    EXPECT_EQ (r.body["error"]["field"].toString(), juce::String (c.field));
    // Tests the first character, so "" skips the check. Rows with status 204 leave the key empty.
    if (*c.key != 0)
        EXPECT_TRUE (r.body.hasProperty (c.key)) << test::text (r.body);
}

// Several rows pin the order of checks or the tidying of input. /nowhere is 401 without a token
// and 404 with one, so the bearer check runs before the route lookup. //rooms/ is served like
// /rooms. Addresses, usernames and invite codes match whatever their case, and blanks around a
// name or address are ignored. A line break is refused in a title but accepted in a description.
// For the round-trip time 10000 is the highest value taken; 10001 names the field in its error,
// while 12.5 gives an error without one.
INSTANTIATE_TEST_SUITE_P (Table, FakeRoutes, ::testing::Values (
    // configuration and the build gate
    RouteCase { "GET", "/config?x=1", nullptr, "none", 50, 200, "", "", "min_build" },
    RouteCase { "POST", "/auth/login", R"({"email":"anna@example.com","password":"pass1234!"})", "none", 50, 426, "client_outdated", "", "" },
    RouteCase { "POST", "/auth/login", R"({"email":"ANNA@example.com ","password":"pass1234!"})", "none", 0, 200, "", "", "me" },
    RouteCase { "POST", "/auth/login", R"({"email":"anna@example.com","password":"wrong1234!"})", "none", 200, 401, "invalid_credentials", "", "" },
    RouteCase { "POST", "/auth/login", R"({"email":"u_seed_01@fake.ravu.invalid","password":"x"})", "none", 0, 401, "invalid_credentials", "", "" },
    RouteCase { "POST", "/auth/login", R"({"email":"","password":"x"})", "none", 0, 400, "invalid_request", "email", "" },
    // public routes
    RouteCase { "GET", "/auth/username-available?username=ANNA", nullptr, "none", 0, 200, "", "", "available" },
    RouteCase { "GET", "/auth/username-available?username", nullptr, "none", 0, 400, "invalid_request", "username", "" },
    RouteCase { "POST", "/auth/signup", R"({"email":"bad","username":"dora","password":"pass1234!","agreed_terms":true})", "none", 0, 400, "invalid_request", "email", "" },
    RouteCase { "POST", "/auth/signup", R"({"email":"dora@example.com","username":"dora","password":"pass1234!"})", "none", 0, 400, "invalid_request", "agreed_terms", "" },
    RouteCase { "POST", "/auth/signup", R"({"email":"dora@example.com","username":"dora","password":"pass1234!","agreed_terms":true,"is_14_or_older":false})", "none", 0, 400, "invalid_request", "is_14_or_older", "" },
    RouteCase { "POST", "/auth/signup", R"({"email":"Anna@Example.com","username":"dora","password":"pass1234!","agreed_terms":true})", "none", 0, 409, "email_taken", "", "" },
    RouteCase { "POST", "/auth/signup", R"({"email":"dora@example.com","username":"ANNA","password":"pass1234!","agreed_terms":true})", "none", 0, 409, "username_taken", "", "" },
    RouteCase { "POST", "/auth/refresh", R"({"refresh_token":"rt_unknown"})", "none", 0, 401, "unauthorized", "", "" },
    // bearer check and account gates
    RouteCase { "GET", "/nowhere", nullptr, "none", 0, 401, "unauthorized", "", "" },
    RouteCase { "GET", "/nowhere", nullptr, "complete", 0, 404, "not_found", "", "" },
    RouteCase { "GET", "/me", nullptr, "bogus", 0, 401, "unauthorized", "", "" },
    RouteCase { "GET", "/me", nullptr, "unverified", 0, 200, "", "", "email_verified" },
    RouteCase { "PATCH", "/me", R"({"nickname":"bert"})", "unverified", 0, 403, "email_not_verified", "", "" },
    RouteCase { "GET", "/rooms", nullptr, "unverified", 0, 403, "email_not_verified", "", "" },
    RouteCase { "GET", "/rooms", nullptr, "incomplete", 0, 403, "profile_incomplete", "", "" },
    RouteCase { "PATCH", "/me", R"({"part":"keys"})", "incomplete", 0, 200, "", "", "part" },
    RouteCase { "GET", "//rooms/", nullptr, "complete", 200, 200, "", "", "rooms" },
    RouteCase { "PUT", "/rooms", nullptr, "complete", 0, 404, "not_found", "", "" },
    // account routes
    RouteCase { "PATCH", "/me", R"({"nickname":null})", "complete", 0, 400, "invalid_request", "nickname", "" },
    RouteCase { "PATCH", "/me", R"({"username":"anna"})", "complete", 0, 400, "invalid_request", "username", "" },
    RouteCase { "PATCH", "/me", R"({"settings":{"friend_requests":"friends"}})", "complete", 0, 400, "invalid_request", "settings.friend_requests", "" },
    RouteCase { "PATCH", "/me", R"({"part":"tuba"})", "complete", 0, 400, "invalid_request", "part", "" },
    RouteCase { "POST", "/auth/logout", R"({"refresh_token":"rt_unknown"})", "complete", 0, 204, "", "", "" },
    RouteCase { "POST", "/auth/logout", R"({})", "complete", 0, 400, "invalid_request", "refresh_token", "" },
    RouteCase { "POST", "/auth/resend-verification", nullptr, "unverified", 0, 429, "rate_limited", "", "" },
    RouteCase { "POST", "/me/password", R"({"current_password":"nope1234!","new_password":"next1234!"})", "complete", 0, 401, "invalid_credentials", "", "" },
    RouteCase { "POST", "/me/email", R"({"new_email":"ANNA@example.com","password":"pass1234!"})", "complete", 0, 400, "invalid_request", "new_email", "" },
    RouteCase { "POST", "/me/email/verify", R"({"code":"123456"})", "complete", 0, 400, "code_expired", "", "" },
    // room routes
    RouteCase { "POST", "/rooms", R"({"type":"public","title":"Jam","description":"","capacity":4})", "complete", 0, 400, "invalid_request", "entry_mode", "" },
    RouteCase { "POST", "/rooms", R"({"type":"private","entry_mode":null,"title":"Jam","description":"","capacity":4})", "complete", 0, 400, "invalid_request", "entry_mode", "" },
    RouteCase { "POST", "/rooms", R"({"type":"public","entry_mode":"instant","title":"a\nb","description":"","capacity":4})", "complete", 0, 400, "invalid_request", "title", "" },
    RouteCase { "POST", "/rooms", R"({"type":"public","entry_mode":"instant","title":"Jam","description":"a\nb","capacity":7})", "complete", 0, 400, "invalid_request", "capacity", "" },
    RouteCase { "POST", "/rooms", R"({"type":"public","entry_mode":"instant","title":"Jam","description":"a\nb"})", "complete", 0, 400, "invalid_request", "capacity", "" },
    RouteCase { "POST", "/rooms", R"({"type":"private","title":"Jam","description":"a\nb","capacity":3})", "complete", 0, 201, "", "", "invite_code" },
    RouteCase { "POST", "/rooms/join-by-code", R"({"code":"FULL23"})", "complete", 0, 409, "room_full", "", "" },
    RouteCase { "POST", "/rooms/join-by-code", R"({"code":"clsd45"})", "complete", 0, 410, "room_closed", "", "" },
    RouteCase { "POST", "/rooms/join-by-code", R"({"code":"ABCDE1"})", "complete", 0, 404, "invalid_code", "", "" },
    RouteCase { "POST", "/rooms/join-by-code", R"({"code":"abcdef"})", "complete", 0, 200, "", "", "connection" },
    RouteCase { "POST", "/rooms/r_seed_1/join", nullptr, "complete", 0, 200, "", "", "connection" },
    RouteCase { "POST", "/rooms/r_seed_2/join", nullptr, "complete", 0, 202, "", "", "request_until" },
    RouteCase { "POST", "/rooms/r_seed_4/join", nullptr, "complete", 0, 409, "room_full", "", "" },
    RouteCase { "POST", "/rooms/r_none/join", nullptr, "complete", 0, 404, "room_not_found", "", "" },
    RouteCase { "GET", "/rooms/r_seed_3", nullptr, "complete", 0, 200, "", "", "members" },
    RouteCase { "PATCH", "/rooms/r_seed_3", R"({"title":"x"})", "complete", 0, 403, "not_host", "", "" },
    RouteCase { "POST", "/rooms/r_seed_3/kick", R"({"user_id":""})", "complete", 0, 400, "invalid_request", "user_id", "" },
    RouteCase { "POST", "/rooms/r_seed_3/kick", R"({"user_id":"x_1"})", "complete", 0, 409, "target_not_in_room", "", "" },
    RouteCase { "POST", "/rooms/r_seed_3/close", nullptr, "complete", 0, 403, "not_host", "", "" },
    RouteCase { "POST", "/rooms/r_seed_3/leave", nullptr, "complete", 0, 204, "", "", "" },
    // social routes
    RouteCase { "GET", "/users/u_seed_01", nullptr, "complete", 0, 200, "", "", "relation" },
    RouteCase { "GET", "/users/u_nobody", nullptr, "complete", 0, 404, "not_found", "", "" },
    RouteCase { "POST", "/friends/requests", R"({"username":" ANNA "})", "complete", 0, 200, "", "", "result" },
    RouteCase { "POST", "/friends/requests", R"({"username":""})", "complete", 0, 400, "invalid_request", "username", "" },
    RouteCase { "POST", "/invites", R"({"user_id":"u_seed_01"})", "complete", 0, 409, "not_in_room", "", "" },
    RouteCase { "DELETE", "/friends/u_seed_01", nullptr, "complete", 0, 404, "not_found", "", "" },
    RouteCase { "POST", "/blocks", R"({"user_id":"u_nobody"})", "complete", 0, 404, "not_found", "", "" },
    RouteCase { "GET", "/blocks", nullptr, "complete", 0, 200, "", "", "blocks" },
    RouteCase { "POST", "/me/rtt", R"({"aoo_rtt_ms":10000})", "complete", 0, 204, "", "", "" },
    RouteCase { "POST", "/me/rtt", R"({"aoo_rtt_ms":10001})", "complete", 0, 400, "invalid_request", "aoo_rtt_ms", "" },
    RouteCase { "POST", "/me/rtt", R"({"aoo_rtt_ms":12.5})", "complete", 0, 400, "invalid_request", "", "" },
    RouteCase { "POST", "/events", R"({"events":[{"type":"a"},{}]})", "unverified", 0, 204, "", "", "" },
    RouteCase { "POST", "/telemetry/latency", R"({"room_id":"x"})", "complete", 0, 400, "invalid_request", "room_id", "" },
    RouteCase { "POST", "/telemetry/latency", R"({"room_id":"r_1"})", "complete", 0, 204, "", "", "" },
    RouteCase { "GET", "/notifications/state", nullptr, "complete", 0, 200, "", "", "has_unread" }));

TEST (FakeRoutesFlow, refreshRotatesAndRepeatedUseWithinTenMinutesIsForgiven)
{
    test::FakeWorld world;
    const auto u = world.signUp ("anna");
    // The same body is sent twice on purpose: the second use stands for a client that lost the
    // first answer and tries again with its old token.
    const auto body = jsonObject ({ { "refresh_token", u.refresh } });

    const auto first = world.call ("POST", "/auth/refresh", body);
    ASSERT_EQ (first.status, 200);
    EXPECT_EQ (world.call ("GET", "/me", {}, u.access).status, 401) << "the rotation ends the older access token";

    // No time has passed, so this repeat is well inside the ten minutes. It yields a new pair of
    // tokens, and from here on the pair from the first answer is the one given up.
    const auto again = world.call ("POST", "/auth/refresh", body);
    ASSERT_EQ (again.status, 200);
    EXPECT_EQ (world.call ("GET", "/me", {}, again.body["access_token"].toString()).status, 200);

    // The successor given up in the retry counts as reuse: every session ends.
    EXPECT_EQ (world.call ("POST", "/auth/refresh", jsonObject ({ { "refresh_token", first.body["refresh_token"] } })).status, 401);
    // The access token that worked a moment ago is refused too, so the reuse ended the whole
    // sign-in and not just the token that was presented.
    EXPECT_EQ (world.call ("GET", "/me", {}, again.body["access_token"].toString()).status, 401);
}

TEST (FakeRoutesFlow, accessTokenExpiresAtItsTimeAndVerificationCodesRunOut)
{
    test::FakeWorld world;
    const auto u = world.signUp ("anna", false);
    // Five wrong tries use the code up. Each of them still answers code_invalid; the change shows
    // from the sixth try on.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (test::FakeWorld::errorCode (world.call ("POST", "/auth/verify-email", jsonObject ({ { "code", "000000" } }), u.access)), "code_invalid");
    // The sixth try brings the right code and is refused all the same, with code_expired, although
    // no time has passed.
    EXPECT_EQ (test::FakeWorld::errorCode (world.call ("POST", "/auth/verify-email", jsonObject ({ { "code", world.fake->lastVerifyCode() } }), u.access)),
               "code_expired");

    // The code mailed at sign-up starts the 30 s wait, so the first resend has to wait as well. It
    // is refused at 29999 ms and passes at 30000, which also shows that a refused try doesn't
    // start the wait again.
    world.scheduler.advance (29999);
    EXPECT_EQ (world.call ("POST", "/auth/resend-verification", {}, u.access).status, 429);
    world.scheduler.advance (1);
    EXPECT_EQ (world.call ("POST", "/auth/resend-verification", {}, u.access).status, 204);

    // The 30000 ms already spent are taken off, so the clock stands at exactly 900000 ms after the
    // sign-up. The token counts as expired at that very moment, not one step later.
    world.scheduler.advance (900000 - 30000);
    EXPECT_EQ (test::FakeWorld::errorCode (world.call ("GET", "/me", {}, u.access)), "token_expired");
}

TEST (FakeRoutesFlow, approvalJoinIsRequestedOnceAndDeclineKeepsThePendingWindow)
{
    test::FakeWorld world;
    const auto host = world.signUp ("hana");
    const auto guest = world.signUp ("gwen");
    auto created = world.call ("POST", "/rooms", jsonObject ({ { "type", "public" }, { "entry_mode", "approval" }, { "title", "Jam" },
                                                               { "description", "" }, { "capacity", 3 } }), host.access);
    ASSERT_EQ (created.status, 201);
    const auto roomId = created.body["id"].toString();

    const auto first = world.call ("POST", "/rooms/" + roomId + "/join", {}, guest.access);
    // Asking again while the first request is open is no error: the guest gets the same deadline
    // back, and the host still has one request to answer.
    const auto second = world.call ("POST", "/rooms/" + roomId + "/join", {}, guest.access);
    ASSERT_EQ (first.status, 202);
    EXPECT_EQ (second.body["request_until"], first.body["request_until"]);
    ASSERT_EQ (world.fake->pendingJoinRequests().size(), 1u);

    const auto requestId = world.fake->pendingJoinRequests().front().id;
    EXPECT_EQ (world.call ("POST", "/rooms/" + roomId + "/join-requests/" + requestId + "/decline", {}, host.access).status, 204);
    // The guest sees 202 again, as if the request were still waiting, so the decline isn't
    // revealed. The empty list below shows that the host isn't asked a second time.
    EXPECT_EQ (world.call ("POST", "/rooms/" + roomId + "/join", {}, guest.access).status, 202);
    EXPECT_TRUE (world.fake->pendingJoinRequests().empty());

    // Host leaves: the room keeps its host id, and approval entries are answered host_absent.
    world.scheduler.advance (300001);
    // The guest was never let in, so the host is the only member and this leave empties the room.
    EXPECT_EQ (world.call ("POST", "/rooms/" + roomId + "/leave", {}, host.access).status, 204);
    EXPECT_EQ (world.fake->roomById (roomId), nullptr) << "the last member leaving closes the room";
    // A closed room is still known by its id: the answer is room_closed, whereas an id that never
    // existed gets room_not_found.
    EXPECT_EQ (test::FakeWorld::errorCode (world.call ("GET", "/rooms/" + roomId, {}, guest.access)), "room_closed");
}

TEST (FakeRoutesFlow, seatsKeepOneFreeForAnAbsentHostAndKickedUsersStayOut)
{
    test::FakeWorld world;
    const auto host = world.signUp ("hana");
    const auto a = world.signUp ("alma");
    const auto b = world.signUp ("bodo");
    const auto c = world.signUp ("cora");
    // Three seats are the smallest room that shows the rule here: two guests can sit in it while
    // the third seat waits for the host.
    const auto roomId = world.call ("POST", "/rooms", jsonObject ({ { "type", "public" }, { "entry_mode", "instant" }, { "title", "Jam" },
                                                                     { "description", "" }, { "capacity", 3 } }), host.access).body["id"].toString();
    EXPECT_EQ (world.call ("POST", "/rooms/" + roomId + "/join", {}, a.access).status, 200);
    // The kick frees the seat but shuts alma out, so her next join fails with kicked although the
    // room has space.
    EXPECT_EQ (world.call ("POST", "/rooms/" + roomId + "/kick", jsonObject ({ { "user_id", a.id } }), host.access).status, 204);
    EXPECT_EQ (test::FakeWorld::errorCode (world.call ("POST", "/rooms/" + roomId + "/join", {}, a.access)), "kicked");

    EXPECT_EQ (world.call ("POST", "/rooms/" + roomId + "/join", {}, b.access).status, 200);
    // bodo stays behind, so unlike a leave by the last member this one keeps the room open without
    // its host.
    EXPECT_EQ (world.call ("POST", "/rooms/" + roomId + "/leave", {}, host.access).status, 204);
    // Members are now bodo and cora, two of three. The host's return below takes the last seat.
    EXPECT_EQ (world.call ("POST", "/rooms/" + roomId + "/join", {}, c.access).status, 200);
    // errorCode gives "" for an answer without an error, so this stands for a successful join.
    EXPECT_EQ (test::FakeWorld::errorCode (world.call ("POST", "/rooms/" + roomId + "/join", {}, host.access)), "") << "the host always has a seat";
}

TEST (FakeRoutesFlow, membersShareTheGroupPasswordOfTheirRoomOnly)
{
    test::FakeWorld world (true);
    const auto a = world.signUp ("anna");
    const auto b = world.signUp ("bert");
    const auto first = world.call ("POST", "/rooms/r_seed_1/join", {}, a.access).body["connection"];
    const auto second = world.call ("POST", "/rooms/r_seed_1/join", {}, b.access).body["connection"];
    // Read while anna sits in r_seed_1. It has to come before her join below, since this is the
    // view of someone outside the room.
    const auto other = world.call ("GET", "/rooms/r_seed_3", {}, a.access);
    // She gives up her first room before joining the next, so the third password belongs to a
    // plain join of r_seed_3.
    world.call ("POST", "/rooms/r_seed_1/leave", {}, a.access);
    const auto third = world.call ("POST", "/rooms/r_seed_3/join", {}, a.access).body["connection"];

    const auto password = first["group_password"].toString();
    // 32 lower-case hex digits, the text form of 16 bytes.
    EXPECT_EQ (password.length(), 32);
    EXPECT_TRUE (password.containsOnly ("0123456789abcdef"));
    EXPECT_EQ (second["group_password"].toString(), password);
    EXPECT_NE (third["group_password"].toString(), password);
    EXPECT_FALSE (other.body.hasProperty ("connection")) << "a room one is not in shows no connection";
    // The group password is shared by the room, but this one is personal: two members of the same
    // room hold different ones.
    EXPECT_NE (first["aoo_user_password"].toString(), second["aoo_user_password"].toString());
}

TEST (FakeRoutesFlow, deletingTheAccountHandsTheRoomOnAndALoginRestoresIt)
{
    test::FakeWorld world;
    const auto host = world.signUp ("hana");
    const auto a = world.signUp ("alma");
    const auto b = world.signUp ("bodo");
    const auto roomId = world.call ("POST", "/rooms", jsonObject ({ { "type", "public" }, { "entry_mode", "instant" }, { "title", "Jam" },
                                                                     { "description", "" }, { "capacity", 4 } }), host.access).body["id"].toString();
    // The order of these two joins matters below: alma comes in before bodo, and she is the one
    // who becomes host.
    world.call ("POST", "/rooms/" + roomId + "/join", {}, a.access);
    world.call ("POST", "/rooms/" + roomId + "/join", {}, b.access);

    // Deleting the account takes the host out of the room for good, so the role moves to a member
    // who is present. The room must outlive its creator here.
    EXPECT_EQ (world.call ("DELETE", "/me", {}, host.access).status, 204);
    EXPECT_EQ (world.fake->roomById (roomId)->host, a.id);
    // The deletion ends the session at once; the token used for the DELETE itself is no longer
    // accepted.
    EXPECT_EQ (world.call ("GET", "/me", {}, host.access).status, 401);
    EXPECT_EQ (world.call ("GET", "/auth/username-available?username=hana").body["available"], juce::var (false)) << "the name stays taken";

    // Deletion only marks the account, so address and password still match. Signing in with them
    // clears the mark on the same account id instead of creating a new one.
    const auto back = world.call ("POST", "/auth/login", jsonObject ({ { "email", "hana@example.com" }, { "password", "pass1234!" } }));
    EXPECT_EQ (back.status, 200);
    EXPECT_FALSE (world.fake->accountOf (host.id)->deleted);
}
