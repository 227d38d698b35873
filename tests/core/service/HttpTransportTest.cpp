/*
 * Runs HttpTransport against servers on the local machine and checks the request that arrives, the
 * answer handed back, failures, shutdown and TLS. The transport posts its callbacks into a
 * PostQueue that the test thread empties, so that thread plays the message thread and a callback
 * runs only while a test runs the queue. Asynchronous requests mostly go through sendAndWait,
 * while tests of size and deadline call sendBlocking directly. The server's echo path reports what
 * it received, and its reply path builds the answer that the query describes.
 */
#include "core/service/HttpTransport.h"

#include "core/servers/LoopbackServer.h"
#include "support/SilentServers.h"
#include "core/servers/TestCertificates.h"
#include "support/PostQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <optional>
#include <thread>

using ravu::core::HttpRequest;
using ravu::core::HttpResponse;
using ravu::core::HttpTransport;
using ravu::test::LoopbackServer;
using ravu::test::PostQueue;
using ravu::test::SilentListener;
using ravu::test::TestCertificates;

namespace
{
// The last value is the build number, which the wire tests expect to see as X-Ravu-Build: 77.
HttpRequest request (const char* method, const juce::String& path, juce::var body = {}, juce::String token = {})
{
    return { method, path, std::move (body), std::move (token), 77 };
}

juce::MemoryBlock jpegBytes()
{
    // The zero bytes and the CR LF pair would not survive being handled as text, so a body that
    // arrives equal was sent as raw bytes.
    const unsigned char bytes[] { 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x0D, 0x0A, 0xFF, 0xD9 };
    return { bytes, sizeof (bytes) };
}

// Describes the wanted answer in the query. The body travels as hex without gaps, so it may hold
// any byte, and a null argument leaves its parameter out: status 204 with no type and no body
// gives "/reply?status=204&hex=".
juce::String replyPath (int status, const char* type, const std::string& body, const char* retry = nullptr,
                        const char* location = nullptr)
{
    auto path = "/reply?status=" + juce::String (status) + "&hex=" + juce::String::toHexString (body.data(), (int) body.size(), 0);
    if (type != nullptr)
        path << "&type=" << juce::URL::addEscapeChars (type, true);
    if (retry != nullptr)
        path << "&retry=" << juce::URL::addEscapeChars (retry, true);
    if (location != nullptr)
        path << "&location=" << juce::URL::addEscapeChars (location, true);
    return path;
}

/** A transport aimed at a loopback server, with the test thread as its message thread. */
class HttpTransportTest : public ::testing::Test
{
protected:
    // Subclasses pass other server options, scheme, host and root certificate; the port is known
    // only once the server runs, so the base address is put together here.
    explicit HttpTransportTest (const juce::StringArray& serverOptions = {}, const char* scheme = "http",
                                const char* host = "127.0.0.1", juce::File extraCa = {})
        : server ("http_server.py", serverOptions),
          transport (std::make_unique<HttpTransport> (juce::String (scheme) + "://" + host + ":" + juce::String (server.port()) + "/v1",
                                                      messages.function(), extraCa))
    {
        setenv ("no_proxy", "*", 1); // a proxy set in the environment must not take loopback requests
    }

    // Port 0 means that the server did not start. A fatal failure in SetUp keeps the test body
    // from running, which an assertion in the constructor could not do.
    void SetUp() override { ASSERT_NE (server.port(), 0); }

    /** Sends asynchronously and runs the queue until the answer came, checking it came once and
        on this thread. */
    HttpResponse sendAndWait (const HttpRequest& r)
    {
        std::optional<HttpResponse> answer;
        int calls = 0;
        transport->send (r, [&, thread = std::this_thread::get_id()] (HttpResponse response)
        {
            EXPECT_EQ (std::this_thread::get_id(), thread);
            ++calls;
            answer = std::move (response);
        });
        EXPECT_TRUE (messages.runUntil ([&] { return calls > 0; }));
        // Runs what is still queued, so that a second callback for the same request would show up
        // in the count.
        messages.runQueued();
        EXPECT_EQ (calls, 1);
        // If no answer came, the expectations above have already failed, and a default response
        // lets the test go on.
        return answer.value_or (HttpResponse {});
    }

    // The order matters: the transport needs the server's port and the queue's post function when
    // it is built, and it is destroyed before either of them.
    LoopbackServer server;
    PostQueue messages;
    // Held by pointer so that a test can destroy the transport in the middle of a request.
    std::unique_ptr<HttpTransport> transport;
};

// ---- the request on the wire ----

enum class Body { none, json, jpeg };

struct WireCase
{
    const char* name;
    const char* method;
    Body body;
    const char* token;
    // Differs from method where the transport must change it: "get" has to arrive as "GET".
    const char* sentMethod;
    std::vector<juce::String> headers; // the transport's own headers, in the order they arrived
};

class RequestOnTheWire : public HttpTransportTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P (RequestOnTheWire, CarriesItsHeadersInOrderAndItsBodyUnchanged)
{
    const auto& c = GetParam();
    const auto json = juce::JSON::parse (juce::String::fromUTF8 (R"({"name":"기타","n":1.5,"list":[1,2]})"));
    // A void body means that none is sent, and then no Content-Type is expected either.
    const juce::var body = c.body == Body::json ? json : c.body == Body::jpeg ? juce::var (jpegBytes()) : juce::var();

    const auto answer = sendAndWait (request (c.method, "/echo?x=1&y=%ED%95%9C", body, c.token));
    ASSERT_EQ (answer.status, 200);

    EXPECT_EQ (answer.body["method"].toString(), c.sentMethod);
    // The escapes in the path must arrive as they were written. Encoding them again would turn %ED
    // into %25ED.
    EXPECT_EQ (answer.body["path"].toString(), "/v1/echo?x=1&y=%ED%95%9C");

    // Keeps only the headers the transport is responsible for, so others, such as Host, do not
    // disturb the comparison of their order.
    std::vector<juce::String> own;
    for (const auto& h : *answer.body["headers"].getArray())
    {
        const auto name = h[0].toString();
        for (const char* ours : { "Accept", "X-Ravu-Build", "Content-Type", "Authorization" })
            if (name.equalsIgnoreCase (ours))
                own.push_back (name + ": " + h[1].toString());
        // A client that sends Expect: 100-continue may hold back its body until an interim answer
        // comes, which would cost a wait.
        EXPECT_FALSE (name.equalsIgnoreCase ("Expect"));
    }
    EXPECT_EQ (own, c.headers);

    juce::MemoryBlock received;
    received.loadFromHexString (answer.body["body"].toString());
    if (c.body == Body::jpeg)
        EXPECT_EQ (received, jpegBytes());
    else if (c.body == Body::json)
    {
        // JSON has to go out on a single line; the values are then compared after parsing, so
        // spacing does not matter.
        EXPECT_FALSE (received.toString().containsAnyOf ("\r\n"));
        const auto sent = juce::JSON::parse (received.toString());
        EXPECT_EQ (sent["name"].toString(), juce::String::fromUTF8 ("기타"));
        EXPECT_EQ (static_cast<double> (sent["n"]), 1.5);
        EXPECT_EQ (sent["list"].size(), 2);
    }
    else
        EXPECT_EQ (received.getSize(), 0u);
}

const std::vector<juce::String> plain { "Accept: application/json", "X-Ravu-Build: 77" };
// Takes the list by value, so plain stays unchanged for the other cases. The additions go to the
// end, which is where the transport is expected to put them.
std::vector<juce::String> with (std::vector<juce::String> headers, std::initializer_list<juce::String> more)
{
    headers.insert (headers.end(), more);
    return headers;
}

// GoogleTest builds the test names from the name field, so these must be unique and free of
// spaces. The same holds for the other suites below.
INSTANTIATE_TEST_SUITE_P (Methods, RequestOnTheWire, ::testing::Values (
    WireCase { "GetWithToken", "get", Body::none, "tok.en", "GET", with (plain, { "Authorization: Bearer tok.en" }) },
    WireCase { "PostWithoutBodyOrToken", "POST", Body::none, "", "POST", plain },
    WireCase { "PostJson", "POST", Body::json, "", "POST", with (plain, { "Content-Type: application/json" }) },
    WireCase { "PatchJsonWithToken", "PATCH", Body::json, "t", "PATCH",
               with (plain, { "Content-Type: application/json", "Authorization: Bearer t" }) },
    WireCase { "DeleteWithoutBody", "DELETE", Body::none, "t", "DELETE", with (plain, { "Authorization: Bearer t" }) },
    WireCase { "DeleteJson", "DELETE", Body::json, "", "DELETE", with (plain, { "Content-Type: application/json" }) },
    WireCase { "PutPhoto", "PUT", Body::jpeg, "t", "PUT",
               with (plain, { "Content-Type: image/jpeg", "Authorization: Bearer t" }) }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (HttpTransportTest, EveryRequestOfABurstIsAnsweredOnceOnTheMessageThread)
{
    std::vector<int> statuses;
    const auto thread = std::this_thread::get_id();
    // Gives each request its own status, 200 to 208, so a lost or doubled answer can be
    // recognised. Answers may arrive in any order, hence the sort before the comparison.
    for (int i = 0; i < 9; ++i)
        transport->send (request ("GET", replyPath (200 + i, nullptr, {})), [&, thread] (HttpResponse r)
        {
            EXPECT_EQ (std::this_thread::get_id(), thread);
            statuses.push_back (r.status);
        });

    ASSERT_TRUE (messages.runUntil ([&] { return statuses.size() == 9; }));
    messages.runQueued();
    std::sort (statuses.begin(), statuses.end());
    EXPECT_EQ (statuses, (std::vector<int> { 200, 201, 202, 203, 204, 205, 206, 207, 208 }));
}

/** Notes the thread on which the last holder of it lets go. */
struct ReleaseProbe
{
    explicit ReleaseProbe (std::vector<std::thread::id>& notes) : released (&notes) {}
    ReleaseProbe (const ReleaseProbe& other) : released (other.released) {}
    // A moved-from probe is set to null and stays silent, while a copy notes its own release. A
    // callback that is only moved along therefore leaves exactly one note.
    ReleaseProbe (ReleaseProbe&& other) noexcept : released (std::exchange (other.released, nullptr)) {}
    ~ReleaseProbe()
    {
        if (released != nullptr)
            released->push_back (std::this_thread::get_id());
    }

    std::vector<std::thread::id>* released;
};

TEST_F (HttpTransportTest, ACallbackIsReleasedOnTheMessageThread)
{
    std::vector<std::thread::id> released;
    bool answered = false;
    // The probe lives inside the callback, so it is released when the callback itself is
    // destroyed.
    transport->send (request ("GET", "/echo"), [&, probe = ReleaseProbe (released)] (HttpResponse) { answered = true; });
    ASSERT_TRUE (messages.runUntil ([&] { return answered; }));
    messages.runQueued();
    transport.reset(); // the workers have let go of everything too

    // One note from this thread means that no worker destroyed the callback or a copy of it.
    EXPECT_EQ (released, std::vector<std::thread::id> { std::this_thread::get_id() });
}

TEST_F (HttpTransportTest, ATokenThatWouldEndItsHeaderLineIsNotSent)
{
    // Sent as it is, this token would end the Authorization line and add a header of its own. The
    // echo path would answer 200, so status 0 shows that the whole request was held back.
    const auto answer = sendAndWait (request ("GET", "/echo", {}, "abc\r\nX-Extra: 1"));
    EXPECT_EQ (answer.status, 0);
    EXPECT_FALSE (answer.timedOut);
}

// ---- the answer ----

enum class Kind { none, json, block };

struct AnswerCase
{
    const char* name;
    int status;
    // A null type, retry or location leaves that header out of the answer.
    const char* type;
    const char* body;
    const char* retry; // sent as the answer's first header
    const char* location;
    // The expected value, where 0 also stands for a header that is missing or cannot be used.
    int retryAfter;
    Kind kind;
};

class AnswerReading : public HttpTransportTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P (AnswerReading, FillsStatusBodyAndRetryAfter)
{
    const auto& c = GetParam();
    // Made from a C string, so a body in the table ends at its first zero byte.
    const std::string body = c.body;
    const auto answer = sendAndWait (request ("GET", replyPath (c.status, c.type, body, c.retry, c.location)));

    EXPECT_EQ (answer.status, c.status);
    EXPECT_FALSE (answer.timedOut);
    EXPECT_EQ (answer.retryAfterSeconds, c.retryAfter);
    switch (c.kind)
    {
        case Kind::none: EXPECT_TRUE (answer.body.isVoid()); break;
        case Kind::json:
            // Compared as written JSON, because two objects parsed separately are not equal as
            // juce::var values.
            EXPECT_EQ (juce::JSON::toString (answer.body), juce::JSON::toString (juce::JSON::parse (juce::String::fromUTF8 (c.body))));
            break;
        case Kind::block:
            // Has to be fatal, since the next line dereferences the binary data.
            ASSERT_TRUE (answer.body.isBinaryData());
            EXPECT_EQ (*answer.body.getBinaryData(), juce::MemoryBlock (body.data(), body.size()));
            break;
    }
}

// The content type, not the status, decides how a body is read: an image on a 404 is still a
// block, and plain text yields no body. A negative or dated Retry-After gives 0, and 99999999999
// does not fit an int, so it becomes INT_MAX. Following the redirect would end at the echo path
// with 200, so 301 shows that it was not followed.
INSTANTIATE_TEST_SUITE_P (Answers, AnswerReading, ::testing::Values (
    AnswerCase { "Json", 200, "application/json; charset=utf-8", R"({"a":1,"b":["한"]})", nullptr, nullptr, 0, Kind::json },
    AnswerCase { "ErrorJson", 409, "application/json", R"({"error":"room_full"})", nullptr, nullptr, 0, Kind::json },
    AnswerCase { "ImageOnAnError", 404, "image/png", "\x89PNG\r\n", nullptr, nullptr, 0, Kind::block },
    AnswerCase { "ImageTypeInAnyCase", 200, " IMAGE/JPEG ", "\xFF\xD8", nullptr, nullptr, 0, Kind::block },
    AnswerCase { "Empty", 204, nullptr, "", nullptr, nullptr, 0, Kind::none },
    AnswerCase { "NotJson", 200, "text/plain", "hello", nullptr, nullptr, 0, Kind::none },
    AnswerCase { "RetryAfterFirst", 503, "application/json", "{}", "30", nullptr, 30, Kind::json },
    AnswerCase { "RetryAfterZero", 429, nullptr, "", "0", nullptr, 0, Kind::none },
    AnswerCase { "RetryAfterNegative", 429, nullptr, "", "-5", nullptr, 0, Kind::none },
    AnswerCase { "RetryAfterDate", 429, nullptr, "", "Wed, 21 Oct 2015 07:28:00 GMT", nullptr, 0, Kind::none },
    AnswerCase { "RetryAfterHuge", 429, nullptr, "", "99999999999", nullptr, INT_MAX, Kind::none },
    AnswerCase { "RedirectNotFollowed", 301, "application/json", R"({"moved":true})", nullptr, "/v1/echo", 0, Kind::json }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (HttpTransportTest, AnAnswerBodyIsReadUpToTheBoundAndABiggerOneIsNoAnswer)
{
    // 1 << 20 is 1048576 bytes, which must arrive whole. One byte over the bound gives status 0
    // with tooLarge set, which a caller can tell from a time-out.
    for (const auto [bytes, read] : { std::pair { size_t (1) << 20, true }, std::pair { HttpTransport::maxAnswerBytes + 1, false } })
    {
        const auto answer = transport->sendBlocking (request ("GET", "/big?bytes=" + juce::String ((juce::int64) bytes)), 10000);
        EXPECT_EQ (answer.status, read ? 200 : 0) << bytes;
        EXPECT_EQ (answer.tooLarge, ! read) << bytes;
        EXPECT_FALSE (answer.timedOut) << bytes;
        EXPECT_EQ (answer.body.isBinaryData(), read) << bytes;
        if (read && answer.body.isBinaryData())
            EXPECT_EQ (answer.body.getBinaryData()->getSize(), bytes);
    }
}

// ---- no answer ----

TEST_F (HttpTransportTest, TheDeadlineCoversTheWholeExchange)
{
    for (const char* path : { "/silent", "/stall" })
    {
        // Nothing of an unfinished exchange may be handed over: the status stays 0, the body void,
        // and only timedOut tells the reason.
        const auto answer = transport->sendBlocking (request ("GET", path), 400);
        EXPECT_EQ (answer.status, 0) << path;
        EXPECT_TRUE (answer.timedOut) << path;
        EXPECT_TRUE (answer.body.isVoid()) << path;
    }
}

TEST_F (HttpTransportTest, ARefusedConnectionIsNoAnswerButNoTimeOut)
{
    juce::StreamingSocket listener;
    // Port 0 lets the system pick a free port. Closing the listener leaves a port where nobody
    // listens, so connecting is refused rather than left waiting.
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    const auto closedPort = listener.getBoundPort();
    listener.close();

    HttpTransport elsewhere ("http://127.0.0.1:" + juce::String (closedPort) + "/v1", messages.function());
    const auto answer = elsewhere.sendBlocking (request ("GET", "/echo"), 5000);
    EXPECT_EQ (answer.status, 0);
    EXPECT_FALSE (answer.timedOut);
}

TEST_F (HttpTransportTest, NoCallbackRunsOnceDestructionBegan)
{
    bool silentAnswered = false, answeredAnswered = false;
    int echoed = 0;
    transport->send (request ("GET", "/silent"), [&] (HttpResponse) { silentAnswered = true; });
    transport->send (request ("GET", "/echo"), [&] (HttpResponse) { ++echoed; });
    ASSERT_TRUE (messages.runUntil ([&] { return echoed == 1; })); // the silent one is with a worker by now

    transport->send (request ("GET", "/echo"), [&] (HttpResponse) { answeredAnswered = true; });
    // Waits without running the queue, so the finished answer is still inside it when the
    // transport goes.
    ASSERT_TRUE (messages.waitForQueued (1)); // answered and posted, not yet run

    transport.reset();
    // The posted callback is run after the transport has gone, so it must notice this and call
    // nothing.
    messages.runQueued();
    EXPECT_FALSE (silentAnswered);
    EXPECT_FALSE (answeredAnswered);
}

struct StuckCase
{
    const char* name;
    SilentListener::Mode mode;
    const char* scheme;
};

// Does not build on HttpTransportTest, because it needs a listener that stays silent instead of
// the answering server; it therefore sets no_proxy itself.
class StuckRequest : public ::testing::TestWithParam<StuckCase> {};

TEST_P (StuckRequest, DestructionEndsItAtOnce)
{
    const auto& c = GetParam();
    setenv ("no_proxy", "*", 1);
    SilentListener silent (c.mode);
    ASSERT_TRUE (silent.ok());
    PostQueue messages;
    auto transport = std::make_unique<HttpTransport> (juce::String (c.scheme) + "://127.0.0.1:" + juce::String (silent.port()) + "/v1",
                                                      messages.function());
    bool answered = false;
    transport->send (request ("GET", "/echo"), [&] (HttpResponse) { answered = true; });
    // Only this mode accepts a connection that can be waited for; with connectsNever the sleep
    // below is all there is.
    if (c.mode == SilentListener::answersNever)
        ASSERT_TRUE (silent.connected (5000));
    std::this_thread::sleep_for (std::chrono::milliseconds (300)); // the worker waits inside the library by now

    const auto start = std::chrono::steady_clock::now();
    transport.reset();
    // Destruction must interrupt the wait inside the worker: sitting out a request's time limit
    // would exceed this bound.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (500));
    messages.runQueued();
    EXPECT_FALSE (answered);
}

// With https on a listener that never answers, the connection stands but the handshake gets no
// reply, so the wait happens at a different stage.
INSTANTIATE_TEST_SUITE_P (Waits, StuckRequest, ::testing::Values (
    StuckCase { "Connecting", SilentListener::connectsNever, "http" },
    StuckCase { "AwaitingTheAnswer", SilentListener::answersNever, "http" },
    StuckCase { "AwaitingTheTlsHandshake", SilentListener::answersNever, "https" }),
    [] (const auto& info) { return std::string (info.param.name); });

// ---- TLS ----

struct TlsCase
{
    const char* name;
    const char* certificate;
    const char* host;
    // When false, the transport gets an empty file and knows nothing of the test root.
    bool trustTestCa;
    bool passes;
};

class HttpsTest : public ::testing::WithParamInterface<TlsCase>, public HttpTransportTest
{
protected:
    // GetParam is static in GoogleTest, so the case can already be read while the base class is
    // being constructed.
    HttpsTest()
        : HttpTransportTest (certificates().serverOptions (GetParam().certificate), "https", GetParam().host,
                             GetParam().trustTestCa ? certificates().ca() : juce::File())
    {
    }

    // Made on first use and shared by all cases. It has to be static, because the constructor
    // needs it before any member exists.
    static TestCertificates& certificates()
    {
        static TestCertificates made;
        return made;
    }
};

TEST_P (HttpsTest, VerifiesTheServerAgainstTheTrustedRoots)
{
    ASSERT_TRUE (certificates().ok());
    const auto& c = GetParam();
    const auto answer = sendAndWait (request ("GET", "/echo"));
    // A failed verification looks like any other missing answer: status 0 and no time-out.
    EXPECT_EQ (answer.status, c.passes ? 200 : 0);
    EXPECT_FALSE (answer.timedOut);
    if (c.passes && juce::String (c.host) == "localhost")
        EXPECT_EQ (answer.body["sni"].toString(), "localhost");
}

// The same good certificate passes by name and by address but fails without its root. The last two
// fail although the root is given, so the cause lies in the certificate itself.
INSTANTIATE_TEST_SUITE_P (Certificates, HttpsTest, ::testing::Values (
    TlsCase { "GoodByName", "good", "localhost", true, true },
    TlsCase { "GoodByAddress", "good", "127.0.0.1", true, true },
    TlsCase { "GoodButCaNotGiven", "good", "localhost", false, false },
    TlsCase { "Untrusted", "untrusted", "localhost", true, false },
    TlsCase { "Mismatched", "mismatched", "localhost", true, false }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace
