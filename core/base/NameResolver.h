#pragma once

#include <sys/socket.h>

#include <atomic>
#include <string>
#include <vector>

namespace ravu::core
{

/** Host-name resolution that a stop can interrupt. The system's getaddrinfo cannot be cancelled,
    so a thread inside it outlives any stop; this resolver runs the query on the caller's thread
    with c-ares and waits in poll on the query's sockets and on a wake-up descriptor.

    resolve() is called by one thread at a time (the owner's worker); cancel() may be called from
    any thread and makes the running and every later resolve() return "cancelled" at once, until
    reset(). Literal addresses and /etc/hosts names are answered without a query. */
class NameResolver
{
public:
    struct Address
    {
        sockaddr_storage storage {};
        socklen_t length = 0;
    };

    /** servers: "host:port,..." to ask instead of the system's (tests); empty for the system's. */
    explicit NameResolver (std::string servers = {});
    ~NameResolver();

    NameResolver (const NameResolver&) = delete;
    NameResolver& operator= (const NameResolver&) = delete;

    /** The addresses of host for port (IPv4 before IPv6, as stream sockets), or false with an
        error text. Gives up after timeoutMs. */
    bool resolve (const std::string& host, int port, std::vector<Address>& out, std::string& error,
                  int timeoutMs = 5000);

    void cancel();
    void reset();
    bool isCancelled() const { return cancelled.load(); }

private:
    std::string servers;
    int wakeFd = -1;
    std::atomic<bool> cancelled { false };
};

} // namespace ravu::core
