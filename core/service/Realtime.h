#pragma once

#include "core/service/RealtimeTransport.h"
#include "core/service/Scheduler.h"
#include "core/model/ChatMessage.h"
#include "core/model/Config.h"
#include "core/model/Friend.h"
#include "core/model/HomeSnapshot.h"
#include "core/model/Invite.h"
#include "core/model/JoinRequest.h"
#include "core/model/Me.h"
#include "core/model/RoomDetail.h"
#include "core/model/SanctionItem.h"
#include "core/model/ServerNotification.h"
#include "core/base/Liveness.h"

#include <functional>
#include <memory>
#include <optional>

#include <juce_events/juce_events.h>

namespace ravu::core
{

/** The realtime channel to the service: authenticates the socket with the access token, keeps
    it alive with pings, follows the events' sequence numbers (asking for a fresh snapshot on a
    gap), reconnects with a growing back-off and tells its listeners about the state, the home
    snapshot, each event, the service's errors and a revoked session.
    Runs entirely on the message thread; its timers are scheduler tasks. */
class Realtime : public RealtimeTransport::Sink
{
public:
    enum State
    {
        Off = 0,
        Connecting = 1,
        Connected = 2,
        Reconnecting = 3,
        Replaced = 4
    };

    /** The service's event types, in the order of its event table; `unknown` for any other name. */
    enum class EventType
    {
        roomsAdded, roomsUpdated, roomsRemoved, roomUpdated, roomKicked, roomClosed,
        joinRequestReceived, joinRequestRemoved, joinRequestAccepted,
        friendUpdated, friendAdded, friendRemoved, friendRequestReceived,
        inviteReceived, inviteExpired, configUpdated, chatMessage, sanctionNotice,
        suspensionUpdated, roomLeft, notificationReceived,
        unknown
    };

    /** The close codes of the service's own. */
    enum CloseCode
    {
        closedElsewhereConnected = 4000, // the same account connected elsewhere: no reconnection
        closedSessionRevoked = 4001,     // the session was revoked: sign out
        closedTooSlow = 4002             // the connection fell behind: reconnect
    };

    /** One event, filled by the event parser; members the type does not fill stay empty. */
    struct Event
    {
        EventType type = EventType::unknown;
        juce::String typeName;
        int seq = 0;
        std::optional<Room> room;
        std::optional<RoomDetail> roomDetail;
        juce::String roomId;
        juce::String reason;
        std::optional<JoinRequest> joinRequest;
        juce::String requestId;
        std::optional<Friend> friendEntry;
        juce::String userId;
        std::optional<FriendRequest> friendRequest;
        std::optional<Invite> invite;
        juce::String inviteId;
        std::optional<Config> config;
        std::optional<ChatMessage> chatMessage;
        std::optional<SanctionItem> sanction;
        std::optional<Suspension> suspension;
        std::optional<ServerNotification> notification;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void realtimeStateChanged (State) {}
        virtual void helloReceived (const HomeSnapshot&) {}
        virtual void eventReceived (const Event&) {}
        virtual void serverErrorReceived (const juce::String& code) { juce::ignoreUnused (code); }
        virtual void sessionRevokedByServer() {}
    };

    Realtime (RealtimeTransport& transport, Scheduler& scheduler, int build);
    ~Realtime() override;

    /** Starts (or restarts) connecting; tokenSource gives the access token at every opening. */
    void connect (std::function<juce::String()> tokenSource);
    void disconnect();
    /** Tries the channel again after the back-off, as after a lost connection: for a rejection
        whose cause may pass, a login the service could not renew just then. */
    void reconnectLater (const juce::String& reason);
    void setPublicRoomsSubscribed (bool wanted);
    /** A link check on request: at most one ping per 10 s, none while a pong is awaited. */
    void pingNow();

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    State getState() const { return state; }

    /** The event message {"type", "seq", "data"}. */
    static juce::var makeEvent (const juce::String& name, int seq, const juce::var& data);
    /** Reads an event message; false when its data does not fit its type (or the type is unknown). */
    static bool parseEvent (const juce::var& message, Event& out);
    static juce::String stateText (State);

    juce::String mode; // "app" or "plugin", set by the core
    juce::String os;   // "windows", set by the core

    // RealtimeTransport::Sink
    void opened() override;
    void messageReceived (const juce::var& message) override;
    void closed (int code) override;

private:
    void setState (State next);
    void send (const juce::var& message) { transport.sendMessage (message); }
    void sendSubscription (bool subscribe);
    void scheduleKeepalive();
    void keepaliveTurn();
    void sendPing();
    void reconnectFor (const juce::String& reason);
    void cancelTask (int& id);
    /** Schedules a task that does nothing once the channel is gone. */
    int scheduleTask (int delayMs, std::function<void()> task);

    RealtimeTransport& transport;
    Scheduler& scheduler;
    const int build;
    juce::ListenerList<Listener> listeners;
    std::function<juce::String()> tokenSource;
    State state = Off;
    bool wantConnected = false;
    bool open = false;
    bool publicRoomsSubscribed = false;
    int lastSeq = 0;
    int backoffMs = 1000;
    int keepaliveTask = 0;
    int reconnectTask = 0;
    int pongTimeoutTask = 0;
    // On the steady clock: a time sync that sets the wall clock must not hide a dead connection.
    int64_t lastReceivedMs = 0;
    int64_t lastPingNowMs = -10000;
    Liveness alive;
};

} // namespace ravu::core
