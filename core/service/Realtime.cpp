/*
 * Keeps one realtime connection to the service going and turns its JSON messages into typed events
 * for the listeners. connect() starts the transport, opened() sends the "auth" message, and a
 * readable "hello" moves the state to Connected; until then events are dropped. Events carry
 * sequence numbers, and a gap is answered with a resync request. Pings and their timeouts detect a
 * silent link, and closed() chooses between stopping and retrying with growing delays.
 * wantConnected carries that choice from call to call, and a task id of 0 means that nothing is
 * scheduled.
 */
#include "core/service/Realtime.h"

#include "core/base/AppLog.h"
#include "core/base/FieldReader.h"
#include "core/base/Json.h"
#include "core/base/Text.h"

namespace ravu::core
{
namespace
{
// The pong timeout is shorter than the keepalive interval, so a ping is judged before the next
// turn sends another: a ping at 20 s is judged at 26 s, and the next turn comes at 40 s.
constexpr int keepaliveMs = 20000;
constexpr int silenceLimitMs = 45000;
constexpr int pongTimeoutMs = 6000;
constexpr int pingNowSpacingMs = 10000;
constexpr int maxBackoffMs = 30000;

void log (const juce::String& text) { AppLog::write ("realtime", text); }


// Gives 0 for a value that numberToInt refuses. For a sequence number this normally shows as a
// gap: after event 5, an unreadable number counts as 0 instead of 6 and leads to a resync.
int intOf (const juce::var& value)
{
    int out = 0;
    return numberToInt (value, out) ? out : 0;
}

juce::String textOf (const juce::var& value) { return value.isString() ? value.toString() : juce::String(); }

// Fills out only after the whole record was read, so a failed read leaves the optional as it was.
template <typename Record>
bool readWhole (const juce::var& data, std::optional<Record>& out)
{
    Record record {};
    if (! fromJson (data, record))
        return false;

    out = std::move (record);
    return true;
}

/** Reads the id text under key, then (only when that read) "reason" too when asked. */
bool readIdAndReason (const juce::var& data, const char* key, juce::String& id, juce::String* reason)
{
    FieldReader reader (data);
    readText (reader, key, id);
    if (reader.ok && reason != nullptr)
        readText (reader, "reason", *reason);

    return reader.ok;
}

bool readSuspensionEvent (const juce::var& data, std::optional<Suspension>& out)
{
    if (data.getDynamicObject() == nullptr) // an array counts as an object to the framework
        return false;

    // A missing or null "suspension" is a valid event: it returns true with out left empty, which
    // listeners can tell from a suspension that is present.
    const auto& value = data.getProperty ("suspension", {});
    if (value.isVoid())
        return true;

    return readWhole (value, out);
}

using Event = Realtime::Event;
using EventType = Realtime::EventType;

/** One event type: its name on the wire and how its data is read. */
struct EventEntry
{
    EventType type;
    const char* name;
    bool (*read) (const juce::var& data, Event& e);
};

// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr. Each one fills only the Event members that belong to its type; the others keep their
// defaults.
constexpr EventEntry eventTable[] {
    { EventType::roomsAdded, "rooms.added", [] (const juce::var& d, Event& e) { return readWhole (d, e.room); } },
    { EventType::roomsUpdated, "rooms.updated", [] (const juce::var& d, Event& e) { return readWhole (d, e.room); } },
    { EventType::roomsRemoved, "rooms.removed", [] (const juce::var& d, Event& e) { return readIdAndReason (d, "room_id", e.roomId, nullptr); } },
    { EventType::roomUpdated, "room.updated", [] (const juce::var& d, Event& e) { return readWhole (d, e.roomDetail); } },
    { EventType::roomKicked, "room.kicked", [] (const juce::var& d, Event& e) { return readIdAndReason (d, "room_id", e.roomId, nullptr); } },
    { EventType::roomClosed, "room.closed", [] (const juce::var& d, Event& e) { return readIdAndReason (d, "room_id", e.roomId, &e.reason); } },
    { EventType::joinRequestReceived, "join_request.received", [] (const juce::var& d, Event& e) { return readWhole (d, e.joinRequest); } },
    { EventType::joinRequestRemoved, "join_request.removed", [] (const juce::var& d, Event& e) { return readIdAndReason (d, "request_id", e.requestId, nullptr); } },
    { EventType::joinRequestAccepted, "join_request.accepted", [] (const juce::var& d, Event& e) { return readWhole (d.getProperty ("room", {}), e.roomDetail); } },
    { EventType::friendUpdated, "friend.updated", [] (const juce::var& d, Event& e) { return readWhole (d, e.friendEntry); } },
    { EventType::friendAdded, "friend.added", [] (const juce::var& d, Event& e) { return readWhole (d, e.friendEntry); } },
    { EventType::friendRemoved, "friend.removed", [] (const juce::var& d, Event& e) { return readIdAndReason (d, "user_id", e.userId, nullptr); } },
    { EventType::friendRequestReceived, "friend_request.received", [] (const juce::var& d, Event& e) { return readWhole (d, e.friendRequest); } },
    { EventType::inviteReceived, "invite.received", [] (const juce::var& d, Event& e) { return readWhole (d, e.invite); } },
    { EventType::inviteExpired, "invite.expired", [] (const juce::var& d, Event& e) { return readIdAndReason (d, "invite_id", e.inviteId, nullptr); } },
    { EventType::configUpdated, "config.updated", [] (const juce::var& d, Event& e) { return readWhole (d, e.config); } },
    { EventType::chatMessage, "chat.message", [] (const juce::var& d, Event& e) { return readWhole (d, e.chatMessage); } },
    { EventType::sanctionNotice, "sanction.notice", [] (const juce::var& d, Event& e) { return readWhole (d, e.sanction); } },
    { EventType::suspensionUpdated, "suspension.updated", [] (const juce::var& d, Event& e) { return readSuspensionEvent (d, e.suspension); } },
    { EventType::roomLeft, "room.left", [] (const juce::var& d, Event& e) { return readIdAndReason (d, "room_id", e.roomId, &e.reason); } },
    { EventType::notificationReceived, "notification.received", [] (const juce::var& d, Event& e) { return readWhole (d, e.notification); } },
};
// Compares the number of entries with the value of unknown, so unknown must stay behind the real
// types in the enum. A new type without an entry stops the build.
static_assert (std::size (eventTable) == static_cast<size_t> (EventType::unknown), "every event type has its entry");

const EventEntry* findEvent (const juce::String& name)
{
    for (const auto& entry : eventTable)
        if (name == entry.name)
            return &entry;
    return nullptr;
}
} // namespace

Realtime::Realtime (RealtimeTransport& t, Scheduler& s, int buildNumber)
    : transport (t), scheduler (s), build (buildNumber)
{
}

Realtime::~Realtime()
{
    // Ended first, so that a task that still gets to run finds its token dead and does not touch
    // this object.
    alive.end();
    scheduler.cancel (keepaliveTask);
    scheduler.cancel (reconnectTask);
    scheduler.cancel (pongTimeoutTask);
    // Also while an attempt is still opening: its events must not reach a deleted sink.
    transport.disconnect();
}

juce::String Realtime::stateText (State s)
{
    switch (s)
    {
        case Off: return text::utf8 ("꺼짐");
        case Connecting: return text::utf8 ("연결 중");
        case Connected: return text::utf8 ("연결됨");
        case Reconnecting: return text::utf8 ("끊김, 다시 연결 중");
        case Replaced: return text::utf8 ("다른 곳에서 접속해 끊김");
    }
    return {};
}

juce::var Realtime::makeEvent (const juce::String& name, int seq, const juce::var& data)
{
    return jsonObject ({ { "type", name }, { "seq", seq }, { "data", data } });
}

void Realtime::connect (std::function<juce::String()> source)
{
    tokenSource = std::move (source);
    wantConnected = true;
    // A fresh connect starts again at the shortest delay, whatever earlier failures had raised it
    // to.
    backoffMs = 1000;
    cancelTask (reconnectTask);
    setState (Connecting);
    lastSeq = 0;
    transport.connect (this);
}

void Realtime::disconnect()
{
    // Cleared before the transport is told, so that a close reported from now on ends in Off
    // instead of scheduling a retry.
    wantConnected = false;
    cancelTask (keepaliveTask);
    cancelTask (reconnectTask);
    cancelTask (pongTimeoutTask);
    // Also while an attempt is still opening, so no "auth" follows a sign-out.
    open = false;
    transport.disconnect();
    setState (Off);
}

void Realtime::reconnectLater (const juce::String& reason)
{
    // Needed because closed() retries only while a connection is wanted, and a server error or a
    // final close code has cleared that. The attempt comes after the current backoff delay, not at
    // once.
    wantConnected = true;
    reconnectFor (reason);
}

void Realtime::setPublicRoomsSubscribed (bool wanted)
{
    if (wanted == publicRoomsSubscribed)
        return;

    // Stored even while not connected: the next "hello" sends the subscription, and so does every
    // "hello" after a reconnect.
    publicRoomsSubscribed = wanted;
    if (state == Connected)
        sendSubscription (wanted);
}

void Realtime::pingNow()
{
    // A pending pong timeout means a ping is already being judged, so another one would add
    // nothing.
    if (! open || state != Connected || pongTimeoutTask != 0)
        return;

    const auto now = scheduler.steadyNow();
    if (now - lastPingNowMs < pingNowSpacingMs)
        return;

    lastPingNowMs = now;
    log (text::utf8 ("연결 확인 (ping)"));
    sendPing();
}

void Realtime::opened()
{
    open = true;
    // Silence is measured from the opening; otherwise the time spent disconnected would count
    // towards the limit.
    lastReceivedMs = scheduler.steadyNow();

    // Asked for at each opening, so a reconnect sends the token that is current then and not the
    // one from the first attempt.
    const auto token = tokenSource ? tokenSource() : juce::String();
    auto auth = jsonObject ({ { "type", "auth" }, { "access_token", token }, { "build", build } });
    if (auto* object = auth.getDynamicObject())
    {
        if (mode.isNotEmpty())
            object->setProperty ("mode", mode);
        if (os.isNotEmpty())
            object->setProperty ("os", os);
    }
    send (auth);
    scheduleKeepalive();
}

void Realtime::messageReceived (const juce::var& message)
{
    // Set before the message is looked at, so that anything received, even an unknown type, proves
    // the link is alive. A "pong" has no other effect.
    lastReceivedMs = scheduler.steadyNow();
    const auto type = textOf (message.getProperty ("type", {}));

    if (type == "pong")
        return;

    if (type == "error")
    {
        const auto code = textOf (message.getProperty ("code", {}));
        log (text::utf8 ("서버가 오류를 보냄: ") + code);
        // The link is not closed here; when it does close, closed() finds this false and goes to
        // Off without a retry.
        wantConnected = false;
        listeners.call ([&] (Listener& l) { l.serverErrorReceived (code); });
        return;
    }

    const int seq = intOf (message.getProperty ("seq", {}));

    if (type == "hello")
    {
        // An unreadable snapshot changes nothing: without an earlier "hello" the state stays short
        // of Connected and the events that follow are ignored.
        HomeSnapshot snapshot {};
        if (! fromJson (message.getProperty ("data", {}), snapshot))
            return;

        lastSeq = seq;
        // Only a readable "hello" resets the delay, so a link that opens and then closes before it
        // keeps backing off.
        backoffMs = 1000;
        setState (Connected);
        if (publicRoomsSubscribed)
            sendSubscription (true);
        listeners.call ([&] (Listener& l) { l.helloReceived (snapshot); });
        return;
    }

    if (state != Connected)
        return;

    // In 64 bits: a hello may carry the largest int, after which every event asks for a resync.
    const int64_t expected = static_cast<int64_t> (lastSeq) + 1;
    // Taken over even when there is a gap, so one gap asks for one resync. After 7, event 10 is
    // dropped and a resync is sent, but 11 is then accepted as the next in order.
    lastSeq = seq;
    if (seq != expected)
    {
        send (jsonObject ({ { "type", "resync" } }));
        return;
    }

    // The number was counted above, so an event of an unknown type or with unreadable data is
    // skipped without causing a gap later.
    Event event;
    if (parseEvent (message, event))
        listeners.call ([&] (Listener& l) { l.eventReceived (event); });
}

bool Realtime::parseEvent (const juce::var& message, Event& e)
{
    e = Event {};
    e.typeName = textOf (message.getProperty ("type", {}));
    e.seq = intOf (message.getProperty ("seq", {}));
    const auto* entry = findEvent (e.typeName);
    if (entry == nullptr)
        return false;

    e.type = entry->type;
    return entry->read (message.getProperty ("data", {}), e);
}

void Realtime::closed (int code)
{
    open = false;
    cancelTask (keepaliveTask);
    cancelTask (pongTimeoutTask);

    // This code and the revoked session end the connection for good: any waiting retry is
    // cancelled, and only connect() or reconnectLater() starts again.
    if (code == closedElsewhereConnected)
    {
        log (text::utf8 ("다른 곳에서 같은 계정으로 접속해서 연결이 닫힘 (4000) → 다시 접속하지 않음"));
        wantConnected = false;
        cancelTask (reconnectTask);
        setState (Replaced);
        return;
    }

    if (code == closedSessionRevoked)
    {
        log (text::utf8 ("서버가 세션을 폐기함 (4001) → 로그아웃"));
        wantConnected = false;
        cancelTask (reconnectTask);
        setState (Off);
        listeners.call ([] (Listener& l) { l.sessionRevokedByServer(); });
        return;
    }

    if (code == closedTooSlow)
        log (text::utf8 ("서버가 느린 연결로 보고 닫음 (4002) → 다시 연결"));

    if (! wantConnected)
    {
        if (state != Off)
            setState (Off);
        return;
    }

    // A first attempt that fails stays Connecting, since there was no working connection to lose;
    // from any other state it becomes Reconnecting.
    setState (state == Connecting ? Connecting : Reconnecting);
    log (text::utf8 ("연결이 닫힘 (코드 ") + juce::String (code) + text::utf8 (") → ") + juce::String (backoffMs / 1000.0)
         + text::utf8 ("초 뒤 다시 연결"));
    cancelTask (reconnectTask);
    // The delay is read before it is doubled, so the waits run 1, 2, 4, 8 and 16 s, then stay at
    // 30 s.
    const int delay = backoffMs;
    backoffMs = std::min (backoffMs * 2, maxBackoffMs);
    reconnectTask = scheduleTask (delay, [this]
    {
        if (! wantConnected)
            return;

        reconnectTask = 0;
        // The new connection numbers its events from its own "hello", so the old count must not
        // carry over.
        lastSeq = 0;
        transport.connect (this);
    });
}

void Realtime::setState (State next)
{
    if (next == state)
        return;

    log (text::utf8 ("실시간 연결: ") + stateText (state) + text::utf8 (" → ") + stateText (next));
    // Assigned before the listeners are called, so one that reads the state in its callback sees
    // the new value.
    state = next;
    listeners.call ([next] (Listener& l) { l.realtimeStateChanged (next); });
}

void Realtime::sendSubscription (bool subscribe)
{
    send (jsonObject ({ { "type", subscribe ? "subscribe" : "unsubscribe" }, { "topic", "public_rooms" } }));
}

void Realtime::scheduleKeepalive()
{
    cancelTask (keepaliveTask);
    keepaliveTask = scheduleTask (keepaliveMs, [this] { keepaliveTurn(); });
}

void Realtime::keepaliveTurn()
{
    keepaliveTask = 0;
    if (! open)
        return;

    // Checked only once per turn and must exceed the limit: with nothing received since the
    // opening, the turns at 20 s and 40 s pass and the one at 60 s reconnects.
    if (scheduler.steadyNow() - lastReceivedMs > silenceLimitMs)
    {
        reconnectFor (text::utf8 ("서버에서 ") + juce::String (silenceLimitMs / 1000) + text::utf8 ("초 넘게 아무것도 오지 않음"));
        return;
    }

    sendPing();
    scheduleKeepalive();
}

void Realtime::sendPing()
{
    send (jsonObject ({ { "type", "ping" } }));
    // A timeout that is already running keeps its earlier send time; restarting it with each ping
    // could put off the verdict.
    if (pongTimeoutTask != 0)
        return;

    pongTimeoutTask = scheduleTask (pongTimeoutMs, [this, sentAt = scheduler.steadyNow()]
    {
        pongTimeoutTask = 0;
        // Any message since the ping counts as an answer, not just a "pong": with a ping at 20000
        // ms, something received at 20500 keeps the link when this runs at 26000.
        if (open && lastReceivedMs < sentAt)
            reconnectFor (text::utf8 ("ping 을 보내고 ") + juce::String (pongTimeoutMs / 1000) + text::utf8 ("초 동안 답이 없음"));
    });
}

void Realtime::reconnectFor (const juce::String& reason)
{
    log (reason + text::utf8 (" → 다시 연결"));
    transport.disconnect();
    // Runs the common close handling directly, without waiting for the transport to report the
    // close; 0 takes the ordinary retry path.
    closed (0);
}

void Realtime::cancelTask (int& id)
{
    scheduler.cancel (id);
    // Zeroed so that checks such as the one on pongTimeoutTask see that nothing is pending.
    id = 0;
}

int Realtime::scheduleTask (int delayMs, std::function<void()> task)
{
    // The token is held by the task itself, so it can be asked even after this object is gone; the
    // task then does nothing.
    return scheduler.schedule (delayMs, [token = alive.token(), task = std::move (task)]
    {
        if (token.alive())
            task();
    });
}

} // namespace ravu::core
