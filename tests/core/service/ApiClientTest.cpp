/*
 * Drives an ApiClient by hand through a fake transport and a manual clock, so that token refresh,
 * sign-in, sign-out and error hooks can be checked step by step without a network. A test calls
 * the client, answers the captured requests by index in any order it likes, and then looks at what
 * was sent, what the callers received, which hooks fired and what was logged. Requests are
 * numbered in the order they were sent, refreshes included, so an index such as 3 depends on
 * everything sent before it. The fixture keeps hooks and callbacks in one event list to check
 * their order, and the fake coordinator plays the lock that several processes share for
 * refreshing.
 */
#include "core/service/ApiClient.h"

#include "core/base/Json.h"

#include "support/FakeRestTransport.h"
#include "support/LogCapture.h"
#include "support/ManualScheduler.h"
#include "core/base/Liveness.h"

#include <gtest/gtest.h>

using namespace ravu;
using namespace ravu::core;
using test::FakeRestTransport;

namespace
{
    // Each token value contains the word "secret", which is what the fixture's destructor searches
    // the log for. A token added without that word would slip past the check.
    const Tokens firstPair { "ACCESS-1-secret", "REFRESH-1-secret" };
    const Tokens secondPair { "ACCESS-2-secret", "REFRESH-2-secret" };

    // Enough for a refresh, but a login or signup answer also needs "me": the login tests add it
    // to this body, and a signup answered without it is expected to give badResponse.
    HttpResponse tokenAnswer (const Tokens& pair)
    {
        return { 200, jsonObject ({ { "access_token", pair.accessToken }, { "refresh_token", pair.refreshToken } }), 0, false };
    }

    HttpResponse meAnswer() { return { 200, toJson (Me {}), 0, false }; }

    HttpResponse errorAnswer (int status, ErrorCode code, const char* message = "")
    {
        return { status, toJson (ApiError (code, message)), 0, false };
    }

    /** A refresh coordinator over the test's scheduler; "another process" holds the lock while
        otherHolds is set. */
    struct FakeCoordinator : RefreshCoordinator
    {
        explicit FakeCoordinator (test::ManualScheduler& s) : scheduler (s) {}
        ~FakeCoordinator() override { alive.end(); }

        // Counts each try, failed ones too, so a test can work out the polling rhythm from
        // attempts. A call while the lock is already held returns true again and leaves it held.
        bool tryAcquire() override
        {
            ++attempts;
            if (! held && ! otherHolds)
                held = true;
            return held;
        }

        // The exchange records the event only if the lock was really held, so a second release, or
        // one without a successful tryAcquire, leaves no trace in events.
        void release() override
        {
            if (std::exchange (held, false))
                events.push_back ("release");
        }

        // Answers inside the call, before it returns, with whatever stored holds at that moment;
        // the default is an empty string.
        void storedToken (std::function<void (const juce::String&)> done) override { done (stored); }

        void later (int delayMs, std::function<void()> fn) override
        {
            // The scheduler outlives a coordinator that is local to a test, so the task carries a
            // liveness token and does nothing once the coordinator is gone. It does not watch over
            // the client: fn has to cope with a destroyed client itself.
            scheduler.schedule (delayMs, [token = alive.token(), fn]
            {
                if (token.alive() && fn)
                    fn();
            });
        }

        test::ManualScheduler& scheduler;
        Liveness alive;
        // otherHolds is switched by the test, held only by tryAcquire and release. Setting
        // otherHolds after the lock was taken does not take it away, because tryAcquire looks at
        // it only while held is false.
        bool otherHolds = false, held = false;
        int attempts = 0;
        juce::String stored;
        // Separate from the fixture's list of the same name; a test that wants token changes and
        // lock releases in one order has to push both here.
        std::vector<std::string> events;
    };

    /** Records what the client tells its owner and what the callers receive. */
    struct ApiClientTest : ::testing::Test
    {
        ApiClientTest()
        {
            client.onTokensChanged = [this] (const Tokens& t)
            {
                told.push_back (t);
                events.push_back ("tokens");
            };
            client.onSessionExpired = [this] { ++expired; events.push_back ("expired"); };
            client.onClientOutdated = [this] { ++outdated; events.push_back ("outdated"); };
            client.onSuspended = [this] (const ApiError& e)
            {
                suspensions.push_back (e);
                events.push_back ("suspended");
            };
            // Runs after the hooks are installed, so setting this first pair may be reported
            // through them. The two clears below make each test start with empty records.
            client.setTokens (firstPair);
            told.clear();
            events.clear();
        }

        ~ApiClientTest() override
        {
            // Checked after every test of this fixture. The destructor's body runs before the
            // members are destroyed, so the capture is still there to read.
            EXPECT_FALSE (log.text().contains ("secret")) << "a token reached the log";
        }

        // Builds a callback that notes "callback" in the shared event list and then stores the
        // result, which lets a test prove that a hook ran before or after the caller heard. It
        // holds a reference to the vector, so the vector must still exist when the answer arrives.
        template <typename T>
        ApiClient::Callback<T> collect (std::vector<Result<T>>& into)
        {
            return [this, &into] (Result<T> r)
            {
                events.push_back ("callback");
                into.push_back (std::move (r));
            };
        }

        // at() throws for a request that was not sent, so a wrong index fails the test instead of
        // reading past the end.
        const HttpRequest& request (size_t i) const { return transport.sent.at (i).request; }
        size_t refreshes() const { return transport.countOf ("/auth/refresh"); }

        test::LogCapture log;
        test::ManualScheduler scheduler;
        // Declared before the client, which is constructed from it, so it also outlives the client
        // on destruction.
        FakeRestTransport transport;
        ApiClient client { transport, 77 };
        std::vector<Tokens> told;
        std::vector<ApiError> suspensions;
        std::vector<std::string> events;
        int expired = 0, outdated = 0;
        std::vector<Result<Me>> mes;
    };
}

TEST_F (ApiClientTest, Simultaneous401sShareOneRefreshAndAreEachRepeatedWithTheNewToken)
{
    for (int i = 0; i < 3; ++i)
        client.getMe (collect (mes));

    // All three left with the first token before any answer came, so each 401 concerns the same
    // expired token and must not start a refresh of its own.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (request (i).accessToken, firstPair.accessToken);
        EXPECT_EQ (request (i).build, 77);
        transport.answer (i, errorAnswer (401, ErrorCode::tokenExpired));
    }

    // Three calls plus one refresh. The first 401 starts it; the other two only join, which is why
    // the log lines below are counted once and twice.
    ASSERT_EQ (transport.sent.size(), 4u);
    const auto& refresh = request (3);
    EXPECT_EQ (refresh.method, "POST");
    EXPECT_EQ (refresh.path, "/auth/refresh");
    // The refresh token travels in the body; the expired access token must not be attached.
    EXPECT_TRUE (refresh.accessToken.isEmpty());
    EXPECT_EQ (juce::JSON::toString (refresh.body, true), "{\"refresh_token\": \"REFRESH-1-secret\"}");
    EXPECT_EQ (log.count ("auth", "토큰 갱신 시작 (401 token_expired ← GET /me)"), 1);
    EXPECT_EQ (log.count ("auth", "토큰 갱신 진행 중이라 결과를 같이 기다림 (401 token_expired ← GET /me)"), 2);

    transport.answer (3, tokenAnswer (secondPair));

    // The 4 requests so far plus 3 repeats, at indexes 4 to 6.
    ASSERT_EQ (transport.sent.size(), 7u);
    for (size_t i = 4; i < 7; ++i)
    {
        EXPECT_EQ (request (i).path, "/me");
        EXPECT_EQ (request (i).accessToken, secondPair.accessToken);
        transport.answer (i, meAnswer());
    }

    // One refresh means one report to the owner, however many requests were waiting for it.
    ASSERT_EQ (told.size(), 1u);
    EXPECT_EQ (told[0].refreshToken, secondPair.refreshToken);
    EXPECT_EQ (client.tokens().accessToken, secondPair.accessToken);
    EXPECT_EQ (log.count ("auth", "토큰 갱신 성공"), 1);
    ASSERT_EQ (mes.size(), 3u);
    for (const auto& r : mes)
        EXPECT_TRUE (r.ok());
    EXPECT_EQ (refreshes(), 1u);
}

TEST_F (ApiClientTest, A401ForAnOlderTokenIsRepeatedAtOnceWithoutRefresh)
{
    client.getMe (collect (mes));
    // Request 0 is still out with the first token when the pair changes. Its 401 therefore says
    // nothing about the current token, and the client is expected to repeat it with the second
    // pair rather than spend a refresh.
    client.setTokens (secondPair);

    transport.answer (0, errorAnswer (401, ErrorCode::tokenExpired));

    ASSERT_EQ (transport.sent.size(), 2u);
    EXPECT_EQ (request (1).path, "/me");
    EXPECT_EQ (request (1).accessToken, secondPair.accessToken);
    EXPECT_EQ (refreshes(), 0u);
    // The repeat has not been answered yet, and the first 401 must not reach the caller.
    EXPECT_TRUE (mes.empty());
}

TEST_F (ApiClientTest, TheRepeatedRequestsSecond401ReachesTheCallerAsSent)
{
    client.getMe (collect (mes));
    transport.answer (0, errorAnswer (401, ErrorCode::tokenExpired));
    transport.answer (1, tokenAnswer (secondPair));
    // The code and message differ from the first 401, so the checks below show which of the two
    // answers the caller got. A second refresh here could go round without end; the count of 3 is
    // the call, its refresh and its repeat.
    transport.answer (2, errorAnswer (401, ErrorCode::unauthorized, "again"));

    ASSERT_EQ (mes.size(), 1u);
    EXPECT_EQ (mes[0].error.code, ErrorCode::unauthorized);
    EXPECT_EQ (mes[0].error.httpStatus, 401);
    EXPECT_EQ (mes[0].error.message, "again");
    EXPECT_EQ (refreshes(), 1u);
    EXPECT_EQ (transport.sent.size(), 3u);
}

TEST_F (ApiClientTest, A401PassesUnchangedWithoutRefreshTokenAndOnRequestsWithoutToken)
{
    using Call = std::function<void (ApiClient&, std::function<void (const ApiError&)>)>;
    // The four calls return different result types, so each entry narrows its result to the error
    // and one loop can check them all.
    const std::pair<const char*, Call> withoutToken[] = {
        { "getConfig", [] (ApiClient& c, auto told) { c.getConfig ([told] (Result<Config> r) { told (r.error); }); } },
        { "checkUsername", [] (ApiClient& c, auto told) { c.checkUsername ("u", [told] (Result<bool> r) { told (r.error); }); } },
        { "login", [] (ApiClient& c, auto told) { c.login ("e", "p", [told] (Result<AuthResult> r) { told (r.error); }); } },
        { "signup", [] (ApiClient& c, auto told) { c.signup ("e", "u", "p", true, true, [told] (Result<AuthResult> r) { told (r.error); }); } },
    };

    for (const auto& [name, call] : withoutToken)
    {
        SCOPED_TRACE (name);
        std::vector<ApiError> errors;
        call (client, [&] (const ApiError& e) { errors.push_back (e); });
        // The client holds the first pair at this point, so the token is left out because of the
        // kind of request and not for want of one.
        EXPECT_TRUE (transport.last().accessToken.isEmpty());
        transport.answerLast (errorAnswer (401, ErrorCode::invalidCredentials, "no"));

        ASSERT_EQ (errors.size(), 1u);
        EXPECT_EQ (errors[0].code, ErrorCode::invalidCredentials);
        EXPECT_EQ (errors[0].message, "no");
    }

    // The second reason for passing a 401 on: there is an access token but nothing to refresh it
    // with. The pair stays as it is, as the last check shows.
    client.setTokens ({ "ACCESS-secret", "" });
    client.getMe (collect (mes));
    transport.answerLast (errorAnswer (401, ErrorCode::tokenExpired, "old"));

    ASSERT_EQ (mes.size(), 1u);
    EXPECT_EQ (mes[0].error.code, ErrorCode::tokenExpired);
    EXPECT_EQ (refreshes(), 0u);
    EXPECT_EQ (client.tokens().accessToken, "ACCESS-secret");
}

TEST_F (ApiClientTest, RefreshOutcomesDecideWhetherTheLoginStays)
{
    struct Case
    {
        const char* name;
        HttpResponse answer;
        const char* line;
        // Also decides the session hook: a kept pair expects no onSessionExpired, a dropped one
        // exactly one.
        bool keepsPair;
        // Expected calls of onClientOutdated, and equally the expected number of 426 lines in the
        // log.
        int outdatedTold;
        ErrorCode outcome; // what a waiter of refreshAndRetry receives
    };
    // The pair is dropped for a 401 and for a 200 that lacks the refresh token. No answer, 426,
    // 429, 500, 503 and an oversized answer keep it, since none of them says that the refresh
    // token is bad. The 426 with an empty body shows that the status decides: its waiter gets
    // badResponse, yet the client still counts as outdated.
    const Case cases[] = {
        { "network", FakeRestTransport::noAnswer(), "토큰 갱신 실패: network (연결 문제라 로그인은 유지)", true, 0, ErrorCode::network },
        { "timeout", FakeRestTransport::noAnswer (true), "토큰 갱신 실패: timeout (연결 문제라 로그인은 유지)", true, 0,
          ErrorCode::timeout },
        { "outdated", errorAnswer (426, ErrorCode::clientOutdated),
          "토큰 갱신 실패: 앱 버전이 낮음 (로그인은 유지, 업데이트 뒤 이어서 씀)", true, 1, ErrorCode::clientOutdated },
        { "outdated without body", FakeRestTransport::json (426, ""),
          "토큰 갱신 실패: 앱 버전이 낮음 (로그인은 유지, 업데이트 뒤 이어서 씀)", true, 1, ErrorCode::badResponse },
        { "rejected", errorAnswer (401, ErrorCode::tokenExpired),
          "토큰 갱신 실패: token_expired (HTTP 401) → 저장된 로그인을 지움", false, 0, ErrorCode::tokenExpired },
        { "no refresh token", FakeRestTransport::json (200, R"({"access_token": "ACCESS-3-secret"})"),
          "토큰 갱신 실패: bad_response (HTTP 200) → 저장된 로그인을 지움", false, 0, ErrorCode::badResponse },
        { "gateway down", FakeRestTransport::json (503, "", 30),
          "토큰 갱신 실패: bad_response (HTTP 503, 서버 문제라 로그인은 유지)", true, 0, ErrorCode::badResponse },
        { "server error", errorAnswer (500, ErrorCode::internal),
          "토큰 갱신 실패: internal (HTTP 500, 서버 문제라 로그인은 유지)", true, 0, ErrorCode::internal },
        { "answer too large", HttpResponse { 0, {}, 0, false, true },
          "토큰 갱신 실패: bad_response (HTTP 0, 서버 문제라 로그인은 유지)", true, 0, ErrorCode::badResponse },
        { "rate limited", errorAnswer (429, ErrorCode::rateLimited),
          "토큰 갱신 실패: rate_limited (HTTP 429, 서버 문제라 로그인은 유지)", true, 0, ErrorCode::rateLimited },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::LogCapture caseLog;
        FakeRestTransport t;
        ApiClient api { t, 1 };
        std::vector<Tokens> pairs;
        int expiredTold = 0, outdatedTold = 0;
        api.onTokensChanged = [&] (const Tokens& p) { pairs.push_back (p); };
        api.onSessionExpired = [&] { ++expiredTold; };
        api.onClientOutdated = [&] { ++outdatedTold; };
        api.setTokens (firstPair);
        pairs.clear();

        std::vector<Result<Me>> first;
        std::vector<Result<std::vector<Room>>> queued;
        api.getMe ([&] (Result<Me> r) { first.push_back (std::move (r)); });
        // Puts a refresh under way at index 1. The two calls that follow then cover the other ways
        // of waiting: a request held back before it was sent, and a caller interested only in the
        // refresh itself.
        t.answer (0, errorAnswer (401, ErrorCode::tokenExpired));
        api.listRooms ([&] (Result<std::vector<Room>> r) { queued.push_back (std::move (r)); });
        std::vector<Result<Tokens>> waited;
        api.refreshAndRetry ([&] (Result<Tokens> r) { waited.push_back (std::move (r)); }, {});
        ASSERT_EQ (t.sent.size(), 2u) << "the request made during the refresh waits";

        t.answer (1, c.answer);

        EXPECT_EQ (caseLog.count ("auth", c.line), 1);
        EXPECT_EQ (caseLog.count ("api", "426 (앱 버전이 낮음) ← POST /auth/refresh"), c.outdatedTold);
        ASSERT_EQ (waited.size(), 1u);
        EXPECT_EQ (waited[0].error.code, c.outcome);
        // A failed refresh sends nothing more: getMe is not repeated and listRooms never leaves,
        // even when the pair is kept.
        EXPECT_EQ (t.sent.size(), 2u);
        ASSERT_EQ (first.size(), 1u);
        ASSERT_EQ (queued.size(), 1u);
        // Waiting requests get a plain 401 unauthorized with no message, whatever went wrong with
        // the refresh. In the "network" case the refreshAndRetry waiter hears network, while getMe
        // and listRooms hear unauthorized.
        for (const auto& error : { first[0].error, queued[0].error })
        {
            EXPECT_EQ (error.code, ErrorCode::unauthorized);
            EXPECT_EQ (error.httpStatus, 401);
            EXPECT_TRUE (error.message.isEmpty());
        }
        EXPECT_EQ (api.tokens().refreshToken, c.keepsPair ? firstPair.refreshToken : juce::String());
        EXPECT_EQ (api.tokens().accessToken, c.keepsPair ? firstPair.accessToken : juce::String());
        // The earlier clear removed the report of the first pair, so a single entry here is the
        // empty pair that announces the loss.
        ASSERT_EQ (pairs.size(), c.keepsPair ? 0u : 1u);
        if (! c.keepsPair)
            EXPECT_TRUE (pairs[0].accessToken.isEmpty() && pairs[0].refreshToken.isEmpty());
        EXPECT_EQ (expiredTold, c.keepsPair ? 0 : 1);
        EXPECT_EQ (outdatedTold, c.outdatedTold);
        EXPECT_FALSE (caseLog.text().contains ("secret"));
    }
}

TEST_F (ApiClientTest, StartUpRefreshHandsTheRefreshOutcomeToItsWaiterAndNeverEndsTheSession)
{
    std::vector<Result<Tokens>> outcomes;
    // Only a refresh token, so there is no access token to try first and the refresh is asked for
    // directly.
    client.setTokens ({ "", firstPair.refreshToken });
    client.refreshAndRetry ([&] (Result<Tokens> r) { outcomes.push_back (std::move (r)); }, juce::String::fromUTF8 ("앱 시작"));
    // Joins the refresh already running. With no reason given, the log line falls back to "요청".
    client.refreshAndRetry ([&] (Result<Tokens> r) { outcomes.push_back (std::move (r)); }, {});

    EXPECT_EQ (log.count ("auth", "토큰 갱신 시작 (앱 시작)"), 1);
    EXPECT_EQ (log.count ("auth", "토큰 갱신 진행 중이라 결과를 같이 기다림 (요청)"), 1);
    transport.answer (0, errorAnswer (401, ErrorCode::tokenExpired));

    ASSERT_EQ (outcomes.size(), 2u);
    EXPECT_EQ (outcomes[0].error.code, ErrorCode::tokenExpired);
    EXPECT_EQ (outcomes[0].error.httpStatus, 401);
    EXPECT_TRUE (client.tokens().refreshToken.isEmpty());
    ASSERT_FALSE (told.empty());
    EXPECT_TRUE (told.back().accessToken.isEmpty() && told.back().refreshToken.isEmpty());
    // The pair is gone, but the refresh was not started by a request's 401, so the session hook
    // stays silent. The same rejection after a 401 in the cases above expects one call.
    EXPECT_EQ (expired, 0);

    // A rejected refresh must leave nothing behind that blocks the next one: with a new pair a
    // second refresh goes out as request 1 and succeeds.
    client.setTokens (firstPair);
    client.refreshAndRetry ([&] (Result<Tokens> r) { outcomes.push_back (std::move (r)); }, {});
    transport.answer (1, tokenAnswer (secondPair));
    ASSERT_EQ (outcomes.size(), 3u);
    ASSERT_TRUE (outcomes[2].ok());
    EXPECT_EQ (outcomes[2].value->accessToken, secondPair.accessToken);
}

TEST_F (ApiClientTest, Outdated426IsLoggedWithItsFullPathAndToldBeforeTheCallback)
{
    std::vector<Result<std::vector<ChatMessage>>> messages;
    client.listChatMessages ("r1", "m1", collect (messages));
    transport.answer (0, errorAnswer (426, ErrorCode::clientOutdated));

    EXPECT_EQ (log.count ("api", "426 (앱 버전이 낮음) ← GET /rooms/r1/messages?after=m1"), 1);
    // The owner has to know about the outdated version before the caller handles its error.
    EXPECT_EQ (events, (std::vector<std::string> { "outdated", "callback" }));
    EXPECT_EQ (messages[0].error.code, ErrorCode::clientOutdated);
    EXPECT_EQ (messages[0].error.httpStatus, 426);
}

TEST_F (ApiClientTest, Only403SuspendedReachesTheSuspensionHook)
{
    std::vector<Result<std::vector<ChatMessage>>> messages;
    client.listChatMessages ("r1", "m1", collect (messages));
    transport.answer (0, errorAnswer (403, ErrorCode::forbidden));

    // A 403 with any code other than suspended is the caller's business: no hook and no log line.
    EXPECT_TRUE (suspensions.empty());
    EXPECT_EQ (log.count ("api", "403"), 0);

    ApiError suspended (ErrorCode::suspended, "no");
    // The details must survive the trip through JSON, since the hook's copy is read again below.
    suspended.suspension = jsonObject ({ { "permanent", true } });
    client.listChatMessages ("r1", "m1", collect (messages));
    transport.answer (1, { 403, toJson (suspended), 0, false });

    EXPECT_EQ (log.count ("api", "403 suspended (이용 정지) ← GET /rooms/r1/messages"), 1);
    // Unlike the 426 line, which shows the query, this one must stop at the path.
    EXPECT_FALSE (log.text().contains ("after=m1"));
    ASSERT_EQ (suspensions.size(), 1u);
    EXPECT_TRUE (static_cast<bool> (suspensions[0].suspension["permanent"]));
    // The first "callback" belongs to the forbidden answer; after it the hook comes before the
    // second caller.
    EXPECT_EQ (events, (std::vector<std::string> { "callback", "suspended", "callback" }));
    EXPECT_EQ (messages[1].error.code, ErrorCode::suspended);
}

TEST_F (ApiClientTest, WaitsForAnotherProcessHoldingTheLockAndAdoptsItsStoredToken)
{
    FakeCoordinator coordinator (scheduler);
    coordinator.otherHolds = true;
    client.setRefreshCoordinator (&coordinator);
    // Replaces the fixture's hook, so that the token report lands in the same list as the lock's
    // release.
    client.onTokensChanged = [&] (const Tokens&) { coordinator.events.push_back ("tokens"); };

    client.getMe (collect (mes));
    transport.answer (0, errorAnswer (401, ErrorCode::tokenExpired));
    // Queued before the client's own try for the same moment exists, so at 3000 ms the lock is
    // already free and the token stored when the client asks again.
    scheduler.schedule (3000, [&]
    {
        coordinator.otherHolds = false;
        coordinator.stored = "REFRESH-9-secret";
    });

    scheduler.advance (2999);
    EXPECT_EQ (refreshes(), 0u);
    // A request made while the client waits for the lock is held back, just as during the refresh
    // itself.
    client.listRooms ([] (Result<std::vector<Room>>) {});
    EXPECT_EQ (transport.sent.size(), 1u);

    // Moves the clock to 3249 ms. Tries every 250 ms from 0 to 3000 make 13; the next would come
    // at 3250, just out of reach.
    scheduler.advance (250);
    ASSERT_EQ (refreshes(), 1u);
    EXPECT_EQ (coordinator.attempts, 13);
    EXPECT_EQ (log.count ("auth", "다른 Ravu(앱·플러그인)이 토큰을 갱신하는 중이라 기다림"), 1);
    EXPECT_EQ (log.count ("auth", "다른 Ravu가 바꿔 둔 로그인 토큰으로 갱신"), 1);
    EXPECT_EQ (request (1).body["refresh_token"].toString(), "REFRESH-9-secret");

    transport.answer (1, tokenAnswer (secondPair));
    // The new pair is reported before the lock is let go. An owner that saves it in this hook has
    // done so before another process can take the lock and read the stored token; the other order
    // would let that process use the old one.
    EXPECT_EQ (coordinator.events, (std::vector<std::string> { "tokens", "release" }));
    EXPECT_EQ (transport.sent.size(), 4u) << "both the 401'd and the queued request go out";
}

TEST_F (ApiClientTest, RefreshesWithoutTheLockAfterTenSecondsOfWaiting)
{
    FakeCoordinator coordinator (scheduler);
    coordinator.otherHolds = true;
    client.setRefreshCoordinator (&coordinator);

    client.refreshAndRetry ([] (Result<Tokens>) {}, {});
    scheduler.advance (9999);
    EXPECT_EQ (refreshes(), 0u);
    // Reaches 10000 ms. With the immediate try at 0 and one each 250 ms, that is 40 + 1 = 41
    // attempts, the last of them still failing before the client goes ahead without the lock.
    scheduler.advance (1);

    ASSERT_EQ (refreshes(), 1u);
    EXPECT_EQ (coordinator.attempts, 41);
    EXPECT_EQ (log.count ("auth", "다른 Ravu의 토큰 갱신이 10초 넘게 끝나지 않아 잠금 없이 갱신"), 1);
    // Nothing was stored by the other process, so the client's own refresh token is used.
    EXPECT_EQ (request (0).body["refresh_token"].toString(), firstPair.refreshToken);
    transport.answer (0, tokenAnswer (secondPair));
    EXPECT_TRUE (coordinator.events.empty()) << "a lock it never took is not released";
}

TEST_F (ApiClientTest, NothingRunsAfterTheClientIsDestroyed)
{
    FakeCoordinator coordinator (scheduler);
    coordinator.otherHolds = true;
    int calls = 0;
    {
        ApiClient api { transport, 1 };
        api.setTokens (firstPair);
        api.setRefreshCoordinator (&coordinator);
        // Goes out at once as the only request. The refresh then stays waiting for the lock and
        // listRooms waits for the refresh, so the client is destroyed with work pending in three
        // different places.
        api.getMe ([&] (Result<Me>) { ++calls; });
        api.refreshAndRetry ([&] (Result<Tokens>) { ++calls; }, {});
        api.listRooms ([&] (Result<std::vector<Room>>) { ++calls; });
    }

    // Well past the 10 second limit. The coordinator is still alive and passes the scheduled tries
    // on, so an attempts count of 1 shows that the client's own tasks stop with it.
    scheduler.advance (20000);
    transport.answer (0, meAnswer());
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (transport.sent.size(), 1u);
    EXPECT_EQ (coordinator.attempts, 1);
}

TEST_F (ApiClientTest, LoginStoresThePairBeforeTheCallerHearsAndNeedsEveryPart)
{
    std::vector<Result<AuthResult>> results;
    client.login ("a@b.c", "pw", collect (results));
    EXPECT_TRUE (request (0).accessToken.isEmpty());
    // The body is shared by reference, so setting the property on its dynamic object changes the
    // answer that is sent.
    auto body = tokenAnswer (secondPair);
    body.body.getDynamicObject()->setProperty ("me", toJson (Me {}));
    transport.answer (0, body);

    EXPECT_EQ (events, (std::vector<std::string> { "tokens", "callback" }));
    ASSERT_TRUE (results[0].ok());
    EXPECT_EQ (results[0].value->tokens.refreshToken, secondPair.refreshToken);
    EXPECT_EQ (client.tokens().accessToken, secondPair.accessToken);

    client.signup ("a@b.c", "user", "pw", true, true, collect (results));
    // Valid tokens but no "me". The answer is refused as a whole: the second pair stays, and the
    // tokens it brought are not stored.
    transport.answer (1, tokenAnswer (firstPair));
    EXPECT_EQ (results[1].error.code, ErrorCode::badResponse);
    EXPECT_EQ (client.tokens().accessToken, secondPair.accessToken);
}

TEST_F (ApiClientTest, LogoutClearsThePairWhateverTheAnswerAndDeletionOnlyOnSuccess)
{
    std::vector<Result<Done>> done;
    client.logout (collect (done));
    // Signing out must work offline: the pair is cleared although the caller is told of the
    // network error.
    transport.answer (0, FakeRestTransport::noAnswer());
    EXPECT_EQ (events, (std::vector<std::string> { "tokens", "callback" }));
    EXPECT_EQ (done[0].error.code, ErrorCode::network);
    EXPECT_TRUE (client.tokens().refreshToken.isEmpty());

    client.setTokens (firstPair);
    client.deleteAccount (collect (done));
    // The account still exists after a refusal, so the login has to stay usable. Only the 204
    // below may clear it.
    transport.answer (1, errorAnswer (409, ErrorCode::conflict));
    EXPECT_EQ (client.tokens().refreshToken, firstPair.refreshToken);

    client.deleteAccount (collect (done));
    transport.answer (2, { 204, {}, 0, false });
    EXPECT_TRUE (done[2].ok());
    EXPECT_TRUE (client.tokens().refreshToken.isEmpty());
}

// A sign-out while a refresh travels, then a quick sign-in: the new login's requests go out at
// once, the old refresh's answer renews nothing, and the old requests fail.
TEST_F (ApiClientTest, ASignInAfterASignOutDuringARefreshDoesNotWaitForThatRefresh)
{
    FakeCoordinator coordinator (scheduler);
    client.setRefreshCoordinator (&coordinator);

    client.getMe (collect (mes));
    transport.answer (0, errorAnswer (401, ErrorCode::tokenExpired));
    std::vector<Result<std::vector<Room>>> oldRooms;
    client.listRooms (collect (oldRooms));
    ASSERT_EQ (refreshes(), 1u);
    ASSERT_EQ (transport.sent.size(), 2u);

    std::vector<Result<Done>> done;
    // Request 2, which is left unanswered throughout. The two waiting requests must fail straight
    // away and the lock must be released without waiting for the logout or the refresh to come
    // back.
    client.logout (collect (done));
    ASSERT_EQ (mes.size(), 1u);
    ASSERT_EQ (oldRooms.size(), 1u);
    EXPECT_EQ (mes[0].error.code, ErrorCode::unauthorized);
    EXPECT_EQ (oldRooms[0].error.code, ErrorCode::unauthorized);
    EXPECT_EQ (coordinator.events, (std::vector<std::string> { "release" }));

    client.setTokens (secondPair); // signed in again
    std::vector<Result<std::vector<Room>>> rooms;
    client.listRooms (collect (rooms));
    // getMe, the old refresh, the logout and this one. Had the client still counted the old
    // refresh as running, the rooms would have been held back at 3.
    ASSERT_EQ (transport.sent.size(), 4u) << "the new login's request went out";
    EXPECT_EQ (request (3).path, "/rooms");
    EXPECT_EQ (request (3).accessToken, secondPair.accessToken);

    // A successful answer with a usable pair, which would overwrite the new login if it were
    // accepted.
    transport.answer (1, tokenAnswer (firstPair)); // the abandoned refresh comes back
    EXPECT_EQ (log.count ("auth", "로그아웃 뒤에 온 토큰 갱신 답은 버림"), 1);
    EXPECT_EQ (client.tokens().accessToken, secondPair.accessToken);

    // The new login refreshes on its own.
    transport.answer (3, errorAnswer (401, ErrorCode::tokenExpired));
    ASSERT_EQ (refreshes(), 2u);
    EXPECT_EQ (transport.last().body["refresh_token"].toString(), secondPair.refreshToken);
    transport.answerLast (tokenAnswer (firstPair));
    // The new refresh is request 4 and the repeated rooms request is 5.
    ASSERT_EQ (transport.sent.size(), 6u);
    transport.answerLast (FakeRestTransport::json (200, R"({"rooms": []})"));
    ASSERT_EQ (rooms.size(), 1u);
    EXPECT_TRUE (rooms[0].ok());
    // Still one each: the old callers were already told of their failure and must not be called
    // twice.
    EXPECT_EQ (mes.size(), 1u);
    EXPECT_EQ (oldRooms.size(), 1u);
}

// A sign-in answered while a refresh of the earlier pair still travels: the waiting requests go
// out with the new pair, and the old refresh's answer, even a rejection, changes nothing.
TEST_F (ApiClientTest, ASignInEndsARefreshOfTheEarlierPair)
{
    client.getMe (collect (mes));
    transport.answer (0, errorAnswer (401, ErrorCode::tokenExpired));
    std::vector<Result<std::vector<Room>>> rooms;
    client.listRooms (collect (rooms));
    ASSERT_EQ (transport.sent.size(), 2u) << "the rooms wait for the refresh";

    std::vector<Result<AuthResult>> signedIn;
    // Goes out as request 2 despite the running refresh, since a login carries no token and has
    // nothing to wait for.
    client.login ("a@b.c", "pw", collect (signedIn));
    auto answer = tokenAnswer (secondPair);
    answer.body.getDynamicObject()->setProperty ("me", toJson (Me {}));
    transport.answerLast (answer);
    ASSERT_EQ (signedIn.size(), 1u);
    // getMe, refresh and login, then the repeated getMe and the held rooms request. Both tokens
    // are checked without relying on which of the two goes first.
    ASSERT_EQ (transport.sent.size(), 5u) << "both waiting requests went out";
    for (size_t i : { 3u, 4u })
        EXPECT_EQ (request (i).accessToken, secondPair.accessToken) << request (i).path;

    // For a current refresh this rejection would drop the pair and end the session; here the pair
    // it speaks of has already been replaced.
    transport.answer (1, errorAnswer (401, ErrorCode::unauthorized));
    EXPECT_EQ (client.tokens().refreshToken, secondPair.refreshToken);
    EXPECT_EQ (expired, 0);
    // Both requests are on their way with the new token and not yet answered, so an entry here
    // would mean the old refresh had failed them.
    EXPECT_TRUE (mes.empty());
    EXPECT_TRUE (rooms.empty());
}

TEST_F (ApiClientTest, BlockingLeaveUsesTheCurrentTokenAndLogsItsStatus)
{
    // A status of 0 stands for no answer, and the log then says so in words instead of printing
    // the number.
    struct Case { int status; bool left; const char* line; };
    const Case cases[] = {
        { 204, true, "종료: 방 나가기 r1 → 204" },
        { 0, false, "종료: 방 나가기 r1 → 응답 없음" },
        { 401, false, "종료: 방 나가기 r1 → 401" },
    };

    for (const auto& c : cases)
    {
        transport.blockingAnswer = { c.status, {}, 0, false };
        EXPECT_EQ (client.leaveRoomBlocking ("r1", 2500), c.left);
        EXPECT_EQ (log.count ("api", c.line), 1);
        // The caller's time limit must reach the transport unchanged.
        EXPECT_EQ (transport.blocking.back().second, 2500);
        EXPECT_EQ (transport.blocking.back().first.accessToken, firstPair.accessToken);
    }

    transport.blockingAnswer = { 200, {}, 0, false };
    EXPECT_TRUE (client.postEventsBlocking ({ juce::var ("e") }, 1000));
    EXPECT_EQ (transport.blocking.back().second, 1000);
    // Covers the whole test: the blocking calls send nothing through the ordinary path, so the 401
    // above started no refresh.
    EXPECT_TRUE (transport.sent.empty());
}
