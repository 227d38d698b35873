#include "engine/host/UdpSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ravu::engine
{
namespace
{
    /** What one segmented message may carry: an IPv4 datagram's payload. */
    constexpr int segmentedBytesLimit = 65507;

    /** Asks the system to cut the message's bytes into datagrams of segmentSize bytes each. */
    void askToSegment (msghdr& header, char* control, int segmentSize) noexcept
    {
        header.msg_control = control;
        header.msg_controllen = CMSG_SPACE (sizeof (uint16_t));
        auto* message = CMSG_FIRSTHDR (&header);
        message->cmsg_level = SOL_UDP;
        message->cmsg_type = UDP_SEGMENT;
        message->cmsg_len = CMSG_LEN (sizeof (uint16_t));
        const auto size = uint16_t (segmentSize);
        std::memcpy (CMSG_DATA (message), &size, sizeof (size));
    }

    unsigned bytesOf (const UdpSocket::Outgoing* datagrams, int count) noexcept
    {
        unsigned bytes = 0;

        for (int i = 0; i < count; ++i)
            bytes += unsigned (datagrams[i].size);

        return bytes;
    }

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
    segmenting.store (true, std::memory_order_relaxed);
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
    int whole = 0, singlyBefore = 0;

    for (int start = 0; start < count;)
    {
        mmsghdr messages[batchLimit] {};
        iovec parts[batchLimit];
        sockaddr_in to[batchLimit];
        alignas (cmsghdr) char controls[batchLimit][CMSG_SPACE (sizeof (uint16_t))];
        int runs[batchLimit];
        int used = 0, partsUsed = 0;

        for (int next = start; next < count && partsUsed < batchLimit; ++used)
        {
            const auto run = next < singlyBefore ? 1 : runFrom (datagrams + next, std::min (count - next, batchLimit - partsUsed));
            auto& header = messages[used].msg_hdr;
            datagrams[next].to.toSockaddr (to[used]);
            header.msg_name = &to[used];
            header.msg_namelen = sizeof (to[used]);
            header.msg_iov = &parts[partsUsed];
            header.msg_iovlen = size_t (run);

            for (int i = 0; i < run; ++i)
                parts[partsUsed + i] = { const_cast<uint8_t*> (datagrams[next + i].data), size_t (datagrams[next + i].size) };

            if (run > 1)
                askToSegment (header, controls[used], datagrams[next].size);

            runs[used] = run;
            partsUsed += run;
            next += run;
        }

        const auto sent = ::sendmmsg (handle, messages, unsigned (used), 0);

        for (int i = 0; i < sent; ++i)
        {
            whole += messages[i].msg_len == bytesOf (datagrams + start, runs[i]) ? runs[i] : 0;
            start += runs[i];
        }

        if (sent > 0)
            continue;   // the first message not taken goes first next time, where its error shows

        if (runs[0] > 1)
        {
            // Where the path cannot segment, every datagram goes alone, as it would without.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS && errno != EINTR)
                segmenting.store (false, std::memory_order_relaxed);

            singlyBefore = start + runs[0];
            continue;
        }

        ++start;   // the system refused this datagram: skip it, send the rest
    }

    return whole;
}

int UdpSocket::runFrom (const Outgoing* datagrams, int most) const noexcept
{
    if (! segmenting.load (std::memory_order_relaxed))
        return 1;

    // One system call may carry datagrams of one size to one address, the last of them shorter.
    const auto size = datagrams[0].size;
    int run = 1;

    while (run < most && datagrams[run - 1].size == size && datagrams[run].to == datagrams[0].to
           && datagrams[run].size <= size && datagrams[run].size > 0 && (run + 1) * size <= segmentedBytesLimit)
        ++run;

    return run;
}

bool UdpSocket::sendTo (const uint8_t* data, int size, jamnet::Endpoint to) const noexcept
{
    sockaddr_in address;
    to.toSockaddr (address);
    const auto sent = ::sendto (handle, data, size_t (size), 0, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    return sent == ssize_t (size);
}

} // namespace ravu::engine
