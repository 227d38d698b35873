/*
 * Plays whole sign-in stories against the controller with a scripted service, a fake socket and a
 * clock moved by hand. A request stays pending until the test answers it by method and path, so
 * late, missing and out-of-order answers can be staged exactly. The usual path is config, token
 * refresh, account, then the realtime channel; login and sign-up skip the first three because
 * their answer carries the tokens and the account. The tests then look at the controller's step,
 * its offline flag, the stored refresh token, the store and the number of socket connects.
 */
#include "core/app/AuthController.h"

#include "ServiceRig.h"
#include "StoreRecorder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ravu::core;
using namespace ravu::test;
using Step = AuthController::Step;

namespace
{

struct StepRecorder : AuthController::Listener
{
    void authStepChanged (Step s) override { steps.push_back (s); }
    std::vector<Step> steps;
};

/** A sign-in controller over the service rig, with its steps recorded. */
struct AuthRig
{
    // Runs once the members exist; the destructor unregisters while both still do, because the
    // recorder is destroyed before the controller.
    AuthRig() { auth.addListener (&steps); }
    ~AuthRig() { auth.removeListener (&steps); }

    // A refresh answer carries tokens and no account, which is why a start with a stored token
    // goes on to GET /me.
    static HttpResponse tokenPair (const char* access, const char* refresh)
    {
        return ServiceRig::ok (ServiceRig::object ({ { "access_token", access }, { "refresh_token", refresh } }));
    }

    // The default of 0 lies below the rig's build and forces no update; ServiceRig::build + 1
    // does.
    static HttpResponse configAnswer (int minBuild = 0)
    {
        Config c;
        c.minBuild = minBuild;
        return ServiceRig::ok (toJson (c));
    }

    /** Start-up with a stored token up to the refresh request. */
    void startWithStoredToken()
    {
        // Must be in place before the start: with nothing stored, the config answer leads to the
        // login step and no refresh is sent.
        rig.tokens.token = "stored-refresh";
        auth.start();
        // The answer is false when no such request is pending. A failed ASSERT here leaves just
        // this helper, and the calling test runs on.
        ASSERT_TRUE (rig.answer ("GET", "/config", configAnswer()));
    }

    // Answers the three start-up requests in the order they are sent. Afterwards the step is home
    // for a ready user, the socket has connected once and the rotated token r1 has replaced the
    // stored one.
    void startSignedIn (const Me& me = ServiceRig::readyUser())
    {
        startWithStoredToken();
        ASSERT_TRUE (rig.answer ("POST", "/auth/refresh", tokenPair ("a1", "r1")));
        ASSERT_TRUE (rig.answer ("GET", "/me", ServiceRig::ok (toJson (me))));
    }

    void login (const Me& me)
    {
        auth.login ("  a@b.c ", "pw", {});
        auto body = toJson (me);
        ASSERT_TRUE (rig.answer ("POST", "/auth/login", ServiceRig::ok (ServiceRig::object ({ { "access_token", "a1" }, { "refresh_token", "r1" }, { "me", body } }))));
    }

    /** The channel opens with a hello that puts the user in room r1, then drops and, after its
        first back-off, connects again. */
    void helloInRoomThenLost()
    {
        rig.socket.sink->opened();
        rig.socket.sink->messageReceived (Realtime::makeEvent ("hello", 1, toJson (helloIn (true))));
        // 1006 is the WebSocket code for a connection that ended without a close frame, so this is
        // a drop and not a decision of the service.
        rig.socket.sink->closed (1006);
        // One second covers the first back-off; without it the second connect would not have
        // happened yet.
        rig.clock.advance (1000);
        ASSERT_EQ (rig.socket.connects, 2);
    }

    // Without a room the snapshot says that the user is in none, which a client still holding r1
    // has to take as having lost it.
    static HomeSnapshot helloIn (bool inRoom)
    {
        HomeSnapshot hello;
        hello.me = ServiceRig::readyUser();
        if (inRoom)
            hello.currentRoom = joinedRoom ("r1");
        return hello;
    }

    /** The opened channel's access token is refused, and the service closes it. */
    void tokenRefused()
    {
        ASSERT_NE (rig.socket.sink, nullptr);
        rig.socket.sink->opened();
        // The error has to come before the close: it is what names the token as the reason, and
        // the controller's answer to it is a refresh.
        rig.socket.sink->messageReceived (ServiceRig::object ({ { "type", "error" }, { "code", "unauthorized" } }));
        rig.socket.sink->closed (1008);
    }

    // The end is set relative to the rig's clock, so a test reaches it by advancing that clock by
    // the same amount.
    Me suspendedFor (int64_t ms)
    {
        auto me = ServiceRig::readyUser();
        me.suspension = Suspension { rig.isoIn (ms), false, "spam" };
        return me;
    }

    // The order matters: the log capture is there before the controller can write to it, and the
    // controller holds references into the rig, so it is built after the rig and destroyed before
    // it.
    LogCapture log;
    ServiceRig rig;
    AuthController auth { rig.api, rig.realtime, rig.store, rig.tokens, rig.clock, ServiceRig::build };
    StepRecorder steps;
};

} // namespace

TEST (AuthController, Transitions)
{
    // A script brings the controller to the step and offline flag of its row, and the optional
    // check looks at side effects. What the refresh answer says decides about the token: no answer
    // or an internal error keeps "stored-refresh" and stays on loading, offline, while
    // unauthorized deletes it and goes to login. A token store that refuses saves leads to login
    // without any refresh.
    const struct { const char* name; std::function<void (AuthRig&)> script; Step step; bool offline; std::function<void (AuthRig&)> check; } cases[] = {
        { "stored token enters home and connects", [] (AuthRig& t) { t.startSignedIn(); }, Step::home, false,
          [] (AuthRig& t) { EXPECT_EQ (t.rig.socket.connects, 1); EXPECT_EQ (t.rig.tokens.token, "r1"); } },
        { "no stored token", [] (AuthRig& t) { t.auth.start(); t.rig.answer ("GET", "/config", AuthRig::configAnswer()); }, Step::login, false, {} },
        { "config unreachable", [] (AuthRig& t) { t.auth.start(); t.rig.answer ("GET", "/config", FakeRestTransport::noAnswer()); }, Step::loading, true, {} },
        { "refresh unreachable keeps the token", [] (AuthRig& t) { t.startWithStoredToken(); t.rig.answer ("POST", "/auth/refresh", FakeRestTransport::noAnswer (true)); },
          Step::loading, true, [] (AuthRig& t) { EXPECT_EQ (t.rig.tokens.token, "stored-refresh"); } },
        { "refresh meets server trouble: token kept", [] (AuthRig& t) { t.startWithStoredToken(); t.rig.answer ("POST", "/auth/refresh", ServiceRig::fail (ErrorCode::internal)); },
          Step::loading, true, [] (AuthRig& t) { EXPECT_EQ (t.rig.tokens.token, "stored-refresh"); } },
        { "refresh rejected", [] (AuthRig& t) { t.startWithStoredToken(); t.rig.answer ("POST", "/auth/refresh", ServiceRig::fail (ErrorCode::unauthorized)); },
          Step::login, false, [] (AuthRig& t) { EXPECT_TRUE (t.rig.tokens.token.isEmpty()); } },
        { "token store not writable: token unused", [] (AuthRig& t) { t.rig.tokens.denySaves = true; t.startWithStoredToken(); },
          Step::login, false, [] (AuthRig& t) { EXPECT_EQ (t.rig.count ("POST", "/auth/refresh"), 0u); } },
        { "login of a ready user", [] (AuthRig& t) { t.login (ServiceRig::readyUser()); }, Step::done, false,
          [] (AuthRig& t) { EXPECT_EQ (t.rig.rest.sent[0].request.body["email"].toString(), "a@b.c"); } },
        { "suspended before unverified", [] (AuthRig& t) { auto me = t.suspendedFor (10000); me.emailVerified = false; t.login (me); }, Step::suspended, false, {} },
        { "forced update waits for the room to be left",
          [] (AuthRig& t)
          {
              t.startSignedIn();
              t.rig.store.setCurrentRoom (joinedRoom ("r1"));
              t.rig.api.getMe ([] (Result<Me>) {});
              // Status 426 refuses the build whatever was asked; here it arrives as the answer to
              // an ordinary account request.
              t.rig.answer ("GET", "/me", { 426, {}, 0, false });
              // The user is in a room, so the update step is held back instead of cutting the
              // session off.
              EXPECT_EQ (t.auth.getStep(), Step::home);
              // The text has to match the controller's Korean log line, which says that the update
              // screen follows once the room is left.
              EXPECT_EQ (t.log.count ("auth", "앱 버전이 낮음: 서버가 426 을 돌려줌 → 방을 나가면 강제 업데이트 화면"), 1);
              // Emptying the room in the store is enough to release the held step; no further
              // request is made.
              t.rig.store.setCurrentRoom (std::nullopt);
          },
          Step::forcedUpdate, false,
          [] (AuthRig& t) { t.auth.logout(); EXPECT_EQ (t.auth.getStep(), Step::forcedUpdate); } },
        { "config min build above ours", [] (AuthRig& t) { t.auth.start(); t.rig.answer ("GET", "/config", AuthRig::configAnswer (ServiceRig::build + 1)); },
          Step::forcedUpdate, false, [] (AuthRig& t) { EXPECT_EQ (t.rig.count ("POST", "/auth/refresh"), 0u); } },
        { "replaced, then reconnected here",
          [] (AuthRig& t)
          {
              t.startSignedIn();
              // 4000 is the close that means the account was taken over elsewhere, while 4001 in
              // the last row ends the session and empties the stored token.
              t.rig.socket.sink->closed (4000);
              EXPECT_EQ (t.auth.getStep(), Step::replaced);
              // Opens the socket a second time without a new login, hence the two connects
              // expected below.
              t.auth.reconnectHere();
          },
          Step::home, false, [] (AuthRig& t) { EXPECT_EQ (t.rig.socket.connects, 2); } },
        { "logout clears the stored token",
          [] (AuthRig& t)
          {
              t.startSignedIn();
              t.auth.logout();
              t.rig.answer ("POST", "/auth/logout", ServiceRig::done());
          },
          Step::login, false,
          [] (AuthRig& t) { EXPECT_TRUE (t.rig.tokens.token.isEmpty()); EXPECT_FALSE (t.rig.store.state().me.has_value()); } },
        { "session revoked by the server", [] (AuthRig& t) { t.startSignedIn(); t.rig.socket.sink->closed (4001); }, Step::login, false,
          [] (AuthRig& t) { EXPECT_TRUE (t.rig.tokens.token.isEmpty()); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AuthRig t;
        c.script (t);
        EXPECT_EQ (t.auth.getStep(), c.step);
        EXPECT_EQ (t.auth.isOffline(), c.offline);
        // Rows without a check hold an empty std::function, and calling that would throw.
        if (c.check)
            c.check (t);
    }
}

TEST (AuthController, SuspensionReChecksAtItsEndClampedToADay)
{
    // The re-check comes one second after the end, so 10000 gives 11000. Seven days would give
    // 604801000, which is cut to the 86400000 of one day.
    const struct { int64_t endsInMs; int64_t recheckMs; } cases[] = { { 10000, 11000 }, { 7 * 86400000LL, 86400000 } };
    for (const auto& c : cases)
    {
        AuthRig t;
        t.login (t.suspendedFor (c.endsInMs));
        ASSERT_EQ (t.auth.getStep(), Step::suspended);

        // Stops one millisecond short, so the two counts pin the timer to its exact moment.
        t.rig.clock.advance (c.recheckMs - 1);
        // The login answer carried the account, so no GET /me has been sent before the timer's
        // own.
        EXPECT_EQ (t.rig.count ("GET", "/me"), 0u) << c.endsInMs;
        t.rig.clock.advance (1);
        ASSERT_EQ (t.rig.count ("GET", "/me"), 1u) << c.endsInMs;
        // The answer lifts the suspension even in the seven-day row, whose end is still six days
        // off: the account the service returns decides, not the date held here.
        ASSERT_TRUE (t.rig.answer ("GET", "/me", ServiceRig::ok (toJson (ServiceRig::readyUser()))));
        EXPECT_EQ (t.auth.getStep(), Step::home) << c.endsInMs;
    }
}

TEST (AuthController, SameStepNeitherLogsNorNotifies)
{
    AuthRig t;
    t.auth.showLogin();
    t.auth.showLogin();
    // The controller begins on loading, so the first call is a real change and the second is not.
    EXPECT_EQ (t.steps.steps, std::vector { Step::login });
    EXPECT_EQ (t.log.count ("auth", "화면 단계: 불러오는 중 → 로그인"), 1);
    // Counts by the common beginning of the step lines, so a second line with any other pair of
    // steps would show up too.
    EXPECT_EQ (t.log.count ("auth", "화면 단계: "), 1);
}

TEST (AuthController, SignupVerificationNicknameAndPartEndInTheGuide)
{
    AuthRig t;
    // The user lacks three things at once, and each answer below fills one, so the steps come in
    // the order e-mail, nickname, part.
    auto fresh = ServiceRig::readyUser();
    fresh.emailVerified = false;
    fresh.nickname.reset();
    fresh.part.reset();
    t.auth.signup (" n@b.c ", "newbie", "pw", true, {});
    ASSERT_TRUE (t.rig.answer ("POST", "/auth/signup", ServiceRig::ok (ServiceRig::object ({ { "access_token", "a" }, { "refresh_token", "r" }, { "me", toJson (fresh) } }))));
    EXPECT_EQ (t.auth.getStep(), Step::verifyEmail);
    // The clock has not moved since the sign-up, so the time of sending equals the current time.
    EXPECT_EQ (t.auth.getVerificationSentAtMs(), t.rig.clock.now());

    fresh.emailVerified = true;
    t.auth.verifyEmail ("123456", {});
    ASSERT_TRUE (t.rig.answer ("POST", "/auth/verify-email", ServiceRig::ok (toJson (fresh))));
    EXPECT_EQ (t.auth.getStep(), Step::nickname);

    fresh.nickname = "Newbie";
    t.auth.saveNickname ("Newbie", {});
    ASSERT_TRUE (t.rig.answer ("PATCH", "/me", ServiceRig::ok (toJson (fresh))));
    EXPECT_EQ (t.auth.getStep(), Step::part);

    fresh.part = "keys";
    t.auth.savePart ("keys", {});
    ASSERT_TRUE (t.rig.answer ("PATCH", "/me", ServiceRig::ok (toJson (fresh))));
    // A new account ends its first steps in the guide, where a ready user's login goes to done.
    EXPECT_EQ (t.auth.getStep(), Step::discord);
}

// The server ends the session while a refresh travels, and the user signs in again before that
// refresh is answered: whatever its answer, it belongs to the old login and changes nothing.
TEST (AuthController, ASignInAfterARevokedSessionIgnoresThatSessionsRefresh)
{
    const struct { const char* name; HttpResponse oldAnswer; } cases[] = {
        { "old refresh rejected", ServiceRig::fail (ErrorCode::unauthorized) },
        { "old refresh renewed", AuthRig::tokenPair ("old-a", "old-r") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AuthRig t;
        t.startSignedIn();
        std::vector<ErrorCode> oldRooms;
        t.rig.api.listRooms ([&oldRooms] (auto r) { oldRooms.push_back (r.error.code); });
        // An expired token does not fail the call: the API sends a refresh with r1 by itself and
        // holds the room request until that is answered.
        ASSERT_TRUE (t.rig.answer ("GET", "/rooms", ServiceRig::fail (ErrorCode::tokenExpired)));
        ASSERT_EQ (t.rig.rest.last().path, "/auth/refresh");
        EXPECT_EQ (t.rig.rest.last().body["refresh_token"].toString(), "r1");

        // Ends the session while the refresh is still pending; the held room request is completed
        // with unauthorized at once instead of waiting.
        t.rig.socket.sink->closed (4001);
        ASSERT_EQ (t.auth.getStep(), Step::login);
        EXPECT_EQ (oldRooms, std::vector { ErrorCode::unauthorized }) << "the old login's request ends with its session";

        t.auth.login ("a@b.c", "pw", {});
        // A different user id makes this a new login and not a renewal of the old one.
        const auto me = toJson (ServiceRig::readyUser ("me2"));
        ASSERT_TRUE (t.rig.answer ("POST", "/auth/login", ServiceRig::ok (ServiceRig::object ({ { "access_token", "a2" }, { "refresh_token", "r2" }, { "me", me } }))));
        // Kept to compare with later, so the test asks just that the old answer does not move the
        // step, whichever step the login led to.
        const auto stepAfterLogin = t.auth.getStep();

        std::vector<Result<Me>> mes;
        t.rig.api.getMe ([&mes] (auto r) { mes.push_back (std::move (r)); });
        // If the new login still waited behind the old refresh, the last request sent would not be
        // this one.
        EXPECT_EQ (t.rig.rest.last().path, "/me") << "the new login's request waits for no old refresh";
        EXPECT_EQ (t.rig.rest.last().accessToken, "a2");

        // Answers the refresh of the ended session. Taking it over would replace a2 and r2 in the
        // renewed row, or sign the new user out in the rejected one.
        ASSERT_TRUE (t.rig.answer ("POST", "/auth/refresh", c.oldAnswer));
        EXPECT_EQ (t.rig.api.tokens().accessToken, "a2");
        EXPECT_EQ (t.rig.api.tokens().refreshToken, "r2");
        EXPECT_EQ (t.rig.tokens.token, "r2");
        EXPECT_EQ (t.auth.getStep(), stepAfterLogin);
        // GET /me has not been answered, so a result here would mean that the old refresh had
        // ended a request of the new login.
        EXPECT_TRUE (mes.empty());
    }
}

TEST (AuthController, LogoutHoldsWithoutAnAnswer)
{
    // Outlives the first rig and carries what a quitting program leaves behind over to the next
    // start.
    juce::String storedAtQuit;
    {
        AuthRig t;
        t.startSignedIn();
        t.rig.api.refreshThen ([] (bool) {}, "test"); // a refresh still on its way
        t.auth.logout();
        // The logout request still carries r1, although the client drops its own copy without
        // waiting for the answer.
        EXPECT_EQ (t.rig.rest.sent.back().request.body["refresh_token"].toString(), "r1");
        EXPECT_TRUE (t.rig.api.tokens().refreshToken.isEmpty());
        // A renewed pair that arrives after the logout must not bring the login back, neither in
        // the API nor in the token store.
        ASSERT_TRUE (t.rig.answer ("POST", "/auth/refresh", AuthRig::tokenPair ("a2", "r2")));
        EXPECT_TRUE (t.rig.api.tokens().refreshToken.isEmpty());
        storedAtQuit = t.rig.tokens.token; // the logout itself is never answered
    }

    AuthRig next;
    next.rig.tokens.token = storedAtQuit;
    next.auth.start();
    ASSERT_TRUE (next.rig.answer ("GET", "/config", AuthRig::configAnswer()));
    EXPECT_EQ (next.auth.getStep(), Step::login);
    // Had r2 been stored by the late answer, this start would have sent a refresh with it.
    EXPECT_EQ (next.rig.count ("POST", "/auth/refresh"), 0u);
}

// The access token ran out while the realtime channel was away; the channel comes back before
// the service can renew the login. A refresh the service could not serve ends nothing: the user
// stays signed in and in the room, and the channel tries again until the login is renewed.
TEST (AuthController, ARealtimeRejectionWhoseRefreshFindsNoServiceReconnectsLater)
{
    // These answers say nothing about the login being invalid, unlike unauthorized, which would
    // end on the login step.
    const struct { const char* name; HttpResponse refreshAnswer; } cases[] = {
        { "no answer", FakeRestTransport::noAnswer() },
        { "timed out", FakeRestTransport::noAnswer (true) },
        { "server error", ServiceRig::fail (ErrorCode::internal) },
        { "service unavailable", FakeRestTransport::json (503, "{}") },
        { "rate limited", FakeRestTransport::json (429, "{}", 5) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AuthRig t;
        t.startSignedIn();
        // Leaves the user in r1 with the second connection open to be refused, so the connects
        // below count on from 2.
        t.helloInRoomThenLost();
        t.tokenRefused();
        ASSERT_TRUE (t.rig.answer ("POST", "/auth/refresh", c.refreshAnswer));

        EXPECT_EQ (t.auth.getStep(), Step::home);
        EXPECT_EQ (t.rig.tokens.token, "r1");
        EXPECT_TRUE (t.rig.store.state().currentRoom.has_value());
        EXPECT_EQ (t.rig.store.state().realtimeState, Realtime::Reconnecting) << "the channel is shown as away, not as off";

        // Long enough for the next back-off to run out. The retry uses the same expired access
        // token, so it is refused again and asks for a second refresh.
        t.rig.clock.advance (30000);
        EXPECT_EQ (t.rig.socket.connects, 3) << "the channel tries again";
        t.tokenRefused();
        EXPECT_TRUE (t.rig.answer ("POST", "/auth/refresh", AuthRig::tokenPair ("a2", "r2")));
        // This fourth connect follows the refresh answer directly, without the clock being moved.
        EXPECT_EQ (t.rig.socket.connects, 4) << "the renewed login opens the channel";
        EXPECT_EQ (t.rig.tokens.token, "r2");
        // Four times the wait that was enough for a retry: a timer left from the failed attempts
        // would show up as a fifth connect.
        t.rig.clock.advance (120000);
        EXPECT_EQ (t.rig.socket.connects, 4) << "no attempt is left over";
    }
}

// The channel was lost long enough for the access token to run out and for the service to take
// the user out of the room. The reconnection goes through the refused token and its refresh;
// its hello still tells that the room was lost while away.
TEST (AuthController, ARoomLostWhileAwayIsToldAlsoWhenTheReconnectionRenewedTheLogin)
{
    // Both rows must end alike; the second puts a refused token and a refresh between the loss and
    // the hello.
    const struct { const char* name; bool tokenExpired; } cases[] = { { "token still valid", false }, { "token expired", true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AuthRig t;
        StoreRecorder recorder (t.rig.store);
        t.startSignedIn();
        t.helloInRoomThenLost();
        if (c.tokenExpired)
        {
            t.tokenRefused();
            ASSERT_TRUE (t.rig.answer ("POST", "/auth/refresh", AuthRig::tokenPair ("a2", "r2")));
            // The renewed login has to have opened the socket again, as the hello below goes
            // through its sink.
            ASSERT_NE (t.rig.socket.sink, nullptr);
        }
        t.rig.socket.sink->opened();
        // Drops what the sign-in and the first hello caused, so that the notice can come from the
        // second hello alone.
        recorder.forget();
        t.rig.socket.sink->messageReceived (Realtime::makeEvent ("hello", 1, toJson (AuthRig::helloIn (false))));

        EXPECT_FALSE (t.rig.store.state().currentRoom.has_value());
        // An ASSERT, because the next line reads the first notice and would index an empty list
        // without one.
        ASSERT_EQ (recorder.noticeKinds(), std::vector<int> { AppStore::roomLostWhileAway });
        EXPECT_EQ (recorder.notices[0].roomId, "r1");
    }
}

namespace
{

// Pairs each step with the offline flag as it stands during the call. A retry stays on the loading
// step and changes just the flag, so a list of steps alone could not show what was told.
struct OfflineRecorder : AuthController::Listener
{
    explicit OfflineRecorder (AuthController& a) : auth (a) { auth.addListener (this); }
    ~OfflineRecorder() override { auth.removeListener (this); }
    void authStepChanged (Step s) override { told.push_back ({ s, auth.isOffline() }); }

    AuthController& auth;
    std::vector<std::pair<Step, bool>> told;
};

} // namespace

// The service was out at start, and the user presses the retry while the service is slow to
// answer. The press shows the loading again, in place of the failure and its retry, and a second
// press starts no second start beside the first.
TEST (AuthController, ARetryWhileTheStartIsUnderWayShowsTheLoadingAndStartsNoSecondOne)
{
    AuthRig t;
    OfflineRecorder recorder (t.auth);
    t.rig.tokens.token = "stored-refresh";
    t.auth.start();
    ASSERT_TRUE (t.rig.answer ("GET", "/config", FakeRestTransport::noAnswer()));
    ASSERT_TRUE (t.auth.isOffline());

    // Removes the notices of the failed start, leaving the retry's own.
    recorder.told.clear();
    t.auth.start();
    EXPECT_EQ (recorder.told, (std::vector<std::pair<Step, bool>> { { Step::loading, false } })) << "the retry shows the loading";
    t.auth.start();
    // One request from the failed start and one from the retry; the third call adds none while the
    // retry is pending.
    EXPECT_EQ (t.rig.count ("GET", "/config"), 2u);

    // Each loop answers until nothing of its kind is pending. If a second start ran beside the
    // first, its requests would be served as well, and the refresh count below would be 2.
    while (t.rig.answer ("GET", "/config", AuthRig::configAnswer())) {}
    while (t.rig.answer ("POST", "/auth/refresh", AuthRig::tokenPair ("a1", "r1"))) {}
    while (t.rig.answer ("GET", "/me", ServiceRig::ok (toJson (ServiceRig::readyUser())))) {}
    EXPECT_EQ (t.auth.getStep(), Step::home);
    EXPECT_EQ (t.rig.count ("POST", "/auth/refresh"), 1u);
    EXPECT_EQ (t.rig.tokens.token, "r1");
}

// The sign-up's address is changed on the service, and the network drops before the account is
// read again: the verification step names the address the code went to, not the old one.
TEST (AuthController, ASignupAddressChangedWhileTheAccountCannotBeReadShowsTheNewAddress)
{
    AuthRig t;
    auto fresh = ServiceRig::readyUser();
    fresh.emailVerified = false;
    t.auth.signup ("old@b.c", "newbie", "pw", true, {});
    ASSERT_TRUE (t.rig.answer ("POST", "/auth/signup", ServiceRig::ok (ServiceRig::object ({ { "access_token", "a" }, { "refresh_token", "r" }, { "me", toJson (fresh) } }))));
    ASSERT_EQ (t.auth.getStep(), Step::verifyEmail);

    std::vector<bool> answers;
    // The blanks are trimmed here as at login, and the trimmed form is what has to reach the
    // store.
    t.auth.changeSignupEmail (" new@b.c ", [&answers] (Result<Done> r) { answers.push_back (r.ok()); });
    ASSERT_TRUE (t.rig.answer ("POST", "/me/email", ServiceRig::done()));
    // The address is already changed at this point; just the reading back of the account fails.
    ASSERT_TRUE (t.rig.answer ("GET", "/me", FakeRestTransport::noAnswer (true)));

    // The callback reports the change itself, so the failed read does not turn it into an error.
    EXPECT_EQ (answers, std::vector { true });
    ASSERT_TRUE (t.rig.store.state().me.has_value());
    // No account answer brought this address, so it has to come from the request.
    EXPECT_EQ (t.rig.store.state().me->email, "new@b.c");
    EXPECT_EQ (t.auth.getStep(), Step::verifyEmail);
}

// A step's answer that comes back after the user signed out, or the service ended the session,
// belongs to that sign-in: the sign-in page stays, with nobody in the store and no channel opened.
TEST (AuthController, AStepAnsweredAfterTheSignOutLeavesTheSignInPage)
{
    // Starts from a ready user and takes away one thing, so each login stops at exactly the step
    // whose answer is to come late.
    const auto user = [] (auto change) { auto me = ServiceRig::readyUser(); change (me); return me; };
    // Three ways out of a session: the user's logout, close code 4001, and a refresh that the
    // service rejects.
    enum SignOut { byUser, channelClosed, refreshRejected };
    // Method and path name the request left pending when the session ends. For the address change
    // that is GET /me, since its ask already answers the POST; for the suspension it is the
    // re-check set off by the clock. The nickname and part steps already have a channel open, so
    // those rows can end by its close.
    const struct { const char* name; Me before; std::function<void (AuthRig&)> ask; const char* method; const char* path; SignOut end; } cases[] = {
        { "terms agreed, then logout", user ([] (Me& m) { m.termsRequired = true; }), [] (auto& t) { t.auth.acceptTerms ({}); }, "POST", "/me/terms", byUser },
        { "code verified, login renewal refused", user ([] (Me& m) { m.emailVerified = false; }), [] (auto& t) { t.auth.verifyEmail ("123456", {}); },
          "POST", "/auth/verify-email", refreshRejected },
        { "sign-up address changed, login renewal refused", user ([] (Me& m) { m.emailVerified = false; }),
          [] (auto& t) { t.auth.changeSignupEmail ("n@b.c", {}); t.rig.answer ("POST", "/me/email", ServiceRig::done()); }, "GET", "/me", refreshRejected },
        { "nickname saved, session ended", user ([] (Me& m) { m.nickname.reset(); }), [] (auto& t) { t.auth.saveNickname ("Nick", {}); }, "PATCH", "/me", channelClosed },
        { "part saved, session ended", user ([] (Me& m) { m.part.reset(); }), [] (auto& t) { t.auth.savePart ("bass", {}); }, "PATCH", "/me", channelClosed },
        { "suspension over, then logout", AuthRig().suspendedFor (10000), [] (auto& t) { t.rig.clock.advance (11000); }, "GET", "/me", byUser },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AuthRig t;
        t.login (c.before);
        // Taken after the login because some first steps open the channel and others may not; the
        // last check compares against this instead of a fixed number.
        const int connects = t.rig.socket.connects;
        c.ask (t);
        if (c.end == byUser)
            t.auth.logout();
        else if (c.end == channelClosed)
            t.rig.socket.sink->closed (4001);
        else
        {
            // A rejected refresh needs a reason to be sent: the expired room request makes the API
            // ask for one, and refusing that ends the session.
            t.rig.api.listRooms ([] (auto) {});
            ASSERT_TRUE (t.rig.answer ("GET", "/rooms", ServiceRig::fail (ErrorCode::tokenExpired)));
            ASSERT_TRUE (t.rig.answer ("POST", "/auth/refresh", ServiceRig::fail (ErrorCode::unauthorized)));
        }
        ASSERT_EQ (t.auth.getStep(), Step::login);

        // The late answer describes a ready user, which in a live session would lead onwards, so a
        // controller that still listened would leave the login page.
        ASSERT_TRUE (t.rig.answer (c.method, c.path, ServiceRig::ok (toJson (ServiceRig::readyUser()))));
        EXPECT_EQ (t.auth.getStep(), Step::login);
        EXPECT_FALSE (t.rig.store.state().me.has_value());
        EXPECT_EQ (t.rig.socket.connects, connects);
    }
}

// Signed in elsewhere half-way through the first steps, the user who takes the account back here
// goes on with the step the profile still needs, not to a home whose requests the service refuses.
TEST (AuthController, TakenBackHereTheFirstStepsGoOnWhereTheProfileStands)
{
    // The first row lacks the part as well, which shows that the nickname is asked for first. The
    // ready row comes back to home, although its login had led to done.
    const struct { const char* name; void (*change) (Me&); Step back; } cases[] = {
        { "no nickname", [] (Me& m) { m.nickname.reset(); m.part.reset(); }, Step::nickname },
        { "no part", [] (Me& m) { m.part.reset(); }, Step::part },
        { "ready", [] (Me&) {}, Step::home },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AuthRig t;
        auto me = ServiceRig::readyUser();
        c.change (me);
        t.login (me);
        // The channel is open even while the nickname or part is missing, which is what lets
        // another sign-in replace this one half-way.
        ASSERT_EQ (t.rig.socket.connects, 1);
        t.rig.socket.sink->opened();
        t.rig.socket.sink->closed (4000);
        ASSERT_EQ (t.auth.getStep(), Step::replaced);

        t.auth.reconnectHere();
        // No request is answered after the replacement, so the step has to come from the account
        // already held.
        EXPECT_EQ (t.auth.getStep(), c.back);
        EXPECT_EQ (t.rig.socket.connects, 2);
    }
}
