#pragma once

#include "core/app/AppStore.h"
#include "core/app/TokenStore.h"
#include "core/service/ApiClient.h"
#include "core/base/Liveness.h"

#include <memory>

namespace ravu::core
{

/** Decides which sign-in step the interface shows and carries out each step: start-up with
    the stored login, log-in, sign-up, e-mail verification, nickname and part, terms, the
    suspension with its timed re-check, the forced update (deferred while a room is held),
    being signed in elsewhere, the end of a session and log-out. Keeps the token store in step
    with the API client's tokens and connects the realtime channel once a verified user is in.
    Answers that arrive after the controller is gone do nothing. Message thread only. */
class AuthController : public Realtime::Listener,
                       public AppStore::Listener
{
public:
    enum class Step
    {
        loading = 0,
        login = 1,
        signup = 2,
        verifyEmail = 3,
        nickname = 4,
        part = 5,
        discord = 6,
        done = 7,
        home = 8,
        forcedUpdate = 9,
        replaced = 10,
        terms = 11,
        suspended = 12
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void authStepChanged (Step) {}
    };

    using DoneCallback = std::function<void (Result<Done>)>;

    /** build: the program's own build number, the one the API client sends (0 = development). */
    AuthController (ApiClient& api, Realtime& realtime, AppStore& store, TokenStore& tokenStore,
                    Scheduler& scheduler, int build);
    ~AuthController() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    static juce::String stepName (Step);

    Step getStep() const { return step; }
    bool isViaLogin() const { return viaLogin; }
    bool isOffline() const { return offline; }
    int64_t getVerificationSentAtMs() const { return verificationSentAtMs; }

    void start();
    void showLogin() { setStep (Step::login); }
    void showSignup() { setStep (Step::signup); }
    void showNickname() { setStep (Step::nickname); }
    void showDone() { setStep (Step::done); }
    void showHome() { setStep (Step::home); }

    void login (const juce::String& email, const juce::String& password, DoneCallback callback);
    void checkUsername (const juce::String& username, std::function<void (Result<bool>)> callback);
    void signup (const juce::String& email, const juce::String& username, const juce::String& password,
                 bool agreedTerms, DoneCallback callback);
    void verifyEmail (const juce::String& code, DoneCallback callback);
    void resendVerification (DoneCallback callback);
    void changeSignupEmail (const juce::String& newEmail, DoneCallback callback);
    void saveNickname (const juce::String& nickname, DoneCallback callback);
    void savePart (const juce::String& part, DoneCallback callback);
    void acceptTerms (DoneCallback callback);
    void reconnectHere();
    void logout();
    /** Runs first at a logout, while the session still holds: the core leaves the room there. */
    std::function<void()> beforeLogout;

    // Realtime::Listener
    void realtimeStateChanged (Realtime::State) override;
    void serverErrorReceived (const juce::String& code) override;
    void sessionRevokedByServer() override;

    // AppStore::Listener
    void storeChanged (AppStore::Change) override;

private:
    void setStep (Step);
    void notifyAgain();
    void resumeStoredLogin (Result<Config> config);
    void resumeWithToken (const juce::String& token, const juce::String& readError);
    void onStartRefresh (Result<Tokens> refreshed);
    void enterWithMe (const Me& user, bool viaLogin);
    void checkTermsAndSuspension();
    void scheduleSuspensionEnd();
    void forceUpdate (const juce::String& reason);
    void sessionRevoked (const juce::String& reason);
    void syncTokenStore (const Tokens& tokens);
    void connectRealtime();
    bool termsNeeded() const;
    bool holdsRoom() const { return store.state().currentRoom.has_value(); }
    bool stillSignedIn (const Me& answer) const;
    static Step stepForProfile (const Me& user, Step whenComplete);

    ApiClient& api;
    Realtime& realtime;
    AppStore& store;
    TokenStore& tokenStore;
    Scheduler& scheduler;
    const int build;

    juce::ListenerList<Listener> listeners;
    Step step = Step::loading;
    bool viaLogin = false;
    bool offline = false;
    bool started = false;
    bool forcedUpdatePending = false;
    int64_t verificationSentAtMs = 0;
    Liveness alive;
    bool busy = false;
    int suspensionTimer = 0;

    JUCE_DECLARE_NON_COPYABLE (AuthController)
};

} // namespace ravu::core
