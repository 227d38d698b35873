/*
 * Carries JSON messages over a WebSocket whose network work runs on a thread of its own. The
 * transport holds at most one Connection, whose thread resolves the host, connects, does the TLS
 * handshake for wss and the WebSocket handshake, then reads until the connection ends. Calls go
 * down to that thread by posting to its I/O context; events come back through the post function,
 * where a weak pointer and the alive flag decide whether the sink still hears them. Starting a new
 * connection first stops the old one and joins its thread.
 */
#include "core/service/WsTransport.h"

#include "core/base/AppLog.h"
#include "core/base/Json.h"
#include "core/base/Text.h"
#include "core/base/NameResolver.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <thread>

namespace ravu::core
{
namespace
{
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;

/** Largest message taken from the service; a bigger one ends the connection. */
constexpr size_t maxMessageBytes = 16u << 20;

struct Address
{
    bool secure = false;
    // The host has no brackets, as the resolver and the certificate check need it; hostHeader
    // keeps the authority as written, with brackets and port.
    std::string host, hostHeader, target;
    int port = 0;
};

/** "ws://" or "wss://" (any case), a host (an IPv6 one in brackets), an optional port, a path. */
std::optional<Address> parseUrl (const juce::String& url)
{
    Address a;
    a.secure = url.startsWithIgnoreCase ("wss://");
    if (! a.secure && ! url.startsWithIgnoreCase ("ws://"))
        return {};

    const auto rest = url.fromFirstOccurrenceOf ("://", false, false);

    const auto authority = rest.initialSectionNotContaining ("/?");
    juce::String host = authority, port = a.secure ? "443" : "80";
    if (authority.startsWithChar ('['))
    {
        host = authority.substring (1).upToFirstOccurrenceOf ("]", false, false);
        const auto after = authority.fromFirstOccurrenceOf ("]", false, false);
        if (after.startsWithChar (':'))
            port = after.substring (1);
    }
    else if (authority.containsChar (':'))
    {
        // Without brackets the last colon separates the port. A trailing colon, as in
        // "example.com:", leaves the port empty, which is rejected below rather than replaced by
        // the default.
        host = authority.upToLastOccurrenceOf (":", false, false);
        port = authority.fromLastOccurrenceOf (":", false, false);
    }

    // The five-digit limit keeps getIntValue from overflowing. Subtracting one turns the check
    // into the range 1 to 65535: "0" becomes -1 and "65536" becomes 65535, and both are refused.
    if (host.isEmpty() || host.containsAnyOf ("@ ") || ! port.containsOnly ("0123456789") || port.isEmpty()
        || port.length() > 5 || ! juce::isPositiveAndBelow (port.getIntValue() - 1, 65535))
        return {};

    const auto target = rest.substring (authority.length());
    a.host = host.toStdString();
    a.port = port.getIntValue();
    a.hostHeader = authority.toStdString();
    a.target = target.startsWithChar ('/') ? target.toStdString() : "/" + target.toStdString();
    return a;
}

/** Where the system's root certificates are read from; empty when there is none. */
juce::String systemRootSource()
{
    const std::pair<const char*, const char*> places[] {
        { X509_get_default_cert_file_env(), X509_get_default_cert_file() },
        { X509_get_default_cert_dir_env(), X509_get_default_cert_dir() },
    };
    for (const auto& [variable, fallback] : places)
    {
        // A variable that is set replaces the built-in path even when it names nothing that
        // exists; the built-in path is then not tried for that entry. The error_code overload of
        // exists keeps an unreadable path from throwing.
        const char* set = std::getenv (variable);
        const char* path = set != nullptr ? set : fallback;
        std::error_code ec;
        if (std::filesystem::exists (path, ec))
            return path;
    }
    return {};
}

/** What a connection's network side reports, on its own thread. */
class Events
{
public:
    virtual ~Events() = default;
    virtual void opened() = 0;
    virtual void received (const std::string& text) = 0;
    // The code is taken from the peer's close frame and is 0 without one; remote tells a closing
    // by the peer from a connection that just broke.
    virtual void closed (int code, bool remote) = 0;
    // Reports an opening that did not succeed; httpStatus is 0 when no HTTP answer was read.
    virtual void failed (const std::string& reason, int httpStatus) = 0;
};

/** The resolved addresses as the socket layer takes them. */
std::vector<tcp::endpoint> endpointsOf (const std::vector<NameResolver::Address>& found)
{
    std::vector<tcp::endpoint> out;
    for (const auto& a : found)
    {
        tcp::endpoint e;
        // Skips an address that would not fit: the copy below would run past the endpoint's
        // storage.
        if (a.length > e.capacity())
            continue;
        std::memcpy (e.data(), &a.storage, a.length);
        // The copy fills in family, address and port, but the endpoint tracks its length
        // separately, so it has to be set as well.
        e.resize (a.length);
        out.push_back (e);
    }
    return out;
}

/** The texts of the failed steps, joined; empty when none failed. */
std::string failures (std::initializer_list<error_code> steps)
{
    std::string out;
    for (const auto& ec : steps)
        if (ec)
            out += (out.empty() ? "" : "; ") + ec.message();
    return out;
}

/** The network side of one connection; every member runs on the connection's thread. */
class Link
{
public:
    virtual ~Link() = default;
    /** Connects to the first of the addresses that answers, giving up at the deadline. */
    virtual void start (std::vector<tcp::endpoint> found, Clock::time_point deadline) = 0;
    virtual void write (std::string text) = 0;
    virtual void close() = 0;
};

// Moves from opening to open, and to ended when the connection fails or breaks, or to closing when
// the owner stops it. Completion handlers may already be queued when the state changes, so they
// check it before they report anything. The handlers capture a bare this, so the session must
// outlive the run of the I/O context; Connection joins its thread before it destroys the link.
template <bool secure>
class Session final : public Link
{
public:
    Session (asio::io_context& io, ssl::context& tls, Address where, Events& sink)
        : address (std::move (where)), events (sink), deadline (io), ws (makeStream (io, tls))
    {
    }

    void start (std::vector<tcp::endpoint> found, Clock::time_point until) override
    {
        // A stop during the name look-up can post its close ahead of this call.
        if (state != State::opening) // closed before it began
            return;

        deadline.expires_at (until);
        deadline.async_wait ([this] (error_code ec)
        {
            if (! ec && state == State::opening)
            {
                // Closing the socket makes the pending step end with a cancellation error; the
                // flag lets fail() report a time-out instead. The state stays opening here, or
                // fail() would report nothing.
                timedOut = true;
                abort();
            }
        });

        asio::async_connect (socket(), found, [this] (error_code e, const tcp::endpoint&) { connected (e); });
    }

    void write (std::string text) override
    {
        if (state != State::open)
            return;
        // A WebSocket stream allows one write at a time, so texts queue up here in sending order
        // and the completion handler of a write starts the next one.
        outbox.push_back (std::move (text));
        if (! writing)
            writeNext();
    }

    void close() override
    {
        // Leaving the open state first keeps the read handler from reporting the end that this
        // call causes. A connection that is not open has no closing handshake to do, so its socket
        // is closed at once, which also cancels a connect or handshake under way.
        const auto was = std::exchange (state, State::closing);
        if (was != State::open)
            return abort();

        ws.async_close (websocket::close_reason (websocket::close_code::normal, "Normal closure"), [this] (error_code) { abort(); });
        // Bounds the whole closing, a write still under way included, whatever the service does.
        deadline.expires_after (std::chrono::milliseconds (WsTransport::closeWaitMs));
        deadline.async_wait ([this] (error_code ec)
        {
            if (! ec)
                abort();
        });
    }

private:
    enum class State { opening, open, closing, ended };
    using Stream = std::conditional_t<secure, websocket::stream<ssl::stream<tcp::socket>>, websocket::stream<tcp::socket>>;

    static Stream makeStream (asio::io_context& io, ssl::context& tls)
    {
        if constexpr (secure)
            return Stream (io, tls);
        else
            return Stream (io);
    }

    tcp::socket& socket() { return beast::get_lowest_layer (ws); }

    void connected (error_code ec)
    {
        if (ec)
            return fail (ec);

        if constexpr (secure)
        {
            auto* handle = ws.next_layer().native_handle();
            error_code notAnAddress;
            asio::ip::make_address (address.host, notAnAddress);
            // A name is sent as SNI, so that the server can choose its certificate, and is then
            // matched against that certificate. SNI does not carry IP addresses, so an address is
            // checked against the certificate's IP entries instead.
            const bool checked = notAnAddress
                ? SSL_set_tlsext_host_name (handle, address.host.c_str()) == 1 && SSL_set1_host (handle, address.host.c_str()) == 1
                : X509_VERIFY_PARAM_set1_ip_asc (SSL_get0_param (handle), address.host.c_str()) == 1;
            if (! checked)
                return fail (asio::error::invalid_argument);

            // Both this and the expected name must be set before the handshake: verify_peer checks
            // the chain, and the name or address set above ties the certificate to this host.
            ws.next_layer().set_verify_mode (ssl::verify_peer);
            ws.next_layer().async_handshake (ssl::stream_base::client, [this] (error_code e)
            {
                if (e)
                    return fail (e);
                handshake();
            });
        }
        else
        {
            handshake();
        }
    }

    void handshake()
    {
        // A default-constructed permessage_deflate has its client side switched off, so no
        // compression is offered.
        ws.set_option (websocket::permessage_deflate {});
        // Beast's own time-outs stay off during the opening, because the deadline timer already
        // covers it.
        ws.set_option (websocket::stream_base::timeout { websocket::stream_base::none(), websocket::stream_base::none(), false });
        ws.read_message_max (maxMessageBytes);
        ws.async_handshake (answer, address.hostHeader, address.target, [this] (error_code ec)
        {
            // Errors of the WebSocket category come after the service's HTTP answer was read.
            const bool answered = ec.category() == websocket::make_error_code (websocket::error::upgrade_declined).category();
            // A service that declines the upgrade with 401 is reported with status 401; a socket
            // that breaks before an answer gives 0.
            if (ec)
                return fail (ec, answered ? static_cast<int> (answer.result_int()) : 0);
            if (state != State::opening)
                return;

            state = State::open;
            deadline.cancel();
            // From here on the limit bounds a closing handshake that the service begins.
            ws.set_option (websocket::stream_base::timeout { std::chrono::milliseconds (WsTransport::closeWaitMs),
                                                             websocket::stream_base::none(), false });
            // Reported before the first read starts, so the sink hears of the opening ahead of any
            // message.
            events.opened();
            read();
        });
    }

    void read()
    {
        ws.async_read (buffer, [this] (error_code ec, size_t)
        {
            if (state != State::open)
                return;

            if (ec)
            {
                // A failed read is the one place where the end of an open connection is reported;
                // a failed write just empties the queue. With no further read started and the
                // socket closed, the I/O context runs out of work and the thread ends.
                state = State::ended;
                const auto code = static_cast<int> (ws.reason().code);
                const bool remote = ec == websocket::error::closed || code != websocket::close_code::none;
                events.closed (code, remote);
                abort();
                return;
            }

            events.received (beast::buffers_to_string (buffer.data()));
            // Each read appends to the buffer, so without this the next message would arrive with
            // the previous one in front of it.
            buffer.consume (buffer.size());
            read();
        });
    }

    void writeNext()
    {
        writing = true;
        ws.text (true);
        // The buffer points into the front string, which therefore stays in the queue until the
        // write completes. Adding to the back of a deque does not move it.
        ws.async_write (asio::buffer (outbox.front()), [this] (error_code ec, size_t)
        {
            writing = false;
            outbox.pop_front();
            if (ec || state != State::open)
                outbox.clear();
            else if (! outbox.empty())
                writeNext();
        });
    }

    void fail (error_code ec, int httpStatus = 0)
    {
        // Errors that follow from close() arrive in the closing state and are dropped here.
        if (state != State::opening)
            return;

        state = State::ended;
        abort();
        events.failed (timedOut ? error_code (beast::error::timeout).message() : ec.message(), httpStatus);
    }

    void abort()
    {
        // Closing the socket ends the pending operations with an error. Calling this again does no
        // harm, and the error of closing a closed socket is ignored.
        error_code ignored;
        deadline.cancel();
        socket().close (ignored);
    }

    Address address;
    Events& events;
    asio::steady_timer deadline;
    Stream ws;
    websocket::response_type answer;
    beast::flat_buffer buffer;
    std::deque<std::string> outbox;
    State state = State::opening;
    bool writing = false;
    bool timedOut = false;
};
} // namespace

/** One connection: its thread with its own I/O context, and the flags that decide whether its
    events still reach the sink. */
class WsTransport::Connection : public std::enable_shared_from_this<Connection>, private Events
{
public:
    Connection (RealtimeTransport::Sink* target, PostFunction postFunction, const std::string& nameServers)
        : sink (target), post (std::move (postFunction)), resolver (nameServers)
    {
    }

    ~Connection() override
    {
        // Destroying a joinable std::thread would terminate the process.
        if (thread.joinable())
            thread.join();
    }

    /** Message thread: sets up the connection and starts its thread. */
    void start (const juce::String& url, const juce::File& extraCaFile)
    {
        const auto address = parseUrl (url);
        // Failures in here go through the post function like network errors, so the sink gets its
        // closed() call the same way. The object must already be owned by a shared_ptr, since
        // deliver() relies on weak_from_this().
        if (! address)
            return failed ("잘못된 주소", 0);

        if (address->secure)
        {
            error_code systemRoots, extraRoots;
            tls.set_default_verify_paths (systemRoots);
            // The extra file adds to the system's roots and does not replace them.
            if (extraCaFile.existsAsFile())
                tls.load_verify_file (extraCaFile.getFullPathName().toStdString(), extraRoots);
            if (const auto reason = failures ({ systemRoots, extraRoots }); ! reason.empty())
                return failed (reason, 0);
            link = std::make_unique<Session<true>> (io, tls, *address, events());
        }
        else
        {
            link = std::make_unique<Session<false>> (io, tls, *address, events());
        }

        // The link is in place before the thread starts, so send() and stop() can use it without a
        // lock.
        thread = std::thread ([this, host = address->host, port = address->port]
        {
            juce::Thread::setCurrentThreadName ("RAVU ws");
            // One limit covers resolving, connecting and both handshakes.
            const auto until = Clock::now() + std::chrono::seconds (WsTransport::handshakeTimeoutSeconds);
            std::vector<NameResolver::Address> found;
            std::string error;
            if (! resolver.resolve (host, port, found, error, WsTransport::handshakeTimeoutSeconds * 1000))
                return failed (error, 0);

            // Posted before run(), which would return at once with nothing to do.
            asio::post (io, [this, endpoints = endpointsOf (found), until]() mutable { link->start (std::move (endpoints), until); });
            io.run();
        });
    }

    /** Message thread: queues one text frame. */
    void send (std::string text)
    {
        asio::post (io, [this, text = std::move (text)]() mutable { link->write (std::move (text)); });
    }

    /** Message thread: silences the connection, interrupts its name look-up, closes it and
        waits for its thread to end. */
    void stop()
    {
        // Cleared first, so that nothing caused by the steps below reaches the sink. The join
        // makes the caller wait for the closing handshake of an open connection, which closeWaitMs
        // bounds, and it must not happen on the connection's own thread.
        alive = false;
        resolver.cancel();
        if (link != nullptr)
            asio::post (io, [this] { link->close(); });
        if (thread.joinable())
            thread.join();
    }

    bool isOpen() const { return open; }

private:
    // Events is a private base, so the conversion has to happen inside this class and not within
    // make_unique.
    Events& events() { return *this; }

    void opened() override
    {
        open = true;
        deliver ([] (Connection& c) { c.sink->opened(); });
    }

    void received (const std::string& text) override
    {
        // Parsing happens on the connection's thread to keep it off the message thread. Text that
        // is not JSON, or is a bare value such as 42, is dropped without a report.
        juce::var value;
        if (parseJson (text.data(), text.size(), value).wasOk()
            && (value.isObject() || value.isArray()))
            deliver ([value] (Connection& c) { c.sink->messageReceived (value); });
    }

    void closed (int code, bool remote) override
    {
        open = false;
        // The exchange lets one of closed() and failed() through, once per connection. A close by
        // the service with code 4001 reaches the sink as 4001, a broken socket as 0.
        if (! closeReported.exchange (true))
            deliver ([code = remote ? code : 0] (Connection& c) { c.sink->closed (code); });
    }

    void failed (const std::string& reason, int httpStatus) override
    {
        open = false;
        if (closeReported.exchange (true))
            return;

        const auto text = juce::String::fromUTF8 (reason.data(), static_cast<int> (reason.size()))
                          + " (HTTP " + juce::String (httpStatus) + ")";
        deliver ([text] (Connection& c)
        {
            AppLog::write ("realtime", juce::String::fromUTF8 ("WebSocket 연결 실패: ") + text);
            c.sink->closed (0);
        });
    }

    /** Posts fn to the message thread, where it runs only while this connection is still wanted. */
    void deliver (std::function<void (Connection&)> fn)
    {
        if (! alive)
            return;

        post ([weak = weak_from_this(), fn = std::move (fn)]
        {
            // Checked again because stop() may have run since the post. The locked pointer also
            // keeps the connection alive when the sink reacts by connecting or disconnecting,
            // which drops the transport's own reference in the middle of the callback.
            if (const auto c = weak.lock(); c != nullptr && c->alive && c->sink != nullptr)
                fn (*c);
        });
    }

    RealtimeTransport::Sink* const sink;
    // These flags are atomic because both threads use them: stop() clears alive on the message
    // thread while deliver() reads it on the connection's, and isOpen() reads what the network
    // side sets.
    std::atomic<bool> alive { true };
    std::atomic<bool> closeReported { false };
    std::atomic<bool> open { false };
    PostFunction post;
    NameResolver resolver;
    asio::io_context io;
    ssl::context tls { ssl::context::tls_client };
    std::unique_ptr<Link> link;
    std::thread thread;
};

WsTransport::WsTransport (juce::String realtimeUrl, PostFunction postFunction, juce::File extraCa, std::string servers)
    : url (std::move (realtimeUrl)), post (std::move (postFunction)), extraCaFile (std::move (extraCa)),
      nameServers (std::move (servers))
{
    jassert (post != nullptr);
}

WsTransport::~WsTransport()
{
    drop();
}

void WsTransport::connect (Sink* sink)
{
    drop();

    // OpenSSL does not treat missing default certificate locations as an error, so the log
    // mentions it here; the connection is attempted all the same.
    const bool secure = url.startsWithIgnoreCase ("wss://");
    const auto note = secure && systemRootSource().isEmpty()
                          ? juce::String::fromUTF8 (" (루트 인증서를 찾지 못함: 연결이 실패할 수 있음)")
                          : juce::String();
    AppLog::write ("realtime", juce::String::fromUTF8 ("WebSocket 연결 시작: ") + url + note);

    // Stored before start(), which needs the shared ownership to deliver even an immediate
    // failure.
    current = std::make_shared<Connection> (sink, post, nameServers);
    current->start (url, extraCaFile);
}

void WsTransport::sendMessage (const juce::var& message)
{
    // The connection may end between this check and the write; the session then discards the text
    // itself. The JSON is written on a single line.
    if (current != nullptr && current->isOpen())
        current->send (juce::JSON::toString (message, true, 15).toStdString());
}

void WsTransport::disconnect()
{
    drop();
}

void WsTransport::drop()
{
    // The move empties current before the wait in stop(), and the local pointer keeps the
    // connection alive until its thread has been joined. With no connection this does nothing.
    if (const auto dropped = std::move (current))
        dropped->stop();
}

} // namespace ravu::core
