/*
 * Sends REST requests and keeps one token pair usable while they run. A request goes through
 * sendJson and sendRaw to the transport; its answer returns through onAnswer, which hands it to
 * the handler or, on a 401, may first refresh the pair. That refresh has shared state:
 * refreshInFlight parks new authorised requests, refreshWaiters holds what must be answered at its
 * end, and refreshRun tells a late answer from a current one. Answers and timers are checked
 * against a Liveness token before they touch the client.
 */
#include "core/service/ApiClient.h"

#include "core/base/AppLog.h"
#include "core/base/Json.h"
#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"

namespace ravu::core
{

namespace
{
    // Together these bound the wait for another process: 40 waits of 250 ms are 10 seconds.
    constexpr int coordinatorWaitMs = 250;
    constexpr int coordinatorMaxWaits = 40;

    juce::String withoutQuery (const juce::String& path)
    {
        return path.upToFirstOccurrenceOf ("?", false, false);
    }

    /** The pair of a token answer; both members must be texts. */
    std::optional<Tokens> tokensOf (const juce::var& body)
    {
        const auto& access = body["access_token"];
        const auto& refresh = body["refresh_token"];
        if (! access.isString() || ! refresh.isString())
            return std::nullopt;

        return Tokens { access.toString(), refresh.toString() };
    }

    /** What a request whose login could not be renewed receives in place of its own answer. */
    HttpResponse refreshFailedAnswer()
    {
        HttpResponse answer;
        answer.status = 401;
        answer.body = toJson (ApiError (ErrorCode::unauthorized));
        return answer;
    }

    /** Why a refresh failed. Only a rejection by the service ends the stored login; a missing
        answer, an outdated build or trouble on the server side leave it for the next try. */
    enum class RefreshFailure { connection, outdated, serverTrouble, rejected };

    // The error code is tested first because a missing answer also has status 0, which would
    // otherwise count as server trouble. A 503 or 429 gives serverTrouble and keeps the login; a
    // plain 401 falls through to rejected.
    RefreshFailure classify (const ApiError& error, int status)
    {
        if (error.code == ErrorCode::network || error.code == ErrorCode::timeout)
            return RefreshFailure::connection;
        if (error.code == ErrorCode::clientOutdated || status == 426)
            return RefreshFailure::outdated;
        if (status >= 500 || status == 429 || status == 0) // 0: an answer too large to read
            return RefreshFailure::serverTrouble;
        return RefreshFailure::rejected;
    }
}

ApiClient::ApiClient (RestTransport& t, int buildNumber) : transport (t), build (buildNumber) {}

ApiClient::~ApiClient()
{
    // Answers and timers still under way hold a token of alive; ending it keeps them from using
    // destroyed members.
    alive.end();
}

void ApiClient::setTokens (const Tokens& pair)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    accessToken = pair.accessToken;
    refreshToken = pair.refreshToken;
    // Both members are set before the hook runs, so a request sent from the hook already carries
    // the new token.
    if (onTokensChanged)
        onTokensChanged (tokens());
}

void ApiClient::clearTokens()
{
    setTokens ({});
}

//==============================================================================
void ApiClient::sendRaw (const juce::String& method, const juce::String& path, const juce::var& body,
                         bool auth, bool retryOn401, AnswerHandler handler)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    HttpRequest request { method, path, body, auth ? accessToken : juce::String(), build };
    const auto token = alive.token();

    // sentToken records the access token this request carried, because accessToken may change
    // before the answer comes. onAnswer compares the two to tell an outdated token from a refused
    // current one.
    transport.send (request, [this, token, method, path, body, auth, retryOn401,
                              handler = std::move (handler), sentToken = request.accessToken] (HttpResponse response)
    {
        if (token.alive())
            onAnswer ({ method, path, body }, auth, retryOn401, handler, sentToken, response);
    });
}

// A 426 or a suspended 403 tells its hook and then still reaches the handler; a renewable 401 is
// held back and the request repeated. With auth or retryOn401 false, or no refresh token, the 401
// goes to the handler.
void ApiClient::onAnswer (const Request& request, bool auth, bool retryOn401, const AnswerHandler& handler,
                          const juce::String& sentToken, const HttpResponse& response)
{
    const auto token = alive.token();

    if (response.status == 426)
    {
        AppLog::write ("api", text::utf8 ("426 (앱 버전이 낮음) ← ") + request.method + " " + request.path);
        if (onClientOutdated)
            onClientOutdated();
        if (! token.alive())
            return;
    }

    if (response.status == 403 && onSuspended)
    {
        const auto error = toApiError (response);
        if (error.code == ErrorCode::suspended)
        {
            AppLog::write ("api", text::utf8 ("403 suspended (이용 정지) ← ") + request.method + " " + withoutQuery (request.path));
            onSuspended (error);
            if (! token.alive())
                return;
        }
    }

    if (response.status == 401 && auth && retryOn401 && refreshToken.isNotEmpty())
    {
        // The pair was renewed while this request travelled: repeat it with the new token.
        if (accessToken.isNotEmpty() && accessToken != sentToken && ! refreshInFlight)
        {
            // retryOn401 stays true because this repeat has used no refresh yet: if the newer
            // token is refused as well, one can still follow.
            sendRaw (request.method, request.path, request.body, true, true, handler);
            return;
        }

        const auto reason = "401 " + juce::String (errorCodeName (toApiError (response).code))
                          + text::utf8 (" ← ") + request.method + " " + withoutQuery (request.path);
        // Several requests refused at once share one refresh. The request and handler are copied
        // into the continuation, as the references may not outlive this call.
        refreshThen ([this, request, handler] (bool refreshed) { sendAfterRefresh (request, handler, refreshed); },
                     reason);
        return;
    }

    handler (response);
}

// sendRaw reads accessToken anew, so the repeat carries the pair stored at that moment. When the
// refresh failed, the handler gets a 401 whatever the cause was, even a timeout.
void ApiClient::sendAfterRefresh (const Request& request, AnswerHandler handler, bool refreshed)
{
    // Repeated once only: a second 401 reaches the caller as the service sent it.
    if (refreshed)
        sendRaw (request.method, request.path, request.body, true, false, std::move (handler));
    else
        handler (refreshFailedAnswer());
}

void ApiClient::sendJson (const juce::String& method, const juce::String& path, const juce::var& body,
                          bool auth, AnswerHandler handler)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // A parked request goes out through sendAfterRefresh and so has no further retry. It does not
    // set requestJoinedRefresh: parked requests alone never lead to onSessionExpired.
    if (auth && refreshInFlight)
    {
        refreshWaiters.push_back ([this, request = Request { method, path, body }, handler = std::move (handler)] (Result<Tokens> outcome)
        {
            sendAfterRefresh (request, handler, outcome.ok());
        });
        return;
    }

    sendRaw (method, path, body, auth, auth, std::move (handler));
}

void ApiClient::sendDone (const juce::String& method, const juce::String& path, const juce::var& body,
                          bool auth, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson (method, path, body, auth, answerHandler<Done> (std::move (callback), readDone));
}

void ApiClient::sendJoin (const juce::String& path, const juce::var& body, Callback<JoinResult> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson ("POST", path, body, true, answerHandler<JoinResult> (std::move (callback), readJoin));
}

void ApiClient::sendMe (const juce::String& method, const juce::String& path, const juce::var& body,
                        bool auth, Callback<Me> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson (method, path, body, auth, answerHandler<Me> (std::move (callback), readWholeBody<Me>));
}

void ApiClient::sendRoomDetail (const juce::String& method, const juce::String& path, const juce::var& body,
                                bool auth, Callback<RoomDetail> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sendJson (method, path, body, auth, answerHandler<RoomDetail> (std::move (callback), readWholeBody<RoomDetail>));
}

void ApiClient::sendAuth (const juce::String& path, const juce::var& body, Callback<AuthResult> callback)
{
    // Both flags are false, so a 401 to a sign-in reaches the caller instead of starting a refresh
    // of an older login.
    sendRaw ("POST", path, body, false, false, [this, callback = std::move (callback)] (const HttpResponse& response)
    {
        readAuthAnswer (response, callback);
    });
}

void ApiClient::readAuthAnswer (const HttpResponse& response, const Callback<AuthResult>& callback)
{
    auto result = readAnswer<AuthResult> (response, [] (const HttpResponse& answer) -> Result<AuthResult>
    {
        AuthResult auth;
        const auto pair = tokensOf (answer.body);
        // A valid pair with an unreadable "me" fails the whole answer, and the stored tokens stay
        // as they were.
        if (! pair || ! fromJson (answer.body["me"], auth.me))
            return badResponse();

        auth.tokens = *pair;
        return auth;
    });

    if (result.ok())
    {
        // A refresh of an earlier pair may still be on its way: the new pair replaces whatever
        // it brings, and the requests waiting for it go out with the new pair.
        auto waiters = abandonRefresh();
        // abandonRefresh has cleared refreshInFlight by now, so requests sent from onTokensChanged
        // are not parked. The waiters come last because their repeats need the new access token.
        setTokens (result.value->tokens);
        answerWaiters (std::move (waiters), Result<Tokens> (tokens()));
    }

    deliver (callback, std::move (result));
}

//==============================================================================
void ApiClient::refreshThen (std::function<void (bool)> continuation, const juce::String& reason)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Set even when the refresh is already running: one refused request is enough to make its
    // rejection count as an expired session.
    requestJoinedRefresh = true;
    refreshAndRetry ([continuation = std::move (continuation)] (Result<Tokens> outcome) { continuation (outcome.ok()); },
                     reason);
}

void ApiClient::refreshAndRetry (RefreshWaiter waiter, const juce::String& reason)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto label = reason.isEmpty() ? text::utf8 ("요청") : reason;
    refreshWaiters.push_back (std::move (waiter));

    if (refreshInFlight)
    {
        AppLog::write ("auth", text::utf8 ("토큰 갱신 진행 중이라 결과를 같이 기다림 (") + label + ")");
        return;
    }

    refreshInFlight = true;
    AppLog::write ("auth", text::utf8 ("토큰 갱신 시작 (") + label + ")");
    refreshTokens (0);
}

// Each call is one try for the lock shared with other processes. Tries 0 to 39 that fail schedule
// the next one; try 40 goes on without the lock, so a process that never releases it cannot block
// the refresh forever.
void ApiClient::refreshTokens (int attempt)
{
    if (refreshCoordinator != nullptr)
    {
        if (refreshCoordinator->tryAcquire())
        {
            holdsRefreshLock = true;
        }
        else if (attempt < coordinatorMaxWaits)
        {
            if (attempt == 0)
                AppLog::write ("auth", text::utf8 ("다른 Ravu(앱·플러그인)이 토큰을 갱신하는 중이라 기다림"));

            const auto token = alive.token();
            // After a sign-out or sign-in refreshRun has moved on, and this timer must not start a
            // refresh for the next login.
            refreshCoordinator->later (coordinatorWaitMs, [this, token, attempt, run = refreshRun]
            {
                if (token.alive() && run == refreshRun)
                    refreshTokens (attempt + 1);
            });
            return;
        }
        else
        {
            AppLog::write ("auth", text::utf8 ("다른 Ravu의 토큰 갱신이 10초 넘게 끝나지 않아 잠금 없이 갱신"));
        }

        // Another process may have renewed the login meanwhile, which leaves an old refresh token
        // in memory. With "A" in memory and "B" stored, "B" is sent; an empty stored text leaves
        // "A" in use.
        refreshCoordinator->storedToken ([this, token = alive.token(), run = refreshRun] (const juce::String& stored)
        {
            if (! token.alive() || run != refreshRun)
                return;
            if (stored.isNotEmpty() && stored != refreshToken)
            {
                AppLog::write ("auth", text::utf8 ("다른 Ravu가 바꿔 둔 로그인 토큰으로 갱신"));
                refreshToken = stored;
            }
            sendRefresh();
        });
        return;
    }

    sendRefresh();
}

void ApiClient::sendRefresh()
{
    // With both flags false a 401 to the refresh itself goes to onRefreshAnswer and cannot start
    // another refresh.
    sendRaw ("POST", "/auth/refresh", jsonObject ({ { "refresh_token", refreshToken } }), false, false,
             [this, run = refreshRun] (const HttpResponse& response)
             {
                 if (run == refreshRun)
                     onRefreshAnswer (response);
                 else
                     AppLog::write ("auth", text::utf8 ("로그아웃 뒤에 온 토큰 갱신 답은 버림"));
             });
}

std::vector<ApiClient::RefreshWaiter> ApiClient::abandonRefresh()
{
    // A sign-out or a sign-in ends the refresh's hold at once: the requests of the next login go
    // out without waiting for an answer that belongs to the old one.
    if (! refreshInFlight)
        return {};

    // The new number makes the old refresh's timer, stored-token callback and answer do nothing,
    // so its state can be reset while they are still under way. Exchanging the lock flag keeps a
    // second release from following.
    ++refreshRun;
    refreshInFlight = false;
    requestJoinedRefresh = false;
    if (std::exchange (holdsRefreshLock, false) && refreshCoordinator != nullptr)
        refreshCoordinator->release();

    return std::exchange (refreshWaiters, {});
}

// The list is taken by value because a waiter may send a request or start a refresh that adds to
// refreshWaiters during this loop. A waiter that destroys the client ends it.
void ApiClient::answerWaiters (std::vector<RefreshWaiter> waiters, const Result<Tokens>& outcome)
{
    const auto token = alive.token();
    for (auto& waiter : waiters)
    {
        if (! token.alive())
            return;
        if (waiter)
            waiter (outcome);
    }
}

void ApiClient::dropLogin()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The waiters are answered only after the pair is cleared, so their handlers run with the
    // client already signed out.
    auto waiters = abandonRefresh();
    clearTokens();
    answerWaiters (std::move (waiters), Result<Tokens> (ApiError (ErrorCode::unauthorized)));
}

void ApiClient::onRefreshAnswer (const HttpResponse& response)
{
    Result<Tokens> outcome { badResponse() };

    if (isSuccess (response))
    {
        if (const auto pair = tokensOf (response.body))
        {
            // refreshInFlight is still true while onTokensChanged runs: an authorised sendJson
            // made there is parked and answered with the other waiters below.
            setTokens (*pair);
            outcome = Result<Tokens> (tokens());
        }
    }
    else
    {
        outcome = Result<Tokens> (toApiError (response));
    }

    // The new pair is told before another process can take the lock and read it.
    if (std::exchange (holdsRefreshLock, false) && refreshCoordinator != nullptr)
        refreshCoordinator->release();

    refreshInFlight = false;
    const bool joined = std::exchange (requestJoinedRefresh, false);
    auto waiters = std::exchange (refreshWaiters, {});

    if (outcome.ok())
    {
        AppLog::write ("auth", text::utf8 ("토큰 갱신 성공"));
    }
    else
    {
        const juce::String name = errorCodeName (outcome.error.code);
        switch (classify (outcome.error, response.status))
        {
            case RefreshFailure::connection:
                AppLog::write ("auth", text::utf8 ("토큰 갱신 실패: ") + name + text::utf8 (" (연결 문제라 로그인은 유지)"));
                break;
            case RefreshFailure::outdated:
                AppLog::write ("auth", text::utf8 ("토큰 갱신 실패: 앱 버전이 낮음 (로그인은 유지, 업데이트 뒤 이어서 씀)"));
                break;
            case RefreshFailure::serverTrouble:
                AppLog::write ("auth", text::utf8 ("토큰 갱신 실패: ") + name + " (HTTP " + juce::String (response.status)
                                           + text::utf8 (", 서버 문제라 로그인은 유지)"));
                break;
            case RefreshFailure::rejected:
                AppLog::write ("auth", text::utf8 ("토큰 갱신 실패: ") + name + " (HTTP " + juce::String (response.status)
                                           + text::utf8 (") → 저장된 로그인을 지움"));
                // The pair is cleared before onSessionExpired, so the hook finds no login. If no
                // request's 401 joined the refresh, only the waiters learn of the rejection.
                clearTokens();
                if (joined && onSessionExpired)
                    onSessionExpired();
                break;
        }
    }

    answerWaiters (std::move (waiters), outcome);
}

//==============================================================================
bool ApiClient::sendBlocking (const juce::String& path, const juce::var& body, int timeoutMs, int& status)
{
    // Goes straight to the transport, past sendRaw and onAnswer: no hook is told, and a 401 just
    // returns false. The status is written on success and failure alike.
    const HttpRequest request { "POST", path, body, accessToken, build };
    const auto response = transport.sendBlocking (request, timeoutMs);
    status = response.status;
    return isSuccess (response);
}

} // namespace ravu::core
