#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sockaddr;
struct sockaddr_in;

/** The jam-server client: everything other libraries use of it is declared in this header. */
namespace jamnet
{

class ClientLoop;
struct Channels;

/** An IPv4 address and port, both in host byte order. Address 0 or port 0 means "no endpoint".
    A plain value; the conversions allocate nothing except ipText(). */
struct Endpoint
{
    uint32_t ip = 0;
    uint16_t port = 0;

    bool isValid() const noexcept { return ip != 0 && port != 0; }
    bool operator== (const Endpoint&) const = default;

    /** One 64-bit number per endpoint (0 for the invalid one), for lock-free comparison. */
    uint64_t key() const noexcept { return isValid() ? (uint64_t (ip) << 16) | port : 0; }

    /** The address alone in dotted-decimal form, "127.0.0.1". */
    std::string ipText() const;

    /** Strict dotted-decimal IPv4 text (four numbers 0..255, no signs or spaces); nullopt otherwise. */
    static std::optional<uint32_t> parseIp (std::string_view text) noexcept;

    /** An endpoint from a text address and a port; invalid when either is out of range. */
    static Endpoint fromText (std::string_view ipText, int port) noexcept;

    /** Reads an IPv4 socket address; nullopt for any other family or a short length. */
    static std::optional<Endpoint> fromSockaddr (const sockaddr* address, int length) noexcept;

    /** Fills an IPv4 socket address. */
    void toSockaddr (sockaddr_in& out) const noexcept;
};

/** What the client reports; the numbers are the event types its callers switch on. */
enum class EventType : int
{
    connect = 2,          // result and error text of the login (or of the connection attempt)
    disconnect = 3,       // result > 0 after disconnect(), 0 when the server was lost or never answered over UDP
    groupJoin = 4,        // group, result, error text of the server's answer
    groupLeave = 5,       // group, result, error text of the server's answer
    peerJoin = 9,         // group, user and the peer's confirmed UDP address
    peerJoinFailed = 10,  // group, user and the peer's public address: the peer never answered
    peerLeave = 11        // group, user and the peer's confirmed (else public) address
};

/** One event record. result > 0 means success. */
struct Event
{
    EventType type = EventType::connect;
    int result = 0;
    std::string errorText, group, user;
    Endpoint address;
};

/** The client's time limits and intervals; tests shorten them. */
struct Timing
{
    int connectTimeoutMs = 5000;     // name lookup, then TCP connect
    int replyTimeoutMs = 5000;       // no UDP reply, or then no login answer: "timed out"
    int peerTimeoutMs = 5000;        // peer handshake without a ping: peer join failed
    int handshakeIntervalMs = 100;   // address queries and handshake pings
    int pingIntervalMs = 10000;      // pings to the server and to confirmed peers
    // A server link that leaves what we send unacknowledged this long, or stays silent to the
    // system's probes of an idle connection, is lost: well above a slow link's delays and the
    // pings' interval, far below the system's own quarter of an hour.
    int unacknowledgedTimeoutMs = 30000;
};

/** Looks up the server's host name for the run loop, on the loop's thread. cancel() comes from
    whichever thread calls Client::quit() and makes the running and every later resolve() return
    false at once, so that a stop never waits for a name server. */
class Resolver
{
public:
    virtual ~Resolver() = default;

    /** The host's IPv4 address in host order, or false with an error text; gives up after timeoutMs. */
    virtual bool resolve (const std::string& host, uint32_t& address, std::string& error, int timeoutMs) = 0;

    virtual void cancel() noexcept = 0;
};

/** The jam server client: one TCP connection to the server (login, group join and leave, peer
    notices, pings) plus the UDP messages to the server and between peers, which travel through
    the caller's UDP socket.

    Threads, one role each:
    - run() is the client's own loop on a thread of its own; quit() (any thread) ends it, also
      while it looks up a name or connects.
    - handleMessage() on the thread that receives the UDP socket's datagrams;
    - send() on the thread that sends, which calls the send function for every queued datagram;
    - connect(), disconnect(), joinGroup(), leaveGroup(), eventsPending() and pollEvents() on
      one controlling thread (the message thread).
    handleMessage() and send() never lock, block or allocate. Requests and events pass through
    queues; the requests answer at once whether they were queued and report their outcome as
    events. A server message with wrong tags or texts that are not UTF-8 is ignored whole; a
    server that sends or holds back more than the connection buffers is disconnected.
    Destroy the client only after run() has returned (or was never called).
    @code
    jamnet::Client client (socketState, sendDatagram, localUdpPort, {}, std::move (resolver));
    std::thread loop ([&] { client.run(); });
    client.connect ("jam.example", 10999, "user", "password");   // later: EventType::connect
    ...
    client.quit();
    loop.join();
    @endcode */
class Client
{
public:
    /** Called on the sending thread; returns `size` when the whole datagram was sent, else -1. */
    using SendFunction = int (*) (void* user, const uint8_t* data, int size, const sockaddr* address, int addressLength);
    using EventFunction = void (*) (void* user, const Event& event);
    /** Called with the user it was set with; must not block. */
    using NotifyFunction = void (*) (void* user) noexcept;

    /** Answers of the requests and of handleMessage(). */
    static constexpr int queued = 1, notNow = 0, invalidArgument = -1;
    static constexpr int taken = 1, notOurs = 0, malformed = -1;

    /** `user` is handed back to the send function; `localUdpPort` is the caller's UDP socket's
        port. Without a resolver only dotted-decimal IPv4 hosts can be reached. */
    Client (void* user, SendFunction send, int localUdpPort, Timing timing = {}, std::unique_ptr<Resolver> resolver = nullptr);
    ~Client();

    Client (const Client&) = delete;
    Client& operator= (const Client&) = delete;

    /** Called on the loop's thread whenever it queued a datagram for send(), so that the sending
        thread can sleep until then. Set before run(). */
    void setSendNotify (NotifyFunction notify) noexcept;

    /** Called on the loop's thread, with `user`, after each event it published, so that the
        controlling thread can sleep until eventsPending(). Set before run(). */
    void setEventNotify (NotifyFunction notify, void* user) noexcept;

    /** The loop: returns only after quit(). Own thread. */
    void run();

    /** Ends run(), at once or as soon as it starts; closes the connection without events. Any thread. */
    void quit() noexcept;

    /** Connects and logs in (then EventType::connect, or EventType::disconnect "timed out" when
        the server never answers over UDP; a login answer that never comes gives a connect event
        "timed out"). notNow while connecting or connected;
        invalidArgument for an empty host or user, a port outside 1..65535, or text with NUL. */
    int connect (std::string_view host, int port, std::string_view user, std::string_view password);

    /** Closes a made connection (then EventType::disconnect with result 1); notNow without one. */
    int disconnect();

    /** Asks to join (then EventType::groupJoin); notNow while not connected. */
    int joinGroup (std::string_view group, std::string_view password);

    /** Asks to leave (then EventType::groupLeave) and drops the group's peers at once, without
        peer-leave events; notNow while not connected. */
    int leaveGroup (std::string_view group);

    /** One datagram from the UDP socket: taken, notOurs (other senders' or other kinds of
        traffic, bundles, non-IPv4 senders) or malformed. UDP receive thread. */
    int handleMessage (const uint8_t* data, int size, const sockaddr* sender, int senderLength) noexcept;

    /** Hands every queued datagram to the send function; returns how many it sent whole. Those
        it refused are counted by failedSends(). UDP send thread. */
    int send() noexcept;

    /** Datagrams the send function refused since construction. Any thread. */
    uint64_t failedSends() const noexcept;

    bool eventsPending() const noexcept;

    /** Hands every pending event, oldest first, to the function; returns how many. */
    int pollEvents (EventFunction function, void* user);

    /** The random token (>= 1) this client logs in with and its peers know it by. */
    int64_t token() const noexcept { return ownToken; }

private:
    void* sendUser;
    SendFunction sendFunction;
    int64_t ownToken;
    std::unique_ptr<Resolver> resolver;
    std::unique_ptr<Channels> channels;
    std::unique_ptr<ClientLoop> loop;
};

} // namespace jamnet
