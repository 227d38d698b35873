#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace ravu::test
{

/** A TCP listener on loopback that never accepts, with its backlog filled: the system drops
    every further connection request, so a connect to port() never completes. Test thread only. */
class StalledTcpListener
{
public:
    StalledTcpListener()
    {
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof address;

        if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof address) != 0 || ::listen (listener, 0) != 0
            || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
            return;

        // Connections complete until the backlog is full; the first one that stalls proves it.
        for (int i = 0; i < 8; ++i)
        {
            const int filler = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            fillers.push_back (filler);
            ::connect (filler, reinterpret_cast<sockaddr*> (&address), sizeof address);
            pollfd connecting { filler, POLLOUT, 0 };

            if (::poll (&connecting, 1, 200) == 0)
            {
                port = ntohs (address.sin_port);
                return;
            }
        }
    }

    ~StalledTcpListener()
    {
        for (const int fd : fillers)
            ::close (fd);

        ::close (listener);
    }

    StalledTcpListener (const StalledTcpListener&) = delete;
    StalledTcpListener& operator= (const StalledTcpListener&) = delete;

    /** 0 when the backlog could not be filled. */
    int port = 0;

private:
    int listener = -1;
    std::vector<int> fillers;
};

} // namespace ravu::test
