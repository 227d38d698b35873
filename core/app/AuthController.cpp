/*
 * Decides at which step of start-up, sign-in, onboarding or blocking the user stands, and tells
 * its listeners when that changes. Answers of the API client put the user into the store, and
 * enterWithMe then picks the step in a fixed order: changed terms, suspension, missing profile
 * parts, home. Later changes come back through the store's notifications, which run inside the
 * setter that caused them, so flags such as busy and forcedUpdatePending must be checked or set
 * around those calls. Login tokens take their own path: the client reports each change and the
 * refresh token is mirrored into the token store. A required update overrides the rest, but waits
 * while a room is held.
 */
#include "core/app/AuthController.h"

#include "core/base/Liveness.h"
#include "core/base/AppLog.h"
#include "core/base/IsoTime.h"
#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"

namespace ravu::core
{

namespace
{

using text::utf8;

void log (const juce::String& line) { AppLog::write ("auth", line); }

juce::String nameOf (const ApiError& error) { return errorCodeName (error.code); }

/** A refresh that the service could not serve keeps the stored login for the retry: only a
    rejection ends it. */
bool keepsStoredLogin (const ApiError& error) { return error.unserved(); }

const Result<Done> success { Done {} };

} // namespace

//==============================================================================
AuthController::AuthController (ApiClient& a, Realtime& r, AppStore& s, TokenStore& t, Scheduler& sch, int ownBuild)
    : api (a), realtime (r), store (s), tokenStore (t), scheduler (sch), build (ownBuild)
{
    realtime.addListener (this);
    store.addListener (this);

    // These hooks capture this without a liveness token, so the destructor has to take them away
    // again.
    api.onClientOutdated = [this] { forceUpdate (utf8 ("서버가 426 을 돌려줌")); };
    api.onTokensChanged = [this] (const Tokens& tokens) { syncTokenStore (tokens); };
    api.onSessionExpired = [this] { sessionRevoked (utf8 ("요청 중 토큰 갱신 실패")); };
    api.onSuspended = [this] (const ApiError& error)
    {
        // A suspension that cannot be parsed leaves the one in the store as it is.
        Suspension suspension;
        if (fromJson (error.suspension, suspension))
            store.setSuspension (suspension);
    };
}

AuthController::~AuthController()
{
    // Ended first: answers still on their way check this token or come through whileAlive, and
    // then find the controller gone instead of touching freed members.
    alive.end();
    scheduler.cancel (suspensionTimer);
    realtime.removeListener (this);
    store.removeListener (this);
    api.onClientOutdated = nullptr;
    api.onTokensChanged = nullptr;
    api.onSessionExpired = nullptr;
    api.onSuspended = nullptr;
}

juce::String AuthController::stepName (Step s)
{
    static const char* const names[] = { "불러오는 중", "로그인", "가입", "이메일 인증", "닉네임", "파트", "디스코드 안내",
                                         "완료", "홈", "강제 업데이트", "다른 곳에서 접속", "약관 다시 동의", "이용 정지" };
    // The step's number is the index, so the names must stay in the order of the enum. A number
    // past the table gives "?".
    const auto index = static_cast<size_t> (s);
    return index < std::size (names) ? utf8 (names[index]) : juce::String ("?");
}

// The forced update is final: once it is shown, no later answer or event can move the step away.
// Setting the present step again is silent; code that needs listeners called then uses
// notifyAgain.
void AuthController::setStep (Step next)
{
    if (next == step || step == Step::forcedUpdate)
        return;

    log (utf8 ("화면 단계: ") + stepName (step) + utf8 (" → ") + stepName (next));
    step = next;
    notifyAgain();
}

void AuthController::notifyAgain()
{
    // The step is copied into the call, so all listeners of one round hear the same step even if
    // one of them moves it on.
    listeners.call ([s = step] (Listener& l) { l.authStepChanged (s); });
}

//==============================================================================
void AuthController::start()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // A start on its way would be run twice over: the second would store back the login that
    // the first one's refresh replaced.
    if (started && step == Step::loading && ! offline)
        return;

    // Past this point it is a first start, a retry from the offline display, or a start from
    // another step.
    started = true;
    // A retry is already at loading, where setStep would do nothing, so the listeners are told
    // directly that offline has ended.
    if (std::exchange (offline, false) && step == Step::loading)
        notifyAgain(); // the loading view takes its retry away
    else
        setStep (Step::loading);
    // The order is fixed: config, stored token, a trial write of it, refresh, own profile. Each
    // part starts in the answer of the one before.
    api.getConfig (whileAlive<Config> (alive, [this] (Result<Config> r) { resumeStoredLogin (std::move (r)); }));
}

void AuthController::resumeStoredLogin (Result<Config> config)
{
    if (! config.ok())
    {
        // Without a config the minimum build is unknown, so the stored login is not even read. The
        // step stays at loading with offline set, which is the state start() accepts as a retry.
        log (utf8 ("시작: 설정 받기 실패 (") + nameOf (config.error) + utf8 (") → 오프라인 표시"));
        offline = true;
        notifyAgain();
        return;
    }

    // The store notifies within this call, so storeChanged may already have found the build too
    // old when it returns. That is why the flag is read straight after.
    store.setConfig (*config.value);
    if (forcedUpdatePending)
        return;

    tokenStore.load ([this, token = alive.token()] (const juce::String& stored, const juce::String& error)
                     {
                         // The step may have moved while the token was being read, for instance by
                         // a sign-in; the late answer must not pull the user back.
                         if (token.alive() && step == Step::loading && ! forcedUpdatePending)
                             resumeWithToken (stored, error);
                     });
}

void AuthController::resumeWithToken (const juce::String& token, const juce::String& readError)
{
    if (token.isEmpty())
    {
        auto line = utf8 ("시작: 저장된 로그인 토큰 없음");
        if (readError.isNotEmpty())
            line << utf8 (" (읽기 오류: ") << readError << ")";
        log (line + utf8 (" → 로그인 화면"));
        setStep (Step::login);
        return;
    }

    log (utf8 ("시작: 저장된 로그인 토큰 있음"));
    // The refresh replaces the token, so it is sent only once the store has shown it can write.
    tokenStore.save (token, [this, token, alive = alive.token()] (bool stored, const juce::String& error)
    {
        // The same check as after loading: the write takes time too, and a refresh begun now would
        // interfere with whatever step came meanwhile.
        if (! alive.alive() || step != Step::loading || forcedUpdatePending)
            return;
        if (! stored)
        {
            // Had the token been refreshed here, the new one could not be stored and the stored
            // one would be used up. Not refreshing leaves it as it is.
            log (utf8 ("시작: 로그인 토큰을 다시 쓰지 못함 (") + error
                 + utf8 (") → 토큰을 회전하지 않고 로그인 화면"));
            setStep (Step::login);
            return;
        }

        // Only the refresh token outlives a run, so the access token starts empty and the refresh
        // supplies it.
        api.setTokens ({ {}, token });
        api.refreshAndRetry ([this, alive] (Result<Tokens> r)
                             {
                                 if (alive.alive())
                                     onStartRefresh (std::move (r));
                             },
                             utf8 ("앱 시작"));
    });
}

// Three kinds of failure part here. A refresh that was not served keeps the login and shows
// offline, an outdated client leaves the step to the update path, and a rejection drops the tokens
// and asks for a login.
void AuthController::onStartRefresh (Result<Tokens> refreshed)
{
    if (! refreshed.ok())
    {
        const auto code = refreshed.error.code;
        if (keepsStoredLogin (refreshed.error))
        {
            offline = true;
            notifyAgain();
        }
        else if (code != ErrorCode::clientOutdated)
        {
            log (utf8 ("시작: 저장된 로그인으로 토큰을 받지 못함 (") + nameOf (refreshed.error) + utf8 (") → 로그인 화면"));
            api.setTokens ({});
            setStep (Step::login);
        }
        return;
    }

    // Entered with false because nobody typed a login: a complete profile goes straight to home
    // instead of the done step.
    api.getMe (whileAlive<Me> (alive, [this] (Result<Me> me)
    {
        if (me.ok())
            enterWithMe (*me.value, false);
        else if (me.error.code != ErrorCode::clientOutdated)
        {
            log (utf8 ("시작: 내 정보 받기 실패 (") + nameOf (me.error) + utf8 (") → 로그인 화면"));
            setStep (Step::login);
        }
    }));
}

//==============================================================================
void AuthController::login (const juce::String& email, const juce::String& password, DoneCallback callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Spaces around the address are removed, while the password goes out exactly as typed.
    api.login (text::trim (email), password, whileAlive<AuthResult> (alive, [this, callback = std::move (callback)] (Result<AuthResult> r)
    {
        if (! r.ok())
            return callIfSet<Done> (callback, r.error);

        // The caller gets its result before the step changes, while the view that asked is still
        // the current one.
        callIfSet (callback, success);
        enterWithMe (r.value->me, true);
    }));
}

void AuthController::checkUsername (const juce::String& username, std::function<void (Result<bool>)> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The client is handed the callback directly, so an unset one is replaced by one that does
    // nothing. No liveness guard is needed, as the answer touches no member of the controller.
    if (! callback)
        callback = [] (Result<bool>) {};
    api.checkUsername (username, std::move (callback));
}

void AuthController::signup (const juce::String& email, const juce::String& username, const juce::String& password,
                             bool agreedTerms, DoneCallback callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    api.signup (text::trim (email), username, password, agreedTerms, true,
                whileAlive<AuthResult> (alive, [this, callback = std::move (callback)] (Result<AuthResult> r)
    {
        if (! r.ok())
            return callIfSet<Done> (callback, r.error);

        // Set before the callback and the step change, so whoever reacts to them already reads the
        // time of this mail.
        verificationSentAtMs = scheduler.now();
        callIfSet (callback, success);
        enterWithMe (r.value->me, false);
    }));
}

void AuthController::verifyEmail (const juce::String& code, DoneCallback callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    api.verifyEmail (code, whileAlive<Me> (alive, [this, callback = std::move (callback)] (Result<Me> r)
    {
        if (! r.ok())
            return callIfSet<Done> (callback, r.error);

        callIfSet (callback, success);
        // Asked after the callback, which may itself have signed the user out. viaLogin is passed
        // on unchanged, as confirming the address does not alter how the user came in.
        if (stillSignedIn (*r.value))
            enterWithMe (*r.value, viaLogin);
    }));
}

void AuthController::resendVerification (DoneCallback callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    api.resendVerification (whileAlive<Done> (alive, [this, callback = std::move (callback)] (Result<Done> r)
    {
        // A failed request keeps the earlier time, since no new mail went out.
        if (r.ok())
            verificationSentAtMs = scheduler.now();
        callIfSet (callback, std::move (r));
    }));
}

void AuthController::changeSignupEmail (const juce::String& newEmail, DoneCallback callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto address = text::trim (newEmail);
    api.changeEmail (address, {}, whileAlive<Done> (alive, [this, address, callback = std::move (callback)] (Result<Done> r)
    {
        if (! r.ok())
            return callIfSet (callback, std::move (r));

        verificationSentAtMs = scheduler.now();
        // The change has no profile in its answer, so it is fetched in a second request. That one
        // failing does not undo the change, and the caller is told of success in both cases.
        api.getMe (whileAlive<Me> (alive, [this, address, callback] (Result<Me> me)
        {
            if (me.ok())
            {
                if (stillSignedIn (*me.value))
                    store.setMe (*me.value);
            }
            else if (const auto& held = store.state().me; held.has_value())
            {
                // The service has taken the address: the step names the one the code went to.
                auto changed = *held;
                changed.email = address;
                store.setMe (changed);
            }
            callIfSet (callback, success);
        }));
    }));
}

void AuthController::saveNickname (const juce::String& nickname, DoneCallback callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    MePatch patch;
    patch.nickname = nickname;
    api.updateMe (patch, whileAlive<Me> (alive, [this, callback = std::move (callback)] (Result<Me> r)
    {
        if (! r.ok())
            return callIfSet<Done> (callback, r.error);

        // Stored before the callback, so the caller already finds the new nickname in the store.
        // If the user signed out meanwhile, the callback still runs but neither store nor step is
        // touched.
        const bool signedIn = stillSignedIn (*r.value);
        if (signedIn)
            store.setMe (*r.value);
        callIfSet (callback, success);
        if (signedIn)
            setStep (Step::part);
    }));
}

void AuthController::savePart (const juce::String& part, DoneCallback callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    MePatch patch;
    patch.part = part;
    api.updateMe (patch, whileAlive<Me> (alive, [this, callback = std::move (callback)] (Result<Me> r)
    {
        if (! r.ok())
            return callIfSet<Done> (callback, r.error);

        const bool signedIn = stillSignedIn (*r.value);
        if (signedIn)
            store.setMe (*r.value);
        callIfSet (callback, success);
        // Someone who logged in and only lacked a part is done; someone who signed up, or resumed
        // at start, sees the discord step first.
        if (signedIn)
            setStep (viaLogin ? Step::done : Step::discord);
    }));
}

void AuthController::acceptTerms (DoneCallback callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Agrees to the version the store holds at this moment, which can be behind the service's.
    api.acceptTerms (store.state().termsVersion, true, whileAlive<Me> (alive, [this, callback = std::move (callback)] (Result<Me> r)
    {
        if (r.ok())
        {
            log (utf8 ("약관에 다시 동의함"));
            callIfSet (callback, success);
            if (stillSignedIn (*r.value))
                enterWithMe (*r.value, viaLogin);
        }
        else if (r.error.code == ErrorCode::termsOutdated)
        {
            // Example: the store holds version 2 and the service is at 3. The attempt fails, the
            // config brings 3, and the next attempt sends 3. The caller still gets the first
            // error, even when the config arrives, because nothing has been agreed yet.
            api.getConfig (whileAlive<Config> (alive, [this, callback, error = r.error] (Result<Config> config)
            {
                if (config.ok())
                    store.setConfig (*config.value);
                callIfSet<Done> (callback, error);
            }));
        }
        else
        {
            callIfSet<Done> (callback, r.error);
        }
    }));
}

void AuthController::reconnectHere()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (step != Step::replaced)
        return;

    log (utf8 ("여기서 다시 연결 (다른 곳의 연결은 끊긴다)"));
    // Connects only from a resting state; a connection already being made is left to finish.
    const auto state = realtime.getState();
    if (state == Realtime::Off || state == Realtime::Replaced)
        connectRealtime();
    // Replaced half-way through the first steps, the user goes on with them: the service refuses
    // a home to a profile without nickname or part.
    const auto& me = store.state().me;
    setStep (me.has_value() ? stepForProfile (*me, Step::home) : Step::home);
}

void AuthController::logout()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    log (utf8 ("로그아웃 (사용자가 누름)"));
    // The timer number is set to 0 in the same step, so it cannot be cancelled a second time
    // later.
    scheduler.cancel (std::exchange (suspensionTimer, 0));
    // Runs while the user, the room and the tokens are still in place, so it can still use them.
    if (beforeLogout)
        beforeLogout();
    // The answer is not waited for: the local sign-out goes ahead even if the service cannot be
    // reached.
    api.logout ([] (Result<Done>) {});
    realtime.disconnect();
    store.reset();
    setStep (Step::login);
}

//==============================================================================
void AuthController::connectRealtime()
{
    // A function is handed over instead of a token, so each call reads the token valid at that
    // time, also after a refresh. It refers to the client and not to this controller, so the
    // client has to outlive the connection.
    realtime.connect ([&client = api] { return client.tokens().accessToken; });
}

/** An answer that comes back after its user signed out, or was signed out, is not this sign-in's:
    it neither brings the user back into the store nor moves the step on. */
bool AuthController::stillSignedIn (const Me& answer) const
{
    const auto& me = store.state().me;
    return me.has_value() && me->id == answer.id;
}

// The first missing part decides: a confirmed address with a nickname but no part gives the part
// step. whenComplete is reached only when all three are there.
AuthController::Step AuthController::stepForProfile (const Me& user, Step whenComplete)
{
    if (! user.emailVerified)
        return Step::verifyEmail;
    if (! user.nickname.has_value())
        return Step::nickname;
    if (! user.part.has_value())
        return Step::part;
    return whenComplete;
}

// Having agreed to version 2 while the config says 3 needs the terms again; 3 against 3 does not.
// A user without a recorded version is judged by the service's flag alone.
bool AuthController::termsNeeded() const
{
    const auto& state = store.state();
    if (! state.me.has_value())
        return false;

    const auto& me = *state.me;
    return me.termsRequired || (me.termsVersion.has_value() && state.termsVersion > *me.termsVersion);
}

// The single way in for a profile, after a login, a sign-up, a start, a confirmed address or
// agreed terms.
void AuthController::enterWithMe (const Me& user, bool enteredViaLogin)
{
    // setMe notifies at once, and storeChanged would then run checkTermsAndSuspension halfway
    // through, with the old viaLogin. The former value is restored at the end, so a nested call
    // does not lift the guard of the outer one.
    const bool wasBusy = std::exchange (busy, true);
    store.setMe (user);
    viaLogin = enteredViaLogin;

    if (termsNeeded())
    {
        const auto agreed = user.termsVersion.has_value() ? juce::String (*user.termsVersion) : juce::String ("-");
        log (utf8 ("약관이 바뀜: 동의 화면 (동의한 버전 ") + agreed + utf8 (", 지금 ")
             + juce::String (store.state().termsVersion) + ")");
        setStep (Step::terms);
    }
    else
    {
        // Reached only with the terms settled, so no connection is opened from the terms step. An
        // unconfirmed address does not connect either.
        const auto state = realtime.getState();
        if (user.emailVerified && (state == Realtime::Off || state == Realtime::Replaced))
            connectRealtime();

        // Checked after connecting, so a suspended user stays reachable for the event that lifts
        // the suspension.
        if (store.isSuspendedAt (scheduler.now()))
        {
            setStep (Step::suspended);
            scheduleSuspensionEnd();
        }
        else
            setStep (stepForProfile (user, viaLogin ? Step::done : Step::home));
    }
    busy = wasBusy;
}

void AuthController::checkTermsAndSuspension()
{
    // Only these three steps can change because of terms or suspension. At the others, such as
    // nickname, the question waits for the next enterWithMe.
    if (busy || (step != Step::home && step != Step::terms && step != Step::suspended))
        return;

    const bool needed = termsNeeded();
    if (step == Step::home && needed)
    {
        // A user in a room is not pulled out of it. Leaving changes currentRoom, which brings
        // storeChanged here again. Until the terms are settled, the suspension is not looked at.
        if (! holdsRoom())
        {
            log (utf8 ("약관 버전이 오름 → 동의 화면"));
            setStep (Step::terms);
        }
        return;
    }

    if (step == Step::terms && ! needed)
    {
        // Without a user, as after a reset of the store, there is nobody to enter. The user is
        // copied because enterWithMe writes to the very object this reference points to.
        if (const auto& me = store.state().me; me.has_value())
            enterWithMe (Me (*me), viaLogin);
        return;
    }

    const bool suspendedNow = store.isSuspendedAt (scheduler.now());
    if (step == Step::home && suspendedNow)
    {
        log (utf8 ("이용 정지가 시작됨 → 정지 화면"));
        setStep (Step::suspended);
        scheduleSuspensionEnd();
    }
    else if (step == Step::suspended && ! suspendedNow)
    {
        log (utf8 ("이용 정지가 끝남 → 홈"));
        scheduler.cancel (std::exchange (suspensionTimer, 0));
        setStep (Step::home);
    }
    else if (step == Step::suspended)
    {
        // Still suspended, but the end may have been moved: the timer is set anew and the
        // listeners are told although the step is the same.
        scheduleSuspensionEnd();
        notifyAgain();
    }
}

void AuthController::scheduleSuspensionEnd()
{
    scheduler.cancel (std::exchange (suspensionTimer, 0));
    const auto& me = store.state().me;
    // A permanent or open-ended suspension has no moment to wait for, so the old timer is
    // cancelled and none is set.
    if (! me.has_value() || ! me->suspension.has_value() || me->suspension->permanent || ! me->suspension->until.has_value())
        return;

    const auto endMs = parseIsoTime (*me->suspension->until);
    // An end that parses to 0 counts as unreadable and sets no timer.
    if (endMs == 0)
        return;

    // One second is added so that the end has passed when the timer fires: an end 5 s ahead gives
    // 6000 ms. An end 10 s ago would give -9000 and is raised to 1000. An end 30 days ahead is cut
    // to one day, which also keeps the value within an int.
    const auto delay = juce::jlimit<int64_t> (1000, 86400000, endMs + 1000 - scheduler.now());
    suspensionTimer = scheduler.schedule (static_cast<int> (delay), [this, token = alive.token()]
    {
        if (! token.alive())
            return;

        // The timer has fired, so its number is forgotten before something else could cancel it.
        suspensionTimer = 0;
        api.getMe (whileAlive<Me> (alive, [this] (Result<Me> r)
        {
            // If the service does not answer, the clock and the end date already held decide
            // instead.
            if (! r.ok())
                checkTermsAndSuspension();
            else if (stillSignedIn (*r.value))
                store.setMe (*r.value);
        }));
    });
}

void AuthController::forceUpdate (const juce::String& reason)
{
    // Logged for the first cause only, as several requests may report it. The flag stays set from
    // here on and also stops the start sequence.
    if (! forcedUpdatePending)
        log (utf8 ("앱 버전이 낮음: ") + reason
             + (holdsRoom() ? utf8 (" → 방을 나가면 강제 업데이트 화면") : utf8 (" → 강제 업데이트 화면")));

    forcedUpdatePending = true;
    // While a room is held only the flag is set; storeChanged shows the step once the room is
    // gone.
    if (! holdsRoom())
        setStep (Step::forcedUpdate);
}

void AuthController::sessionRevoked (const juce::String& reason)
{
    // Several requests can fail over the same ended session. The first one brings the user to
    // login, and the rest end here.
    if (step == Step::login)
        return;

    log (utf8 ("세션 끊김: ") + reason + utf8 (" → 로그인 화면"));
    // A refresh still on its way belongs to the ended session: it must not hold, clear or
    // replace the pair of the next sign-in.
    if (api.tokens().refreshToken.isNotEmpty())
        api.dropLogin();
    realtime.disconnect();
    store.reset();
    setStep (Step::login);
}

void AuthController::syncTokenStore (const Tokens& tokens)
{
    // An empty refresh token means the login has ended, so the stored copy goes with it. The
    // access token is never written.
    if (tokens.refreshToken.isEmpty())
    {
        tokenStore.clear();
        log (utf8 ("저장된 로그인 토큰을 지움"));
    }
    else
    {
        tokenStore.save (tokens.refreshToken, [this, saved = tokens.refreshToken, alive = alive.token()] (bool stored, const juce::String& error)
        {
            if (! alive.alive())
                return;
            if (stored)
            {
                log (utf8 ("로그인 토큰 저장함"));
                return;
            }
            // A newer token asked to be stored meanwhile is left to its own answer.
            if (api.tokens().refreshToken == saved)
                tokenStore.clear();
            log (utf8 ("로그인 토큰 저장 실패: ") + error
                 + utf8 (" → 이번 실행만 메모리 토큰, 저장된 토큰은 지움 (다음 실행은 로그인 화면)"));
        });
    }
}

//==============================================================================
void AuthController::realtimeStateChanged (Realtime::State state)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Another connection of the same user has taken over. The step stays there until reconnectHere
    // or a sign-out, and nothing reconnects by itself from here.
    if (state == Realtime::Replaced && step != Step::forcedUpdate)
        setStep (Step::replaced);
}

// Three codes lead to an action; others are only logged.
void AuthController::serverErrorReceived (const juce::String& code)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    log (utf8 ("실시간 연결이 거절됨: ") + code);
    if (code == "client_outdated")
        forceUpdate (utf8 ("실시간 연결이 client_outdated 로 거절됨"));
    else if (code == "email_not_verified")
        setStep (Step::verifyEmail);
    else if (code == "unauthorized")
        api.refreshAndRetry ([this, token = alive.token()] (Result<Tokens> r)
                             {
                                 if (! token.alive())
                                     return;
                                 // A new token connects at once. If the service could not serve
                                 // the refresh, the login is kept and the connection tried later.
                                 // A rejection ends the session, and an outdated client is left to
                                 // the update path.
                                 if (r.ok())
                                     connectRealtime();
                                 else if (keepsStoredLogin (r.error))
                                     realtime.reconnectLater (utf8 ("실시간 연결 거절 뒤 토큰 갱신이 서버에 닿지 않음 (")
                                                              + nameOf (r.error) + ")");
                                 else if (r.error.code != ErrorCode::clientOutdated)
                                     sessionRevoked (utf8 ("실시간 연결 거절 뒤 토큰 갱신 실패 (") + nameOf (r.error) + ")");
                             },
                             utf8 ("실시간 연결 거절"));
}

void AuthController::sessionRevokedByServer()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    sessionRevoked (utf8 ("서버가 세션을 폐기함 (닫는 코드 4001)"));
}

void AuthController::storeChanged (AppStore::Change what)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto& state = store.state();
    if (what == AppStore::config)
    {
        // A build number of 0 or less switches the check off. Build 120 with a minimum of 121 is
        // forced to update; with a minimum of 120 it is not.
        if (build > 0 && build < state.minBuild)
            forceUpdate (utf8 ("최소 빌드 ") + juce::String (state.minBuild) + utf8 (", 내 빌드 ") + juce::String (build));
        checkTermsAndSuspension();
    }
    else if (what == AppStore::currentRoom)
    {
        // Comes before the check below: once the forced update is shown, that check returns
        // without doing anything.
        if (forcedUpdatePending && ! holdsRoom())
            setStep (Step::forcedUpdate);
        checkTermsAndSuspension();
    }
    else if (what == AppStore::me)
    {
        checkTermsAndSuspension();
    }
}

} // namespace ravu::core
