#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace ravu::test
{

/** A loopback socket of the given type bound to a port the system chose; closed with the object. */
class LoopbackSocket
{
public:
    explicit LoopbackSocket (int type)
    {
        fd = ::socket (AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd >= 0 && ::bind (fd, reinterpret_cast<sockaddr*> (&address), length) == 0
            && ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) == 0)
            portNumber = ntohs (address.sin_port);
    }

    ~LoopbackSocket()
    {
        if (fd >= 0)
            ::close (fd);
    }

    LoopbackSocket (const LoopbackSocket&) = delete;
    LoopbackSocket& operator= (const LoopbackSocket&) = delete;

    int port() const { return portNumber; }
    int handle() const { return fd; }

    /** Waits up to timeoutMs for something to read (a datagram, a connection to accept). */
    bool readable (int timeoutMs) const
    {
        pollfd p { fd, POLLIN, 0 };
        return ::poll (&p, 1, timeoutMs) == 1;
    }

private:
    int fd = -1;
    int portNumber = 0;
};

/** A DNS server on loopback that takes queries and never answers them. */
class SilentDnsServer
{
public:
    int port() const { return socket.port(); }
    std::string servers() const { return "127.0.0.1:" + std::to_string (port()); }

    /** Waits up to timeoutMs for a query to arrive. */
    bool queried (int timeoutMs) const { return socket.readable (timeoutMs); }

private:
    LoopbackSocket socket { SOCK_DGRAM };
};

/** A TCP listener on loopback that never accepts. With `answersNever` the system completes the
    connection and then nothing is ever sent; with `connectsNever` its accept queue is filled
    first, so the system drops every further connection request and a connect never completes. */
class SilentListener
{
public:
    enum Mode { answersNever, connectsNever };

    explicit SilentListener (Mode m) : mode (m)
    {
        ::listen (socket.handle(), m == connectsNever ? 0 : 16);
        if (m != connectsNever)
            return;

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = htons ((uint16_t) socket.port());
        for (auto& filler : fillers)
        {
            filler = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect (filler, reinterpret_cast<sockaddr*> (&address), sizeof address);
        }
        queueFull = socket.readable (2000);
    }

    ~SilentListener()
    {
        for (int filler : fillers)
            if (filler >= 0)
                ::close (filler);
    }

    /** False when the accept queue could not be filled. */
    bool ok() const { return socket.port() != 0 && (mode != connectsNever || queueFull); }
    int port() const { return socket.port(); }

    /** With `answersNever`: waits up to timeoutMs for a client's connection to be complete. */
    bool connected (int timeoutMs) const { return socket.readable (timeoutMs); }

private:
    Mode mode;
    LoopbackSocket socket { SOCK_STREAM };
    int fillers[2] { -1, -1 };
    bool queueFull = false;
};

} // namespace ravu::test
