/*
 * Runs WsTransport over real loopback sockets, against a scripted WebSocket server that tests
 * steer with JSON "cmd" messages, and against listeners and a DNS server that never answer. The
 * transport hands its events to a PostQueue, and they reach a sink only when the test thread runs
 * that queue. Tests therefore wait with runUntil, and call runQueued at the end to bring out
 * anything surplus. They cover framing, close codes, failed openings, prompt disconnects and
 * certificate checks.
 */
#include "core/service/WsTransport.h"

#include "core/servers/LoopbackServer.h"
#include "support/SilentServers.h"
#include "core/servers/TestCertificates.h"
#include "support/LogCapture.h"
#include "support/PostQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using ravu::core::RealtimeTransport;
using ravu::core::WsTransport;
using ravu::test::LogCapture;
using ravu::test::LoopbackServer;
using ravu::test::PostQueue;
using ravu::test::SilentDnsServer;
using ravu::test::SilentListener;
using ravu::test::TestCertificates;

namespace
{
/** Writes down what reaches it, and checks that it is called on the thread that made it. */
class RecordingSink : public RealtimeTransport::Sink
{
public:
    void opened() override { note ("opened"); }
    void messageReceived (const juce::var& message) override
    {
        // Kept twice: as text among the events, for the order, and parsed in messages, for reading
        // fields.
        note ("message " + juce::JSON::toString (message, true));
        messages.push_back (message);
    }
    void closed (int code) override { note ("closed " + juce::String (code)); }

    bool isOpen() const { return contains ("opened"); }
    // True for a close with any code.
    bool isClosed() const
    {
        return std::any_of (events.begin(), events.end(), [] (const auto& e) { return e.startsWith ("closed"); });
    }
    bool contains (const juce::String& event) const { return std::find (events.begin(), events.end(), event) != events.end(); }

    std::vector<juce::String> events;
    std::vector<juce::var> messages;

private:
    // All three callbacks pass through here, so the thread check covers each of them.
    void note (const juce::String& event)
    {
        EXPECT_EQ (std::this_thread::get_id(), thread);
        events.push_back (event);
    }

    // Taken at construction, so a sink must be made on the thread that runs the queue.
    std::thread::id thread = std::this_thread::get_id();
};

/** A transport aimed at a loopback WebSocket server, with the test thread as its message thread. */
class WsTransportTest : public ::testing::Test
{
protected:
    // The defaults suit the plain tests; WssTest passes its own server options, scheme, host and
    // CA file.
    explicit WsTransportTest (const juce::StringArray& serverOptions = {}, const char* scheme = "ws",
                              const char* host = "127.0.0.1", juce::File extraCa = {}, const char* path = "/v1/ws")
        : server ("ws_server.py", serverOptions),
          url (juce::String (scheme) + "://" + host + ":" + juce::String (server.port()) + path),
          transport (std::make_unique<WsTransport> (url, messages.function(), extraCa))
    {
    }

    // Checked here because a fatal assertion cannot be used in a constructor; a failure in SetUp
    // also skips the test body.
    void SetUp() override { ASSERT_NE (server.port(), 0); }

    /** Connects sink and runs the queue until it opened or closed. */
    void connect (RecordingSink& sink)
    {
        transport->connect (&sink);
        // A close ends the wait too, so a refused opening returns without running into the time
        // limit. Callers that need an open connection check isOpen themselves.
        ASSERT_TRUE (messages.runUntil ([&] { return sink.isOpen() || sink.isClosed(); }));
    }

    void send (const char* json) { transport->sendMessage (juce::JSON::parse (juce::String::fromUTF8 (json))); }

    /** Runs the queue until a message holding key has arrived; returns it. */
    juce::var awaitMessage (RecordingSink& sink, const char* key)
    {
        // Searches afresh on each call, as iterators into messages do not survive its growth while
        // the queue runs.
        const auto found = [&] { return std::find_if (sink.messages.begin(), sink.messages.end(),
                                                      [&] (const auto& m) { return m.hasProperty (key); }); };
        EXPECT_TRUE (messages.runUntil ([&] { return found() != sink.messages.end(); })) << key;
        // After a timeout the caller gets a void var, whose fields read as empty.
        return found() != sink.messages.end() ? *found() : juce::var();
    }

    // Declaration order is initialisation order: the server's port goes into url, and url and
    // messages go into the transport. In reverse, the transport is destroyed first, while its
    // queue still exists.
    LoopbackServer server;
    PostQueue messages;
    juce::String url;
    std::unique_ptr<WsTransport> transport;
};

// The server returns the text it received under "echo", so line breaks can be looked for in the
// raw text before it is parsed.
TEST_F (WsTransportTest, SendsAMessageAsOneTextFrameOnOneLine)
{
    RecordingSink sink;
    connect (sink);
    ASSERT_TRUE (sink.isOpen());

    send (R"({"type":"auth","n":1.5,"text":"한","list":[1,2]})");
    const auto echoed = awaitMessage (sink, "echo")["echo"].toString();
    EXPECT_FALSE (echoed.containsAnyOf ("\r\n"));
    const auto sent = juce::JSON::parse (echoed);
    EXPECT_EQ (sent["type"].toString(), "auth");
    EXPECT_EQ (static_cast<double> (sent["n"]), 1.5);
    // A character outside ASCII shows that the text went out and came back as UTF-8.
    EXPECT_EQ (sent["text"].toString(), juce::String::fromUTF8 ("한"));
    EXPECT_EQ (sink.events.front(), "opened");
}

// Of the seven frames only {}, [] and {"a":1} are passed on. The fourth message is the server's
// own "sent" answer, and waiting for it shows that the frames before it have been dealt with.
TEST_F (WsTransportTest, OnlyObjectsAndArraysReachTheSink)
{
    RecordingSink sink;
    connect (sink);
    send (R"({"cmd":"send","frames":["{}","42","[]","not json","\"text\"","null","{\"a\":1}"]})");
    awaitMessage (sink, "sent");

    ASSERT_EQ (sink.messages.size(), 4u);
    EXPECT_TRUE (sink.messages[0].isObject());
    // An empty object must arrive as an object and not be mistaken for a failed parse.
    EXPECT_EQ (sink.messages[0].getDynamicObject()->getProperties().size(), 0);
    EXPECT_TRUE (sink.messages[1].isArray());
    EXPECT_EQ (sink.messages[1].size(), 0);
    EXPECT_EQ (static_cast<int> (sink.messages[2]["a"]), 1);
}

TEST_F (WsTransportTest, TheOpeningHandshakeOffersNoCompression)
{
    RecordingSink sink;
    connect (sink);
    send (R"({"cmd":"headers"})");
    const auto answer = awaitMessage (sink, "headers");

    EXPECT_EQ (answer["path"].toString(), "/v1/ws");
    for (const auto& h : *answer["headers"].getArray())
    {
        // Compression would be offered in this header, so its absence means none was.
        EXPECT_FALSE (h[0].toString().equalsIgnoreCase ("Sec-WebSocket-Extensions"));
        // The Host header has to name the port as well, since the server does not listen on the
        // default one.
        if (h[0].toString().equalsIgnoreCase ("Host"))
            EXPECT_EQ (h[1].toString(), "127.0.0.1:" + juce::String (server.port()));
    }
}

// The command makes the server end the connection; code is what the sink must then be given.
struct EndCase
{
    const char* name;
    const char* command;
    int code;
};

class ConnectionEnd : public WsTransportTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P (ConnectionEnd, ReachesTheSinkOnceWithTheServicesCode)
{
    RecordingSink sink;
    connect (sink);
    send (GetParam().command);
    ASSERT_TRUE (messages.runUntil ([&] { return sink.isClosed(); }));
    // Delivers whatever is still queued, so a second close would spoil the exact comparison below.
    messages.runQueued();
    EXPECT_EQ (sink.events, (std::vector<juce::String> { "opened", "closed " + juce::String (GetParam().code) }));
}

// The first three codes pass through unchanged. The drop command names no code, and the sink gets
// 0.
INSTANTIATE_TEST_SUITE_P (Ends, ConnectionEnd, ::testing::Values (
    EndCase { "ElsewhereConnected", R"({"cmd":"close","code":4000})", 4000 },
    EndCase { "SessionRevoked", R"({"cmd":"close","code":4001})", 4001 },
    EndCase { "TooSlow", R"({"cmd":"close","code":4002})", 4002 },
    EndCase { "Dropped", R"({"cmd":"drop"})", 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

// Connecting again replaces the connection inside the same transport. The old sink hears nothing
// of it, not even a close, while the server sees a regular closing.
TEST_F (WsTransportTest, ConnectingAgainClosesTheOldConnectionNormallyAndSilencesIt)
{
    RecordingSink first, second;
    connect (first);
    connect (second);
    ASSERT_TRUE (second.isOpen());

    // Asks over the second connection how the first one ended.
    send (R"({"cmd":"lastclose"})");
    const auto lastClose = awaitMessage (second, "code");
    EXPECT_EQ (static_cast<int> (lastClose["code"]), 1000);
    EXPECT_EQ (lastClose["reason"].toString(), "Normal closure");

    messages.runQueued();
    EXPECT_EQ (first.events, (std::vector<juce::String> { "opened" }));
}

// Disconnecting also cancels events that are already queued: the open is waiting when disconnect
// is called and must not be delivered afterwards.
TEST_F (WsTransportTest, NothingPostedBeforeADisconnectReachesTheSink)
{
    RecordingSink sink;
    transport->connect (&sink);
    ASSERT_TRUE (messages.waitForQueued (1)); // the open is posted, not yet delivered
    transport->disconnect();
    // Sending without a connection must not bring the sink any event either.
    transport->sendMessage (juce::JSON::parse ("{}"));
    messages.runQueued();
    EXPECT_TRUE (sink.events.empty());
}

TEST_F (WsTransportTest, AFailedOpeningClosesWithZeroAndLogsTheReasonAndHttpStatus)
{
    // Binding to port 0 yields a free port, and closing the listener leaves it with nobody
    // listening, so connecting there is refused.
    juce::StreamingSocket listener;
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    const auto closedPort = listener.getBoundPort();
    listener.close();

    struct Case { juce::String url; const char* status; };
    // The first address gets an HTTP answer, whose status is logged. The second never gets as far
    // as HTTP, which is logged as status 0.
    for (const auto& c : { Case { "ws://127.0.0.1:" + juce::String (server.port()) + "/v1/refuse", "(HTTP 403)" },
                           Case { "ws://127.0.0.1:" + juce::String (closedPort) + "/v1/ws", "(HTTP 0)" } })
    {
        // One log for each case, so the counts below start from nothing.
        LogCapture log;
        RecordingSink sink;
        WsTransport refused (c.url, messages.function());
        refused.connect (&sink);
        ASSERT_TRUE (messages.runUntil ([&] { return sink.isClosed(); })) << c.url;
        messages.runQueued();

        EXPECT_EQ (sink.events, (std::vector<juce::String> { "closed 0" })) << c.url;
        EXPECT_EQ (log.count ("realtime", (juce::String::fromUTF8 ("WebSocket 연결 시작: ") + c.url).toRawUTF8()), 1);
        EXPECT_EQ (log.count ("realtime", "WebSocket 연결 실패: "), 1) << log.text();
        EXPECT_TRUE (log.text().contains (c.status)) << log.text();
    }
}

// An unreadable CA file shows up as a failed opening, through the same closed 0 as other failures,
// and not as an error from the constructor or from connect.
TEST_F (WsTransportTest, ACaFileThatDoesNotLoadFailsTheOpeningWithItsReason)
{
    juce::TemporaryFile notACertificate (".pem");
    ASSERT_TRUE (notACertificate.getFile().replaceWithText ("not a certificate\n"));
    LogCapture log;
    RecordingSink sink;
    WsTransport secure ("wss://localhost:" + juce::String (server.port()) + "/v1/ws", messages.function(), notACertificate.getFile());
    secure.connect (&sink);
    ASSERT_TRUE (messages.runUntil ([&] { return sink.isClosed(); }));

    EXPECT_EQ (sink.events, (std::vector<juce::String> { "closed 0" }));
    // Cuts out the text between the failure prefix and the status. Its wording is left open; it
    // only must not be empty.
    const auto reason = log.text().fromFirstOccurrenceOf (juce::String::fromUTF8 ("WebSocket 연결 실패: "), false, false)
                            .upToFirstOccurrenceOf (" (HTTP 0)", false, false);
    EXPECT_TRUE (reason.trim().isNotEmpty()) << log.text();
}

/** How long the call takes, on a monotonic clock. */
template <typename Call>
std::chrono::milliseconds timeOf (Call&& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start);
}

TEST_F (WsTransportTest, DisconnectingFromAServiceThatNeverAnswersTheCloseReturnsSoon)
{
    RecordingSink sink;
    connect (sink);
    send (R"({"cmd":"deaf"})");
    // Waits for the answer, so the server has taken the command before the disconnect begins.
    awaitMessage (sink, "deaf");

    EXPECT_LT (timeOf ([this] { transport->disconnect(); }), std::chrono::milliseconds (500));
    messages.runQueued();
    // A disconnect that the caller asked for is not reported back as a close.
    EXPECT_FALSE (sink.isClosed());
}

// The stage at which the opening gets stuck: looking up the name, connecting, or waiting for an
// answer once connected.
enum class Silence { resolver, connect, handshake };

struct StuckCase
{
    const char* name;
    Silence silence;
    const char* scheme;
};

// Needs no WebSocket server, so it does not build on WsTransportTest.
class StuckOpening : public ::testing::TestWithParam<StuckCase> {};

TEST_P (StuckOpening, DisconnectEndsItAtOnce)
{
    const auto& c = GetParam();
    SilentDnsServer dns;
    // Only the connect case needs a listener that lets no connection through. For the resolver
    // case it merely supplies a port for the URL.
    SilentListener listener (c.silence == Silence::connect ? SilentListener::connectsNever : SilentListener::answersNever);
    ASSERT_TRUE (listener.ok());
    // A name forces a lookup, which goes to the silent DNS server passed to the transport; an
    // address needs none.
    const juce::String host = c.silence == Silence::resolver ? "realtime.example.test" : "127.0.0.1";

    PostQueue messages;
    WsTransport transport (juce::String (c.scheme) + "://" + host + ":" + juce::String (listener.port()) + "/v1/ws",
                           messages.function(), {}, dns.servers());
    RecordingSink sink;
    transport.connect (&sink);
    // Waits until the wanted stage has really been reached. The connect stage gives no such sign,
    // so there the pause below has to do.
    if (c.silence == Silence::resolver)
        ASSERT_TRUE (dns.queried (5000));
    if (c.silence == Silence::handshake)
        ASSERT_TRUE (listener.connected (5000));
    std::this_thread::sleep_for (std::chrono::milliseconds (300)); // the connection's thread waits by now

    // None of the silent parties would end the wait, so a disconnect that waited for them would
    // overrun this limit.
    EXPECT_LT (timeOf ([&] { transport.disconnect(); }), std::chrono::milliseconds (500));
    messages.runQueued();
    EXPECT_TRUE (sink.events.empty());
}

INSTANTIATE_TEST_SUITE_P (Waits, StuckOpening, ::testing::Values (
    StuckCase { "Resolving", Silence::resolver, "ws" },
    StuckCase { "Connecting", Silence::connect, "ws" },
    StuckCase { "AwaitingTheHandshake", Silence::handshake, "ws" },
    StuckCase { "AwaitingTheTlsHandshake", Silence::handshake, "wss" }),
    [] (const auto& info) { return std::string (info.param.name); });

// The host is both the name dialled and the one the certificate has to match. trustTestCa decides
// whether the transport is given the test CA.
struct TlsCase
{
    const char* name;
    const char* certificate;
    const char* scheme;
    const char* host;
    bool trustTestCa;
    bool passes;
};

class WssTest : public ::testing::WithParamInterface<TlsCase>, public WsTransportTest
{
protected:
    // GetParam is static, so it can already be used for the arguments of the base class.
    WssTest()
        : WsTransportTest (certificates().serverOptions (GetParam().certificate), GetParam().scheme, GetParam().host,
                           GetParam().trustTestCa ? certificates().ca() : juce::File())
    {
    }

    static TestCertificates& certificates()
    {
        // Made on first use and then shared by the cases of this suite, which saves generating
        // certificates for each one.
        static TestCertificates made;
        return made;
    }
};

TEST_P (WssTest, VerifiesTheServerAgainstTheTrustedRoots)
{
    ASSERT_TRUE (certificates().ok());
    const auto& c = GetParam();
    RecordingSink sink;
    connect (sink);
    // connect returns on a close as well, so a rejected certificate shows as a sink that never
    // opened.
    EXPECT_EQ (sink.isOpen(), c.passes);
    if (! c.passes)
        return;

    send (R"({"cmd":"sni"})");
    const auto sni = awaitMessage (sink, "sni")["sni"];
    // The server name extension carries host names only, so dialling by address leaves it empty.
    EXPECT_EQ (sni.toString(), juce::String (c.host) == "localhost" ? "localhost" : "");
}

// The good certificate passes by name and by address, and with an upper-case scheme, but fails
// when the CA is withheld. The last two rows fail although the CA is given, so trusting it does
// not excuse a wrong certificate.
INSTANTIATE_TEST_SUITE_P (Certificates, WssTest, ::testing::Values (
    TlsCase { "GoodByName", "good", "wss", "localhost", true, true },
    TlsCase { "GoodByAddress", "good", "wss", "127.0.0.1", true, true },
    TlsCase { "UpperCaseScheme", "good", "WSS", "localhost", true, true },
    TlsCase { "GoodButCaNotGiven", "good", "wss", "localhost", false, false },
    TlsCase { "Untrusted", "untrusted", "wss", "localhost", true, false },
    TlsCase { "Mismatched", "mismatched", "wss", "localhost", true, false }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace
