#include "engine/host/UdpSocket.h"

#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ravu::engine
{
namespace
{
    int bufferSize (int handle, int option)
    {
        int bytes = 0;
        socklen_t length = sizeof (bytes);
        return ::getsockopt (handle, SOL_SOCKET, option, &bytes, &length) == 0 ? bytes : 0;
    }
}

UdpSocket::~UdpSocket()
{
    close();
}

bool UdpSocket::open (int port, int bufferBytes)
{
    close();
    lastError.clear();

    if (port < 0 || port > 65535)
    {
        lastError = "port " + juce::String (port) + " out of range";
        return false;
    }

    handle = ::socket (AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

    if (handle < 0)
        return fail ("socket");

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_ANY);
    address.sin_port = htons (uint16_t (port));

    if (::bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
        return fail ("bind");

    waitSet = ::epoll_create1 (EPOLL_CLOEXEC);
    epoll_event readable { EPOLLIN, { .fd = handle } };

    if (waitSet < 0 || ::epoll_ctl (waitSet, EPOLL_CTL_ADD, handle, &readable) != 0)
        return fail ("epoll");

    // The system may give less than asked (or report double); buffers() tells what it gave.
    ::setsockopt (handle, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof (bufferBytes));
    ::setsockopt (handle, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof (bufferBytes));

    socklen_t length = sizeof (address);

    if (::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        return fail ("getsockname");

    boundPort = ntohs (address.sin_port);
    return true;
}

bool UdpSocket::fail (const char* step)
{
    lastError = juce::String (step) + ": " + juce::String::fromUTF8 (std::strerror (errno));
    close();
    return false;
}

void UdpSocket::close()
{
    for (auto* descriptor : { &waitSet, &handle })
    {
        if (*descriptor >= 0)
            ::close (*descriptor);

        *descriptor = -1;
    }

    watchedEvent = -1;
    boundPort = 0;
}

UdpSocket::Buffers UdpSocket::buffers() const noexcept
{
    return { bufferSize (handle, SO_RCVBUF), bufferSize (handle, SO_SNDBUF) };
}

void UdpSocket::waitReadable (int timeoutMs, WakeEvent& wakeUp) noexcept
{
    if (waitSet < 0)
    {
        wakeUp.wait (timeoutMs);
        return;
    }

    if (const auto event = wakeUp.descriptor(); event != watchedEvent && event >= 0)
    {
        if (watchedEvent >= 0)
            ::epoll_ctl (waitSet, EPOLL_CTL_DEL, watchedEvent, nullptr);

        epoll_event readable { EPOLLIN, { .fd = event } };
        watchedEvent = ::epoll_ctl (waitSet, EPOLL_CTL_ADD, event, &readable) == 0 ? event : -1;
    }

    epoll_event ready[2];
    const auto count = ::epoll_wait (waitSet, ready, 2, timeoutMs);

    for (int i = 0; i < count; ++i)
        if (ready[i].data.fd == watchedEvent)
            wakeUp.wait (0);
}

int UdpSocket::receiveMany (uint8_t* buffers, int capacity, Received* got, int count) const noexcept
{
    count = count < batchLimit ? count : batchLimit;
    mmsghdr messages[batchLimit] {};
    iovec parts[batchLimit];
    sockaddr_in from[batchLimit];

    for (int i = 0; i < count; ++i)
    {
        parts[i] = { buffers + size_t (i) * size_t (capacity), size_t (capacity) };
        messages[i].msg_hdr.msg_name = &from[i];
        messages[i].msg_hdr.msg_namelen = sizeof (from[i]);
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }

    // MSG_TRUNC: each length is the datagram's real one, so an oversized one is told apart.
    const auto taken = ::recvmmsg (handle, messages, unsigned (count), MSG_TRUNC, nullptr);

    if (taken < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;

    for (int i = 0; i < taken; ++i)
    {
        const auto& header = messages[i].msg_hdr;
        const auto sender = jamnet::Endpoint::fromSockaddr (reinterpret_cast<sockaddr*> (&from[i]), int (header.msg_namelen))
                                .value_or (jamnet::Endpoint {});
        const auto length = int (messages[i].msg_len);
        const bool oversized = length > capacity || (header.msg_flags & MSG_TRUNC) != 0;
        got[i] = oversized ? Received { Status::oversized, 0, sender } : Received { Status::datagram, length, sender };
    }

    return taken;
}

int UdpSocket::sendMany (const Outgoing* datagrams, int count) const noexcept
{
    int whole = 0;

    for (int start = 0; start < count;)
    {
        const auto batch = count - start < batchLimit ? count - start : batchLimit;
        mmsghdr messages[batchLimit] {};
        iovec parts[batchLimit];
        sockaddr_in to[batchLimit];

        for (int i = 0; i < batch; ++i)
        {
            const auto& d = datagrams[start + i];
            d.to.toSockaddr (to[i]);
            parts[i] = { const_cast<uint8_t*> (d.data), size_t (d.size) };
            messages[i].msg_hdr.msg_name = &to[i];
            messages[i].msg_hdr.msg_namelen = sizeof (to[i]);
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }

        const auto sent = ::sendmmsg (handle, messages, unsigned (batch), 0);

        for (int i = 0; i < sent; ++i)
            whole += messages[i].msg_len == unsigned (datagrams[start + i].size) ? 1 : 0;

        // The first datagram not taken is the one the system refused: skip it, send the rest.
        start += sent > 0 ? sent : 1;
    }

    return whole;
}

bool UdpSocket::sendTo (const uint8_t* data, int size, jamnet::Endpoint to) const noexcept
{
    sockaddr_in address;
    to.toSockaddr (address);
    const auto sent = ::sendto (handle, data, size_t (size), 0, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    return sent == ssize_t (size);
}

} // namespace ravu::engine
