#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace jamnet
{

/** A small jam server on loopback: the server side of what Client speaks (logins, groups with
    their passwords, peer notices, the UDP address query and pings), with the real server's
    rules for refusals. It lets a development world run rooms without a server of its own.
    @code
    jamnet::Server server;
    if (server.start (10999).empty() || server.start (0).empty()) ... server.port() ...
    @endcode
    start() and stop() on one thread; the server's own thread, named "RAVU jam server", does
    all the rest. */
class Server
{
public:
    /** What the server grants a connection that has not logged in yet. */
    struct Config
    {
        /** Closed when no login came by then: a client logs in as soon as its 5 s UDP address
            query is answered, so twice that is room enough and a held connection soon goes. */
        int loginTimeoutMs = 10000;
        /** At most this many at once; a further one is closed on arrival. Connections that
            have logged in do not count, so idle ones never cost a member its place. */
        int maxWaitingConnections = 64;
    };

    Server();
    explicit Server (Config config);
    ~Server();

    Server (const Server&) = delete;
    Server& operator= (const Server&) = delete;

    /** Listens on 127.0.0.1 at the port for TCP and UDP both (0: a port the system picks that
        is free for both) and starts serving. Returns an empty text, else the error text;
        a server already running is stopped first. */
    std::string start (int port);

    /** Closes every connection and the sockets; joins the thread. */
    void stop();

    /** The port being served, 0 when stopped. */
    int port() const noexcept { return servedPort; }

private:
    Config config;
    struct State;
    std::unique_ptr<State> state;
    std::thread thread;
    int servedPort = 0;
};

} // namespace jamnet
