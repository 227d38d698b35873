/*
 * Drives the Realtime channel over a fake transport and a hand-advanced scheduler, so back-off,
 * keepalive and close codes play out without a network or real waiting. A test acts as the
 * service: it calls opened, messageReceived and closed on the sink that the channel gave to
 * connect, then checks the sent messages, the recorded callbacks, the state and the captured log.
 * The channel has to connect first, because the sink is null until then and again after a
 * disconnect. The RealtimeEvents tests need no channel and call parseEvent directly on built
 * messages.
 */
#include "core/base/Json.h"
#include "core/service/Realtime.h"

#include "support/LogCapture.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ravu::core;
using ravu::test::ManualScheduler;

namespace
{
// Replaces the network. It keeps the sink passed to connect, through which a test speaks as the
// service, and counts calls so that a test can tell a new attempt from none.
struct FakeRealtimeTransport : RealtimeTransport
{
    void connect (Sink* s) override
    {
        sink = s;
        ++connects;
    }
    // Stored as JSON on a single line, so a test can compare a whole message as text, key order
    // included.
    void sendMessage (const juce::var& m) override { sent.add (juce::JSON::toString (m, true)); }
    void disconnect() override
    {
        // Cleared so that a test can see the channel let go. Calling through sink after this would
        // dereference null until the next connect.
        sink = nullptr;
        ++disconnects;
    }

    // Parses the stored messages again and lists their "type" in sending order; a message without
    // one gives an empty string.
    juce::StringArray types() const
    {
        juce::StringArray out;
        for (auto& s : sent)
            out.add (juce::JSON::parse (s).getProperty ("type", {}).toString());
        return out;
    }

    Sink* sink = nullptr;
    int connects = 0;
    int disconnects = 0;
    juce::StringArray sent;
};

// Notes callbacks in arrival order. Comparing the complete states vector therefore also proves
// that no state was reported twice.
struct Recorder : Realtime::Listener
{
    void realtimeStateChanged (Realtime::State s) override { states.push_back (s); }
    void helloReceived (const HomeSnapshot&) override { ++hellos; }
    void eventReceived (const Realtime::Event& e) override { events.push_back (e); }
    void serverErrorReceived (const juce::String& code) override { errors.add (code); }
    void sessionRevokedByServer() override { ++revoked; }

    std::vector<Realtime::State> states;
    int hellos = 0;
    std::vector<Realtime::Event> events;
    juce::StringArray errors;
    int revoked = 0;
};

// Reads the literal as UTF-8. Text that does not parse gives a void var, not an error.
juce::var json (const char* text) { return juce::JSON::parse (juce::String::fromUTF8 (text)); }

/** A channel over a fake transport with a recording listener; the run log is captured. */
struct RealtimeFixture : ::testing::Test
{
    RealtimeFixture() { channel.addListener (&recorder); }
    // Runs after each test of the fixture, while the members still exist, so the log can still be
    // read here.
    ~RealtimeFixture() override { EXPECT_FALSE (log.text().contains ("secret")) << "the token reached the log"; }

    // Brings the channel to Connected. The hello's seq becomes the base of the sequence: after 10,
    // the next event is expected to carry 11. It may be called again on the same channel, which
    // then counts as another connect.
    void connectAndHello (int seq = 10)
    {
        // The token contains "secret", the word that the fixture's destructor looks for in the
        // log.
        channel.connect ([] { return juce::String ("TOKEN-secret"); });
        transport.sink->opened();
        transport.sink->messageReceived (snapshotHello (seq));
    }

    // Static so that SetClockRig can use it without being a test fixture.
    static juce::var snapshotHello (int seq)
    {
        HomeSnapshot snapshot {};
        // The trip through text gives the message the shape of one parsed from the wire, with no
        // live objects shared with the sender.
        return juce::JSON::parse (juce::JSON::toString (Realtime::makeEvent ("hello", seq, toJson (snapshot))));
    }

    // Without data, the event carries a new empty object rather than a void value.
    juce::var event (const juce::String& name, int seq, const juce::var& data = juce::var (new juce::DynamicObject()))
    {
        return Realtime::makeEvent (name, seq, data);
    }

    /** How many "realtime" lines hold the text. */
    int logged (const char* text) const { return log.count ("realtime", text); }

    // The order of these members matters. The log captures before the channel exists, and the
    // scheduler and transport are built before the channel that is given them and destroyed after
    // it.
    ravu::test::LogCapture log;
    ManualScheduler scheduler;
    FakeRealtimeTransport transport;
    // The 42 comes back as "build" in the auth message.
    Realtime channel { transport, scheduler, 42 };
    Recorder recorder;
};
} // namespace

// After a hello at 10, event 11 is delivered. Event 13 leaves a gap, so it is withheld and a
// resync is sent, but the sequence moves on to 13, which is why 14 is delivered again.
TEST_F (RealtimeFixture, AuthenticatesAndFollowsTheSequence)
{
    // Set before connecting, so that the auth message sent on opening contains them.
    channel.mode = "app";
    channel.os = "windows";
    connectAndHello (10);

    EXPECT_EQ (transport.sent[0], R"({"type": "auth", "access_token": "TOKEN-secret", "build": 42, "mode": "app", "os": "windows"})");
    // Opening the socket reports no state of its own; Connected comes only with the hello.
    EXPECT_EQ (recorder.states, (std::vector<Realtime::State> { Realtime::Connecting, Realtime::Connected }));
    EXPECT_EQ (recorder.hellos, 1);
    EXPECT_EQ (logged ("실시간 연결: 꺼짐 → 연결 중"), 1);
    EXPECT_EQ (logged ("실시간 연결: 연결 중 → 연결됨"), 1);

    const auto roomLeft = json (R"({"room_id":"r1","reason":"kicked"})");
    transport.sink->messageReceived (event ("room.left", 11, roomLeft));
    transport.sink->messageReceived (event ("room.left", 13, roomLeft));
    transport.sink->messageReceived (event ("room.left", 14, roomLeft));

    // An ASSERT, because the lines below index into the vector.
    ASSERT_EQ (recorder.events.size(), 2u);
    EXPECT_EQ (recorder.events[0].seq, 11);
    EXPECT_EQ (recorder.events[0].roomId, "r1");
    EXPECT_EQ (recorder.events[0].reason, "kicked");
    EXPECT_EQ (recorder.events[1].seq, 14);
    EXPECT_TRUE (transport.types().contains ("resync"));
}

// An empty token function still authenticates, with an empty access_token, while an unset mode and
// os are left out of the message altogether.
TEST_F (RealtimeFixture, AuthWithoutModeOsOrTokenSource)
{
    channel.connect ({});
    transport.sink->opened();
    EXPECT_EQ (transport.sent[0], R"({"type": "auth", "access_token": "", "build": 42})");
}

// The wait doubles from 1 s with each close that no hello came before: 1, 2, 4, 8, 16, then 30
// instead of 32, and it stays at 30.
TEST_F (RealtimeFixture, BackoffDoublesUpToThirtySeconds)
{
    connectAndHello();
    struct Attempt { int delay; const char* line; };
    const Attempt attempts[] = {
        { 1000, "연결이 닫힘 (코드 1006) → 1초 뒤 다시 연결" },   { 2000, "연결이 닫힘 (코드 1006) → 2초 뒤 다시 연결" },
        { 4000, "연결이 닫힘 (코드 1006) → 4초 뒤 다시 연결" },   { 8000, "연결이 닫힘 (코드 1006) → 8초 뒤 다시 연결" },
        { 16000, "연결이 닫힘 (코드 1006) → 16초 뒤 다시 연결" }, { 30000, "연결이 닫힘 (코드 1006) → 30초 뒤 다시 연결" },
        { 30000, "연결이 닫힘 (코드 1006) → 30초 뒤 다시 연결" },
    };
    for (const auto& a : attempts)
    {
        // The 30 s line is expected twice in the table, so each round compares with the count
        // before it and not with 1.
        const int linesBefore = logged (a.line);
        transport.sink->closed (1006);
        EXPECT_EQ (channel.getState(), Realtime::Reconnecting);
        EXPECT_EQ (logged (a.line), linesBefore + 1) << a.line;
        const int before = transport.connects;
        // Stops one millisecond short of the delay and then adds the last one, which pins the
        // attempt to the exact moment.
        scheduler.advance (a.delay - 1);
        EXPECT_EQ (transport.connects, before) << a.delay;
        scheduler.advance (1);
        EXPECT_EQ (transport.connects, before + 1) << a.delay;
    }
    // Logged once for seven closes, since staying in Reconnecting is no change of state.
    EXPECT_EQ (logged ("실시간 연결: 연결됨 → 끊김, 다시 연결 중"), 1);

    // A channel that has had a hello goes on reporting Reconnecting while it tries again, not
    // Connecting.
    transport.sink->opened();
    transport.sink->messageReceived (snapshotHello (1));
    transport.sink->closed (1006);
    scheduler.advance (1000);
    EXPECT_EQ (channel.getState(), Realtime::Reconnecting);
}

// The close code decides what follows: 4000 ends in Replaced and 4001 in Off, with the listener
// told of the revocation, both without another attempt. 4002 goes through the usual back-off. A
// fresh connect leads out of both final states.
TEST_F (RealtimeFixture, ServiceCloseCodes)
{
    connectAndHello();
    transport.sink->closed (4000);
    EXPECT_EQ (channel.getState(), Realtime::Replaced);
    EXPECT_EQ (logged ("다른 곳에서 같은 계정으로 접속해서 연결이 닫힘 (4000) → 다시 접속하지 않음"), 1);
    EXPECT_EQ (logged ("실시간 연결: 연결됨 → 다른 곳에서 접속해 끊김"), 1);
    // 60 s is twice the longest back-off, so an attempt still pending would have run by now.
    scheduler.advance (60000);
    EXPECT_EQ (transport.connects, 1);

    connectAndHello();
    transport.sink->closed (4001);
    EXPECT_EQ (channel.getState(), Realtime::Off);
    EXPECT_EQ (recorder.revoked, 1);
    EXPECT_EQ (logged ("서버가 세션을 폐기함 (4001) → 로그아웃"), 1);
    scheduler.advance (60000);
    EXPECT_EQ (transport.connects, 2);

    connectAndHello();
    transport.sink->closed (4002);
    EXPECT_EQ (channel.getState(), Realtime::Reconnecting);
    EXPECT_EQ (logged ("서버가 느린 연결로 보고 닫음 (4002) → 다시 연결"), 1);
    EXPECT_EQ (logged ("연결이 닫힘 (코드 4002) → 1초 뒤 다시 연결"), 1);
    scheduler.advance (1000);
    // Three connects come from connectAndHello and the fourth is the retry after 4002.
    EXPECT_EQ (transport.connects, 4);
}

// An error message reaches the listener without changing the state. It does affect the close that
// follows, which then leads to Off instead of a retry.
TEST_F (RealtimeFixture, ErrorMessageStopsReconnecting)
{
    connectAndHello();
    transport.sink->messageReceived (json (R"({"type":"error","code":"unauthorized"})"));
    EXPECT_EQ (recorder.errors, juce::StringArray { "unauthorized" });
    EXPECT_EQ (logged ("서버가 오류를 보냄: unauthorized"), 1);
    EXPECT_EQ (channel.getState(), Realtime::Connected) << "closing is left to the service";
    transport.sink->closed (1000);
    EXPECT_EQ (channel.getState(), Realtime::Off);
    scheduler.advance (60000);
    EXPECT_EQ (transport.connects, 1);
}

// Until a first hello has been read, retries keep the state at Connecting; Reconnecting is for a
// connection that once stood.
TEST_F (RealtimeFixture, AChannelThatNeverGotAHelloRetriesAsConnecting)
{
    channel.connect ({});
    transport.sink->opened();
    // The data is an array where a snapshot object is expected, so this hello counts for nothing.
    transport.sink->messageReceived (json (R"({"type":"hello","seq":5,"data":[]})"));
    EXPECT_EQ (recorder.hellos, 0) << "a hello whose snapshot does not read is ignored";
    EXPECT_EQ (channel.getState(), Realtime::Connecting);

    // The first close schedules a retry in 1 s and the second replaces it with one in 2 s. After
    // 2000 ms there has been one new attempt, making two connects; had both retries stayed pending
    // there would be three.
    transport.sink->closed (1006);
    transport.sink->closed (1006);
    EXPECT_EQ (channel.getState(), Realtime::Connecting);
    EXPECT_EQ (logged ("연결이 닫힘 (코드 1006) → 2초 뒤 다시 연결"), 1);
    scheduler.advance (2000);
    EXPECT_EQ (transport.connects, 2) << "the second close replaced the pending attempt";

    channel.connect ({});
    transport.sink->closed (1006);
    // The count of 2 is made of the very first close and this one. Without the reset, this close
    // would have announced a longer wait.
    EXPECT_EQ (logged ("연결이 닫힘 (코드 1006) → 1초 뒤 다시 연결"), 2) << "connect resets the back-off";
    // Two connect calls and three closes gave a single state change.
    EXPECT_EQ (recorder.states, (std::vector<Realtime::State> { Realtime::Connecting }));
}

// The wish to subscribe is kept while there is no connection and is sent after the hello, behind
// auth.
TEST_F (RealtimeFixture, PublicRoomSubscription)
{
    channel.setPublicRoomsSubscribed (true);
    connectAndHello();
    EXPECT_EQ (transport.types(), (juce::StringArray { "auth", "subscribe" }));

    // Another hello on the same connection subscribes again, so the subscription is renewed with
    // each snapshot.
    transport.sink->messageReceived (snapshotHello (20));
    EXPECT_EQ (transport.types().joinIntoString (","), "auth,subscribe,subscribe");

    channel.setPublicRoomsSubscribed (false);
    // Repeating the current value sends nothing, hence a single unsubscribe below.
    channel.setPublicRoomsSubscribed (false);
    EXPECT_EQ (transport.types().joinIntoString (","), "auth,subscribe,subscribe,unsubscribe");
}

// Times from the hello: ping at 20 s, pong at 23 s, next ping at 40 s, and its deadline at 46 s
// passes without an answer.
TEST_F (RealtimeFixture, KeepaliveAndPongTimeout)
{
    connectAndHello();
    scheduler.advance (20000);
    EXPECT_EQ (transport.types().joinIntoString (","), "auth,ping");

    // A pong within 6 s keeps the connection.
    scheduler.advance (3000);
    transport.sink->messageReceived (json (R"({"type":"pong"})"));
    // Reaches 26 s, the moment at which the first ping would have timed out without its pong.
    scheduler.advance (3000);
    EXPECT_EQ (transport.disconnects, 0);

    // The next ping goes unanswered.
    scheduler.advance (14000);
    // From the ping at 40 s to its deadline at 46 s.
    scheduler.advance (6000);
    EXPECT_EQ (transport.disconnects, 1);
    EXPECT_EQ (channel.getState(), Realtime::Reconnecting);
    EXPECT_EQ (logged ("ping 을 보내고 6초 동안 답이 없음 → 다시 연결"), 1);
}

// When the keepalive turn finds more than 45 s of silence, it drops the connection at once instead
// of sending a ping and waiting another 6 s.
TEST_F (RealtimeFixture, SilenceForcesReconnect)
{
    connectAndHello();
    // The clock jumps past the keepalive turn with nothing received for 46 s.
    scheduler.setNow (scheduler.now() + 46000);
    // Moving the clock with setNow and then running the due tasks makes the keepalive see 46 s in
    // one go; advancing in steps would have sent a ping at 20 s.
    scheduler.runDue();
    EXPECT_EQ (transport.disconnects, 1);
    EXPECT_FALSE (transport.types().contains ("ping"));
    EXPECT_EQ (channel.getState(), Realtime::Reconnecting);
    EXPECT_EQ (logged ("서버에서 45초 넘게 아무것도 오지 않음 → 다시 연결"), 1);
}

/** A manual clock whose wall time can be set apart from its steady time, as a time sync does. */
struct SettableWallClock : ManualScheduler
{
    int64_t now() override { return ManualScheduler::now() + wallOffset; }
    int64_t steadyNow() override { return ManualScheduler::now(); }
    // In milliseconds; a negative value sets the wall clock back.
    int64_t wallOffset = 0;
};

/** The channel on a clock that a test can set like the computer's, connected with a hello. */
struct SetClockRig
{
    // Connects while both clocks still agree, so that a test changes wallOffset under a connection
    // that already stands.
    SetClockRig()
    {
        channel.connect ([] { return juce::String ("tok"); });
        transport.sink->opened();
        transport.sink->messageReceived (RealtimeFixture::snapshotHello (10));
    }

    // Does nothing once the channel has disconnected, as the sink is null then. The test then
    // fails on its expectations instead of crashing.
    void pong()
    {
        if (transport.sink != nullptr)
            transport.sink->messageReceived (json (R"({"type":"pong"})"));
    }

    ravu::test::LogCapture log;
    SettableWallClock scheduler;
    FakeRealtimeTransport transport;
    Realtime channel { transport, scheduler, 42 };
};

constexpr int64_t anHour = 3600000;

// The computer's clock is set while in a room (a time sync on joining a network): a connection
// that dies then is found out by the unanswered keepalive ping, not an hour later.
TEST (RealtimeClock, AConnectionThatDiesAfterTheClockIsSetIsFoundOutByThePing)
{
    // Each direction would upset a timeout taken from the wall clock in its own way: set back,
    // elapsed time turns negative and the timeout comes an hour late; set forward, the connection
    // seems to have been silent for an hour.
    for (const int64_t step : { -anHour, anHour })
    {
        SCOPED_TRACE (step < 0 ? "set back an hour" : "set forward an hour");
        // A new rig for each step, so the counts and the clock start from zero.
        SetClockRig rig;
        rig.scheduler.advance (1000);
        rig.scheduler.wallOffset = step;

        // Ends at 27 s, which takes in the ping at 20 s and its deadline at 26 s.
        rig.scheduler.advance (26000);
        EXPECT_EQ (rig.transport.disconnects, 1);
        EXPECT_EQ (rig.channel.getState(), Realtime::Reconnecting);
        EXPECT_EQ (rig.log.count ("realtime", "ping 을 보내고 6초 동안 답이 없음 → 다시 연결"), 1);
    }
}

// A live connection is kept across the set clock, and the link check that the jam session asks
// for is sent rather than held back until the clock has caught up.
TEST (RealtimeClock, ALiveConnectionAndACheckOnRequestOutlastASetClock)
{
    for (const int64_t step : { -anHour, anHour })
    {
        SCOPED_TRACE (step < 0 ? "set back an hour" : "set forward an hour");
        SetClockRig rig;
        // A first check before the clock is set gives the later one an earlier ping to be spaced
        // from.
        rig.channel.pingNow();
        rig.pong();
        rig.scheduler.advance (15000);
        rig.scheduler.wallOffset = step;

        // Sent at 15 s by steady time, far enough from the check at 0 s, whatever the wall clock
        // says.
        rig.channel.pingNow();
        rig.scheduler.advance (5000);
        // Arrives at 20 s, inside the 6 s allowed for the ping sent at 15 s.
        rig.pong();
        rig.scheduler.advance (1000);
        // After auth come the check at 0 s, the check at 15 s and the keepalive at 20 s.
        EXPECT_EQ (rig.transport.types().joinIntoString (","), "auth,ping,ping,ping");
        EXPECT_EQ (rig.transport.disconnects, 0);
        EXPECT_EQ (rig.channel.getState(), Realtime::Connected);
    }
}

// A check on request is dropped, not queued, when it comes too soon. The one at 6 s is refused
// although the pong has arrived, and the one at 10 s is sent.
TEST_F (RealtimeFixture, PingNowIsSpacedAndWaitsForThePong)
{
    connectAndHello();
    channel.pingNow();
    channel.pingNow();
    EXPECT_EQ (transport.types().joinIntoString (","), "auth,ping");
    // Without this pong, the 6 s that follow would end in a disconnect.
    transport.sink->messageReceived (json (R"({"type":"pong"})"));
    scheduler.advance (6000);
    channel.pingNow();
    EXPECT_EQ (transport.types().joinIntoString (","), "auth,ping");
    scheduler.advance (4000);
    channel.pingNow();
    EXPECT_EQ (transport.types().joinIntoString (","), "auth,ping,ping");
    // Four calls but two log lines: refused checks are not logged.
    EXPECT_EQ (logged ("연결 확인 (ping)"), 2);
}

// The keepalive's ping already tests the link, so a request made while its pong is due adds
// neither a message nor a log line.
TEST_F (RealtimeFixture, PingNowSendsNothingWhileTheKeepalivesPongIsAwaited)
{
    connectAndHello();
    scheduler.advance (20000);
    channel.pingNow();
    EXPECT_EQ (transport.types().joinIntoString (","), "auth,ping");
    EXPECT_EQ (logged ("연결 확인 (ping)"), 0);
}

// The socket has not reported opened yet, but the transport must still be told to stop, since an
// attempt is under way.
TEST_F (RealtimeFixture, DisconnectDuringAttemptStopsIt)
{
    channel.connect ([] { return juce::String ("tok"); });
    channel.disconnect();
    EXPECT_EQ (transport.disconnects, 1);
    EXPECT_EQ (transport.sink, nullptr);
    EXPECT_EQ (channel.getState(), Realtime::Off);
}

TEST (RealtimeLifetime, DestructionDisconnectsAndLeavesNoTaskBehind)
{
    ManualScheduler scheduler;
    FakeRealtimeTransport transport;
    {
        // The inner scope destroys the channel while the scheduler and transport live on, so a
        // task left behind would still run in the advance below and show up as a second connect.
        Realtime channel { transport, scheduler, 1 };
        channel.connect ({});
        transport.sink->opened();
        transport.sink->closed (1006); // nothing open, a reconnect pending
    }
    EXPECT_EQ (transport.disconnects, 1) << "an attempt may be opening";
    EXPECT_EQ (transport.sink, nullptr);
    scheduler.advance (60000);
    EXPECT_EQ (transport.connects, 1);
}

// After a hello at 2147483647 the next number does not fit an int. Neither 2147483648 nor the same
// number again may pass as the expected one: both lead to a resync and no event.
TEST_F (RealtimeFixture, AHelloAtTheLargestSeqAsksForAResyncOnTheNextEvent)
{
    constexpr auto largest = std::numeric_limits<int>::max();
    const juce::var nextSeqs[] = { juce::var (static_cast<juce::int64> (largest) + 1), juce::var (largest) };
    for (const auto& seq : nextSeqs)
    {
        SCOPED_TRACE (seq.toString());
        // The channel is reused, so what the first round sent must go, or its resync would satisfy
        // the check of the second.
        transport.sent.clear();
        recorder.events.clear();
        connectAndHello (largest);
        // Built by hand because the fixture's event takes an int seq, which cannot hold
        // 2147483648.
        transport.sink->messageReceived (jsonObject ({ { "type", "room.left" }, { "seq", seq }, { "data", json (R"({"room_id":"r1","reason":"kicked"})") } }));
        EXPECT_TRUE (recorder.events.empty());
        EXPECT_TRUE (transport.types().contains ("resync"));
    }
}

// An event that cannot be read is not delivered, but its number still counts. Were 11 or 12 not
// counted, 13 would look like a gap and bring a resync.
TEST_F (RealtimeFixture, EventsThatFailToReadAdvanceTheSequence)
{
    connectAndHello (10);
    transport.sink->messageReceived (event ("rooms.added", 11, json (R"({"name":"no id"})")));
    transport.sink->messageReceived (event ("nobody.knows", 12));
    // A null suspension is a valid value that reaches the listener as an empty optional; the array
    // in the next message is refused.
    transport.sink->messageReceived (event ("suspension.updated", 13, json (R"({"suspension":null})")));
    transport.sink->messageReceived (event ("suspension.updated", 14, json ("[1]")));
    ASSERT_EQ (recorder.events.size(), 1u) << recorder.events[0].typeName;
    EXPECT_EQ (recorder.events[0].type, Realtime::EventType::suspensionUpdated);
    EXPECT_FALSE (recorder.events[0].suspension.has_value());
    EXPECT_FALSE (transport.types().contains ("resync"));
}

TEST (RealtimeEvents, ParseTable)
{
    using Type = Realtime::EventType;
    // Where ok is false next to a known type, the name was recognised and the data refused.
    struct Case
    {
        const char* name;
        const char* data;
        Realtime::EventType type;
        bool ok;
    };
    // The rows include a room_id of the wrong type, an array in place of an object, and a
    // suspension that is missing, which is accepted just like one that is given.
    const Case cases[] = {
        { "rooms.removed", R"({"room_id":"r"})", Type::roomsRemoved, true },
        { "rooms.removed", R"({"room_id":5})", Type::roomsRemoved, false },
        { "room.kicked", R"({"room_id":"r"})", Type::roomKicked, true },
        { "room.closed", R"({"room_id":"r","reason":"host"})", Type::roomClosed, true },
        { "join_request.removed", R"({"request_id":"q"})", Type::joinRequestRemoved, true },
        { "friend.removed", R"({"user_id":"u"})", Type::friendRemoved, true },
        { "invite.expired", R"({"invite_id":"i"})", Type::inviteExpired, true },
        { "invite.expired", R"([])", Type::inviteExpired, false },
        { "suspension.updated", R"({})", Type::suspensionUpdated, true },
        { "suspension.updated", R"({"suspension":{"permanent":true,"reason":"x","until":null}})", Type::suspensionUpdated, true },
        { "something.else", R"({})", Type::unknown, false },
    };
    for (const auto& c : cases)
    {
        Realtime::Event e;
        const bool ok = Realtime::parseEvent (Realtime::makeEvent (c.name, 3, json (c.data)), e);
        // The type, typeName and seq below are filled in even when parseEvent returns false, as
        // for the numeric room_id.
        EXPECT_EQ (ok, c.ok) << c.name << " " << c.data;
        EXPECT_EQ (e.type, c.type) << c.name;
        EXPECT_EQ (e.typeName, c.name);
        EXPECT_EQ (e.seq, 3);
    }
}

// Default-made records go through toJson and back, so a field that toJson writes but the reader
// refuses shows up here.
TEST (RealtimeEvents, RecordEventsReadTheirRecordAndRefuseOtherData)
{
    using Type = Realtime::EventType;
    struct Case
    {
        const char* name;
        Realtime::EventType type;
        juce::var data;
        // Names the optional that this event type has to fill.
        std::function<bool (const Realtime::Event&)> filled;
    };
    // Used for two rows: room.updated carries it as the data itself, join_request.accepted under a
    // "room" key.
    RoomDetail detail {};
    const Case cases[] = {
        { "rooms.added", Type::roomsAdded, toJson (Room {}), [] (auto& e) { return e.room.has_value(); } },
        { "rooms.updated", Type::roomsUpdated, toJson (Room {}), [] (auto& e) { return e.room.has_value(); } },
        { "room.updated", Type::roomUpdated, toJson (detail), [] (auto& e) { return e.roomDetail.has_value(); } },
        { "join_request.received", Type::joinRequestReceived, toJson (JoinRequest {}), [] (auto& e) { return e.joinRequest.has_value(); } },
        { "join_request.accepted", Type::joinRequestAccepted, jsonObject ({ { "room", toJson (detail) } }), [] (auto& e) { return e.roomDetail.has_value(); } },
        { "friend.updated", Type::friendUpdated, toJson (Friend {}), [] (auto& e) { return e.friendEntry.has_value(); } },
        { "friend.added", Type::friendAdded, toJson (Friend {}), [] (auto& e) { return e.friendEntry.has_value(); } },
        { "friend_request.received", Type::friendRequestReceived, toJson (FriendRequest {}), [] (auto& e) { return e.friendRequest.has_value(); } },
        { "invite.received", Type::inviteReceived, toJson (Invite {}), [] (auto& e) { return e.invite.has_value(); } },
        { "config.updated", Type::configUpdated, toJson (Config {}), [] (auto& e) { return e.config.has_value(); } },
        { "chat.message", Type::chatMessage, toJson (ChatMessage {}), [] (auto& e) { return e.chatMessage.has_value(); } },
        { "sanction.notice", Type::sanctionNotice, toJson (SanctionItem {}), [] (auto& e) { return e.sanction.has_value(); } },
        { "notification.received", Type::notificationReceived, toJson (ServerNotification {}), [] (auto& e) { return e.notification.has_value(); } },
    };
    for (const auto& c : cases)
    {
        Realtime::Event e;
        EXPECT_TRUE (Realtime::parseEvent (Realtime::makeEvent (c.name, 1, c.data), e)) << c.name;
        EXPECT_EQ (e.type, c.type) << c.name;
        EXPECT_TRUE (c.filled (e)) << c.name;

        // A bare number is no record. The event object is reused from above, so only the return
        // value means something here.
        EXPECT_FALSE (Realtime::parseEvent (Realtime::makeEvent (c.name, 1, 7), e)) << c.name;
    }
}
