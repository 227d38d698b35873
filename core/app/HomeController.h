#pragma once

#include "core/app/AppStore.h"
#include "core/service/ApiClient.h"
#include "core/base/Liveness.h"

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace ravu::core
{

/** The core behind the home screen: keeps the store's public rooms, friends, friend requests,
    notifications and invitation states current, and carries out the room road (join by id,
    code, friend, profile room or invitation; pending join requests; create; leave, also
    blocking at quit) and the social operations (friend requests, invitations with a 3 s
    window to take them back, notifications, sanction notices, the review prompt).
    Answers that arrive after the controller is gone change nothing and drop their callbacks
    (sendFriendRequest's callback excepted). Message thread only. */
class HomeController : public AppStore::Listener
{
public:
    template <typename T>
    using Callback = std::function<void (Result<T>)>;

    enum class EntryMode
    {
        none = 0,
        direct = 1,
        request = 2,
        pending = 3
    };

    enum class JoinFailureKind
    {
        roomFull = 0,
        roomGone = 1,
        peerUnreachable = 2,
        serverOrNetwork = 3,
        outdated = 4,
        hostAbsent = 5,
        kicked = 6,
        alreadyInRoom = 7,
        other = 8
    };

    enum class QuitLeave
    {
        noRoom = 0,
        skipped = 1,
        left = 2,
        failed = 3
    };

    struct InviteState
    {
        enum State
        {
            none = 0,
            pending = 1,
            sent = 2
        };

        State state = none;
        int64_t until = 0;
    };

    struct ReviewCandidate
    {
        juce::String roomId;
        juce::String roomTitle;
        int64_t leftAtMs = 0;
    };

    static constexpr int inviteCancelWindowMs = 3000;
    static constexpr int64_t reviewLifetimeMs = 86400000;
    static constexpr int sanctionIdsPerRequest = 100;

    HomeController (ApiClient& api, Realtime& realtime, AppStore& store, Scheduler& scheduler);
    ~HomeController() override;

    /** Hooks of the main window for failures that have no caller. */
    std::function<void (ErrorCode)> onFriendRequestFailed;
    std::function<void (ErrorCode)> onInviteFailed;

    // The room road
    void setActive (bool on);
    bool isActive() const { return active; }
    void refreshRooms();
    void joinRoom (const juce::String& roomId, Callback<JoinResult> callback);
    void joinByCode (const juce::String& code, Callback<JoinResult> callback);
    void joinFriendRoom (const Friend& friendEntry, Callback<JoinResult> callback);
    void joinRoomOf (const RoomRef& room, Callback<JoinResult> callback);
    void acceptInvite (const juce::String& inviteId, Callback<JoinResult> callback);
    void createRoom (const RoomCreate& room, Callback<RoomDetail> callback);
    /** Leaves at once in the store; the answer is not reported. */
    void leaveRoom();
    /** Leaves on the service first; the room stays in the store until it answers. */
    void leaveRoomThen (Callback<Done> callback);
    QuitLeave leaveOnQuit (int timeoutMs);

    EntryMode entryModeOf (const RoomRef& room) const;
    EntryMode entryModeOfFriend (const Friend& friendEntry) const;
    bool hasPendingJoinRequest (const Room& room) const;
    bool isJoinPending (const juce::String& roomId) const;
    static JoinFailureKind joinFailureKind (const ApiError& error);

    // Friends, invitations and notifications
    void refreshFriends();
    void refreshFriendRequests();
    void sendFriendRequest (const juce::String& username, Callback<juce::String> callback);
    void acceptFriendRequest (const juce::String& requestId, Callback<Done> callback);
    void declineFriendRequest (const juce::String& requestId, Callback<Done> callback);
    InviteState inviteStateOf (const juce::String& userId) const;
    void inviteUser (const juce::String& userId, Callback<InviteSent> callback);
    void cancelInvite (const juce::String& userId);
    void dismissInvite (const juce::String& inviteId);
    void loadNotifications();
    void refreshNotificationState();
    void markNotificationsRead();

    // AppStore::Listener
    void storeChanged (AppStore::Change) override;
    void storeResynced() override;
    void noticeReceived (const AppStore::Notice&) override;

private:
    struct InviteEntry
    {
        InviteState::State state = InviteState::none;
        int64_t until = 0;
        juce::String inviteId;
    };

    bool pendingTest (const juce::String& roomId, const Room* listed) const;
    void applyJoinResult (const juce::String& roomId, int signIn, Result<JoinResult> result, const Callback<JoinResult>& callback);
    void leaveSupersededRoom (const RoomDetail& joined);
    /** The leave of a room the store no longer holds as current. */
    void sendLeave (const juce::String& roomId);
    void beginLeave (const Room& room);
    void endLeave();
    void respondFriendRequest (const juce::String& requestId, bool accept, Callback<Done> callback);
    void loadReviewPrompt();
    bool signedInAndNotSuspended() const;

    ApiClient& api;
    Realtime& realtime;
    AppStore& store;
    Scheduler& scheduler;

    bool active = false;
    bool friendRequestsLoaded = false;
    int signIn = 0;             // a sign-out outdates the room answers asked for before it
    int roomsGeneration = 0;
    int leavesInFlight = 0;
    int friendsGeneration = 0;
    int unreadGeneration = 0;   // a mark-read outdates unread answers asked for before it
    std::map<juce::String, InviteEntry> inviteStates;
    std::set<juce::String> cancelWhenAnswered;
    juce::String inviteRoomId;
    std::map<juce::String, int64_t> pendingJoins;
    Liveness alive;
    juce::String lastRoomId, lastRoomTitle;
    std::optional<ReviewCandidate> reviewCandidate;
    int reviewGeneration = 0;
    int reviewExpiryTimer = 0;

    JUCE_DECLARE_NON_COPYABLE (HomeController)
};

} // namespace ravu::core
