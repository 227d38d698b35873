#pragma once

#include "jamnet/Event.h"

#include <cstdint>
#include <memory>
#include <string_view>

struct sockaddr;

namespace jamnet
{

class ClientLoop;
struct Channels;

/** The client's time limits and intervals; tests shorten them. */
struct Timing
{
    int connectTimeoutMs = 5000;     // TCP connect
    int replyTimeoutMs = 5000;       // no UDP reply, or then no login answer: "timed out"
    int peerTimeoutMs = 5000;        // peer handshake without a ping: peer join failed
    int handshakeIntervalMs = 100;   // address queries and handshake pings
    int pingIntervalMs = 10000;      // pings to the server and to confirmed peers
};

/** The jam server client: one TCP connection to the server (login, group join and leave, peer
    notices, pings) plus the UDP messages to the server and between peers, which travel through
    the caller's UDP socket.

    Threads, one role each:
    - run() is the client's own loop on a thread of its own; quit() (any thread) ends it.
    - handleMessage() on the thread that receives the UDP socket's datagrams;
    - send() on the thread that sends, which calls the send function for every queued datagram;
    - connect(), disconnect(), joinGroup(), leaveGroup(), eventsPending() and pollEvents() on
      one controlling thread (the message thread).
    handleMessage() and send() never lock, block or allocate. Requests and events pass through
    queues; the requests answer at once whether they were queued and report their outcome as
    events. A server message with wrong tags or texts that are not UTF-8 is ignored whole.
    Destroy the client only after run() has returned (or was never called).
    @code
    jamnet::Client client (socketState, sendDatagram, localUdpPort);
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

    /** Answers of the requests and of handleMessage(). */
    static constexpr int queued = 1, notNow = 0, invalidArgument = -1;
    static constexpr int taken = 1, notOurs = 0, malformed = -1;

    /** `user` is handed back to the send function; `localUdpPort` is the caller's UDP socket's port. */
    Client (void* user, SendFunction send, int localUdpPort, Timing timing = {});
    ~Client();

    Client (const Client&) = delete;
    Client& operator= (const Client&) = delete;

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

    /** Sends every queued datagram through the send function; returns how many. UDP send thread. */
    int send() noexcept;

    bool eventsPending() const noexcept;

    /** Hands every pending event, oldest first, to the function; returns how many. */
    int pollEvents (EventFunction function, void* user);

    /** The random token (>= 1) this client logs in with and its peers know it by. */
    int64_t token() const noexcept { return ownToken; }

private:
    void* sendUser;
    SendFunction sendFunction;
    int64_t ownToken;
    std::unique_ptr<Channels> channels;
    std::unique_ptr<ClientLoop> loop;
};

} // namespace jamnet
