#pragma once

#include "core/app/net/Quality.h"
#include "core/base/ThreadCheck.h"
#include "core/service/Realtime.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ravu::core
{

/** The one in-memory model of the signed-in user's world, kept current by the controllers and
    by the realtime channel (the store is a Realtime::Listener). Every mutation changes the state
    first and then tells each listener which parts changed, one Change id per part in a fixed
    order; setters of single values skip an unchanged value, list setters always notify.
    One-off events go out as Notices. Listeners are called the last registered first; one
    removed during a call is skipped, one added during a call hears the next notification.
    No I/O. Message thread only. */
class AppStore : public Realtime::Listener
{
public:
    enum Change
    {
        me = 0,
        config = 1,
        publicRooms = 2,
        friends = 3,
        friendRequests = 4,
        unreadNotifications = 5,
        invites = 6,
        currentRoom = 7,
        joinRequests = 8,
        realtimeState = 9,
        myRtt = 10,
        vstMode = 11,
        sanctionNotices = 12,
        micPermission = 13,
        notifications = 14,
        pendingReviews = 15,
        netQuality = 16
    };

    enum NoticeKind
    {
        kicked = 0,
        roomClosed = 1,
        joinAccepted = 2,
        inviteReceived = 3,
        roomChangedWhileAway = 4,
        roomLostWhileAway = 5,
        roomLeft = 6
    };

    struct Notice
    {
        NoticeKind kind = kicked;
        juce::String roomId;
        juce::String roomTitle;
        std::optional<Invite> invite; // only with inviteReceived
    };

    /** The prompt to review the members of the last jam. */
    struct PendingReviews
    {
        juce::String roomId;
        juce::String roomTitle;
        juce::StringArray userIds;
        int64_t leftAtMs = 0;

        bool operator== (const PendingReviews&) const = default;
    };

    struct State
    {
        std::optional<Me> me;
        int minBuild = 0;
        int latestBuild = 0;
        double latencyCoefficient = 0.7;
        juce::String discordUrl;
        int termsVersion = 1;
        bool hasConfig = false;
        std::vector<Room> publicRooms;
        bool publicRoomsLoaded = false;
        std::vector<Friend> friends;
        std::vector<FriendRequest> friendRequests;
        bool hasUnreadNotifications = false;
        std::vector<Invite> invites;
        std::vector<SanctionItem> sanctionNotices;
        juce::StringArray seenSanctionIds;
        std::vector<ServerNotification> notifications;
        std::optional<PendingReviews> pendingReviews;
        std::optional<RoomDetail> currentRoom;
        std::vector<JoinRequest> joinRequests;
        int realtimeState = Realtime::Off;
        std::optional<int> myRttMs;
        bool vstMode = false;
        juce::String vstHost;
        int micPermission = 0;
        net::Quality netQuality;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void storeChanged (Change) {}
        virtual void noticeReceived (const Notice&) {}
        /** A realtime chat message of the current room (not stored). */
        virtual void chatMessageReceived (const ChatMessage&) {}
        /** The store was refilled from a hello. */
        virtual void storeResynced() {}
    };

    AppStore() = default;
    ~AppStore() override = default;

    void addListener (Listener* l) { RAVU_ASSERT_MESSAGE_THREAD; listeners.add (l); }
    void removeListener (Listener* l) { RAVU_ASSERT_MESSAGE_THREAD; listeners.remove (l); }

    const State& state() const { RAVU_ASSERT_MESSAGE_THREAD; return current; }

    // Queries
    const Room* findPublicRoom (const juce::String& roomId) const;
    const Friend* findFriend (const juce::String& userId) const;
    int unseenSanctionCount() const;
    /** A signed-in user with a permanent suspension, one without end, or one ending after nowMs. */
    bool isSuspendedAt (int64_t nowMs) const;
    /** How many room updates of the current room the channel has brought: one come while an
        answer about the room travelled is newer than that answer. */
    int currentRoomUpdates() const { RAVU_ASSERT_MESSAGE_THREAD; return roomUpdatesTaken; }

    // Mutations
    void setMe (const Me&);
    void setConfig (const Config&);
    void setPublicRooms (std::vector<Room>);
    void upsertPublicRoom (const Room&);
    void removePublicRoom (const juce::String& roomId);
    void setMyJoinRequest (const juce::String& roomId, const juce::String& until);
    void setFriends (std::vector<Friend>);
    void upsertFriend (const Friend&);
    void setFriendRequests (std::vector<FriendRequest>);
    void removeFriendRequest (const juce::String& requestId);
    /** Puts a request back at position (the end when past it); a present id does nothing. */
    void addFriendRequest (const FriendRequest&, size_t position);
    void setUnreadNotifications (bool);
    void setNotifications (std::vector<ServerNotification>);
    void setPendingReviews (std::optional<PendingReviews>);
    void removePendingReview (const juce::String& userId);
    void removeInvite (const juce::String& inviteId);
    /** A join of the room is on its way: a room update of it that names the user, come before
        the join's answer, is what setCurrentRoom then takes, as it is newer than the answer; a
        close, kick or removal come before it make setCurrentRoom drop the room with its notice.
        An empty id is a join whose room only its answer names (by code): until joinAnswered,
        every room is watched so. */
    void enteringRoom (const juce::String& roomId);
    /** The answer of a join by code is in: the rooms watched for it are forgotten. */
    void joinAnswered();
    void setCurrentRoom (std::optional<RoomDetail>);
    void leaveCurrentRoom();
    void setJoinRequests (std::vector<JoinRequest>);
    void removeJoinRequest (const juce::String& requestId);
    void markSanctionsSeen (const juce::StringArray& ids);
    void setMyPhotoVersion (std::optional<juce::String>);
    void setSuspension (std::optional<Suspension>);
    void setMyRtt (int ms);
    void setVstMode (bool active, const juce::String& host);
    void setMicPermission (int status);
    void setNetQuality (const net::Quality&);
    /** Back to the initial state, keeping VST mode and host, microphone permission and network
        quality; sends every id but vstMode, micPermission and netQuality. */
    void reset();

    void notifyChanged (Change);
    void notifyNotice (const Notice&);

    // Realtime::Listener
    void realtimeStateChanged (Realtime::State) override;
    void helloReceived (const HomeSnapshot&) override;
    void eventReceived (const Realtime::Event&) override;

    /** Called by a hello that still reports the room the previous run left at quit. */
    std::function<void (const juce::String& roomId)> onStaleRoom;
    /** The room the previous run left at quit without the service confirming it. */
    juce::String staleRoomId;

private:
    bool matchesCurrentRoom (const juce::String& roomId) const;
    void insertPublicRoom (const Room&);
    void dropCurrentRoomWithNotice (const juce::String& roomId, NoticeKind);
    void holdWhileEntering (const RoomDetail&);
    struct Entering;
    Entering* enteringOf (const juce::String& roomId);
    void mergeHelloSanctions (const std::vector<SanctionItem>& fromHello);
    void applyConfig (const Config&);
    void raiseUnreadFlag();

    State current;
    /** Rooms whose join is on its way, each with the newest room update that came before the
        answer, or how the user was put out of the room meanwhile. The service tells the members
        of a change as it happens, so a member who joins while the answer travels is only in the
        update, and a close or removal then comes before the answer. */
    struct Entering
    {
        std::optional<RoomDetail> newer;
        std::optional<NoticeKind> gone;
        bool byCode = false;
    };
    std::map<juce::String, Entering> roomsBeingEntered;
    int codeJoinsInFlight = 0;
    int roomUpdatesTaken = 0;
    juce::ListenerList<Listener> listeners;
    bool reconnected = false; // lost → connected since the last hello
    bool lostSinceConnected = false; // lost, and not connected or replaced since

    JUCE_DECLARE_NON_COPYABLE (AppStore)
};

} // namespace ravu::core
