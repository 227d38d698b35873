#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace ravu::test
{

/** A UDP socket on loopback that takes DNS queries and never answers them. hasQuery() tells
    whether a query arrived, so a test knows its resolver is waiting. Test thread only. */
struct SilentDnsServer
{
    SilentDnsServer()
    {
        fd = ::socket (AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
        port = ntohs (address.sin_port);
    }
    ~SilentDnsServer() { ::close (fd); }

    SilentDnsServer (const SilentDnsServer&) = delete;
    SilentDnsServer& operator= (const SilentDnsServer&) = delete;

    std::string servers() const { return "127.0.0.1:" + std::to_string (port); }

    /** Waits at most timeoutMs for a query. */
    bool hasQuery (int timeoutMs) const
    {
        pollfd waiting { fd, POLLIN, 0 };
        return ::poll (&waiting, 1, timeoutMs) == 1;
    }

    int fd = -1;
    int port = 0;
};

} // namespace ravu::test
