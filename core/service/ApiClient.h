#pragma once

#include "core/service/ApiAnswers.h"
#include "core/service/RestTransport.h"
#include "core/base/Result.h"
#include "core/service/Scheduler.h"
#include "core/model/Tokens.h"
#include "core/base/Liveness.h"

#include <functional>
#include <memory>
#include <vector>

namespace ravu::core
{

/** The program's one client of the service's REST API. Each operation becomes an HttpRequest
    for the transport and its answer a Result for the caller's callback, called exactly once on
    the message thread (never after the client is gone). The client owns the signed-in token
    pair, puts the access token on authorised requests, and keeps the login alive: after a 401
    it refreshes once and repeats the request, requests made during a refresh wait for it, and
    the refresh is serialised with other processes through the RefreshCoordinator.

    Created by the core after the transports and destroyed before them; the sign-in controller
    installs the hooks. Message thread only; the two blocking calls are for the quit path. */
class ApiClient
{
public:
    template <typename T>
    using Callback = std::function<void (Result<T>)>;
    using AnswerHandler = std::function<void (const HttpResponse&)>;
    using RefreshWaiter = std::function<void (Result<Tokens>)>;

    ApiClient (RestTransport& transport, int build);
    ~ApiClient();

    ApiClient (const ApiClient&) = delete;
    ApiClient& operator= (const ApiClient&) = delete;

    /** Told after every change of the token pair, with the new pair. */
    std::function<void (const Tokens&)> onTokensChanged;
    /** Told when a refresh that an ordinary request's 401 joined was rejected. */
    std::function<void()> onSessionExpired;
    /** Told on every HTTP 426 answer. */
    std::function<void()> onClientOutdated;
    /** Told on an HTTP 403 answer whose code is suspended. */
    std::function<void (const ApiError&)> onSuspended;

    //==============================================================================
    /** Stores the pair and tells onTokensChanged. */
    void setTokens (const Tokens& tokens);
    Tokens tokens() const { return { accessToken, refreshToken }; }

    /** Not owned; null when there is none. Cleared by the owner before the coordinator dies. */
    void setRefreshCoordinator (RefreshCoordinator* coordinator) { refreshCoordinator = coordinator; }

    /** Starts a token refresh or joins the running one; the waiter gets the new pair or the
        refresh's error. The reason names the cause in the log. */
    void refreshAndRetry (RefreshWaiter waiter, const juce::String& reason);

    /** Like refreshAndRetry for a request's 401: a rejection then ends the login
        (onSessionExpired). The continuation learns whether the refresh gave tokens. */
    void refreshThen (std::function<void (bool)> continuation, const juce::String& reason);

    //==============================================================================
    /** Sends one request (with the access token when auth is set) and passes its answer
        through the 426 / 403 suspended / 401 refresh-and-retry gate to onAnswer. */
    void sendRaw (const juce::String& method, const juce::String& path, const juce::var& body,
                  bool auth, bool retryOn401, AnswerHandler onAnswer);

    /** sendRaw, except that an authorised request waits while a refresh runs. */
    void sendJson (const juce::String& method, const juce::String& path, const juce::var& body,
                   bool auth, AnswerHandler onAnswer);

    void sendDone (const juce::String& method, const juce::String& path, const juce::var& body,
                   bool auth, Callback<Done> callback);
    void sendJoin (const juce::String& path, const juce::var& body, Callback<JoinResult> callback);
    void sendMe (const juce::String& method, const juce::String& path, const juce::var& body,
                 bool auth, Callback<Me> callback);
    void sendRoomDetail (const juce::String& method, const juce::String& path, const juce::var& body,
                         bool auth, Callback<RoomDetail> callback);

    static ApiError toApiError (const HttpResponse& response) { return errorOfAnswer (response); }

    //==============================================================================
    // Sign-up and sign-in. The first four carry no token and never refresh.
    void getConfig (Callback<Config> callback);
    void checkUsername (const juce::String& username, Callback<bool> callback);
    void signup (const juce::String& email, const juce::String& username, const juce::String& password,
                 bool agreedTerms, bool is14OrOlder, Callback<AuthResult> callback);
    void login (const juce::String& email, const juce::String& password, Callback<AuthResult> callback);
    /** Sends the pair's sign-out and clears the pair at once, before any answer; a refresh
        still on its way then renews nothing, the requests waiting for it fail, and later
        requests no longer wait for it. */
    void logout (Callback<Done> callback);
    /** Clears the pair as logout does, without telling the service: for a session the service
        has already ended. */
    void dropLogin();
    void verifyEmail (const juce::String& code, Callback<Me> callback);
    void resendVerification (Callback<Done> callback);

    // The signed-in account.
    void getMe (Callback<Me> callback);
    void updateMe (const MePatch& patch, Callback<Me> callback);
    void changePassword (const juce::String& currentPassword, const juce::String& newPassword, Callback<Done> callback);
    /** The password is sent only when it is not empty. */
    void changeEmail (const juce::String& newEmail, const juce::String& password, Callback<Done> callback);
    void verifyEmailChange (const juce::String& code, Callback<Me> callback);
    /** Clears the pair on success, before the callback. */
    void deleteAccount (Callback<Done> callback);
    void acceptTerms (int termsVersion, bool is14OrOlder, Callback<Me> callback);
    void uploadPhoto (const juce::MemoryBlock& jpeg, Callback<Me> callback);
    void deletePhoto (Callback<Done> callback);
    void reportRtt (int aooRttMs, Callback<Done> callback);
    /** Only the kinds "warning", "suspension" and "photo_removal" are kept. */
    void listSanctions (Callback<std::vector<SanctionItem>> callback);
    void markSanctionsSeen (const juce::StringArray& sanctionIds, Callback<Done> callback);
    void listRecentMembers (Callback<std::vector<RecentMember>> callback);

    // Other users.
    void getUser (const juce::String& userId, Callback<UserProfile> callback);
    void getUserPhoto (const juce::String& userId, const juce::String& photoVersion, Callback<juce::MemoryBlock> callback);
    void putReview (const juce::String& userId, const juce::String& rating, const juce::StringArray& items,
                    Callback<ReviewState> callback);
    /** The room id and photo version are sent only when they are not empty. */
    void report (const juce::String& targetId, const juce::String& roomId, const juce::String& reason,
                 const juce::String& description, const juce::String& photoVersion, Callback<Done> callback);

    // Rooms.
    void listRooms (Callback<std::vector<Room>> callback);
    void createRoom (const RoomCreate& room, Callback<RoomDetail> callback);
    /** The room's detail, with an empty connection block when the answer has none. */
    void getRoom (const juce::String& roomId, Callback<RoomDetail> callback);
    void updateRoom (const juce::String& roomId, const RoomPatch& patch, Callback<RoomDetail> callback);
    /** The joined room, or for a room that needs the host's approval the time until which the
        join request stays pending. */
    void joinRoom (const juce::String& roomId, Callback<JoinResult> callback);
    void joinByCode (const juce::String& code, Callback<JoinResult> callback);
    void leaveRoom (const juce::String& roomId, Callback<Done> callback);
    void closeRoom (const juce::String& roomId, Callback<Done> callback);
    void transferHost (const juce::String& roomId, const juce::String& userId, Callback<RoomDetail> callback);
    void kickMember (const juce::String& roomId, const juce::String& userId, Callback<Done> callback);
    void listJoinRequests (const juce::String& roomId, Callback<std::vector<JoinRequest>> callback);
    void acceptJoinRequest (const juce::String& roomId, const juce::String& requestId, Callback<RoomDetail> callback);
    void declineJoinRequest (const juce::String& roomId, const juce::String& requestId, Callback<Done> callback);
    void sendChatMessage (const juce::String& roomId, const juce::String& text, const juce::String& clientId,
                          Callback<ChatMessage> callback);
    /** After: the id of the newest message the caller holds, or empty for the latest ones. */
    void listChatMessages (const juce::String& roomId, const juce::String& after,
                           Callback<std::vector<ChatMessage>> callback);

    // Friends, invitations and blocks.
    void listFriends (Callback<std::vector<Friend>> callback);
    void removeFriend (const juce::String& userId, Callback<Done> callback);
    /** "sent", or "accepted" when the other user had already asked. */
    void sendFriendRequest (const juce::String& username, Callback<juce::String> callback);
    void listFriendRequests (Callback<std::vector<FriendRequest>> callback);
    void acceptFriendRequest (const juce::String& requestId, Callback<Done> callback);
    void declineFriendRequest (const juce::String& requestId, Callback<Done> callback);
    void sendInvite (const juce::String& userId, Callback<InviteSent> callback);
    void cancelInvite (const juce::String& inviteId, Callback<Done> callback);
    void acceptInvite (const juce::String& inviteId, Callback<JoinResult> callback);
    void dismissInvite (const juce::String& inviteId, Callback<Done> callback);
    void listBlocks (Callback<std::vector<Block>> callback);
    void blockUser (const juce::String& userId, Callback<Done> callback);
    void unblockUser (const juce::String& userId, Callback<Done> callback);

    // Notifications and telemetry.
    void getNotificationState (Callback<bool> callback);
    /** Notifications that do not read are skipped. */
    void listNotifications (Callback<std::vector<ServerNotification>> callback);
    void markNotificationsRead (Callback<Done> callback);
    void reportLatency (const juce::String& roomId, int estimatedMs, int myRttMs, int hostRttMs, int actualP2pRttMs,
                        Callback<Done> callback);
    void postEvents (const juce::Array<juce::var>& events, Callback<Done> callback);

    //==============================================================================
    // Quit path: synchronous on the calling thread, with the current access token, no refresh.
    // Each returns whether the status was 2xx.
    bool leaveRoomBlocking (const juce::String& roomId, int timeoutMs);
    bool postEventsBlocking (const juce::Array<juce::var>& events, int timeoutMs);

private:
    struct Request
    {
        juce::String method, path;
        juce::var body;
    };

    void onAnswer (const Request& request, bool auth, bool retryOn401, const AnswerHandler& onAnswer,
                   const juce::String& sentToken, const HttpResponse& response);
    void refreshTokens (int attempt);
    void sendRefresh();
    void onRefreshAnswer (const HttpResponse& response);
    /** Ends the running refresh's hold and hands back its waiters. */
    std::vector<RefreshWaiter> abandonRefresh();
    void answerWaiters (std::vector<RefreshWaiter> waiters, const Result<Tokens>& outcome);
    void sendAuth (const juce::String& path, const juce::var& body, Callback<AuthResult> callback);
    void readAuthAnswer (const HttpResponse& response, const Callback<AuthResult>& callback);
    void sendAfterRefresh (const Request& request, AnswerHandler onAnswer, bool refreshed);
    bool sendBlocking (const juce::String& path, const juce::var& body, int timeoutMs, int& status);
    void clearTokens();

    RestTransport& transport;
    const int build;
    juce::String accessToken, refreshToken;
    bool refreshInFlight = false;
    int refreshRun = 0; // a sign-out or sign-in starts the next: an older refresh's answer is dropped
    RefreshCoordinator* refreshCoordinator = nullptr;
    bool holdsRefreshLock = false;
    bool requestJoinedRefresh = false;
    std::vector<RefreshWaiter> refreshWaiters;
    Liveness alive;
};

} // namespace ravu::core
