#include "engine/host/UdpSocket.h"

#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <poll.h>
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
    if (handle >= 0)
        ::close (handle);

    handle = -1;
    boundPort = 0;
}

UdpSocket::Buffers UdpSocket::buffers() const noexcept
{
    return { bufferSize (handle, SO_RCVBUF), bufferSize (handle, SO_SNDBUF) };
}

void UdpSocket::waitReadable (int timeoutMs, WakeEvent& wakeUp) const noexcept
{
    pollfd fds[] = { { handle, POLLIN, 0 }, { wakeUp.descriptor(), POLLIN, 0 } };

    if (::poll (fds, 2, timeoutMs) > 0 && fds[1].revents != 0)
        wakeUp.wait (0);
}

UdpSocket::Received UdpSocket::receive (uint8_t* buffer, int capacity) const noexcept
{
    sockaddr_in from {};
    socklen_t length = sizeof (from);
    // MSG_TRUNC: the result is the datagram's real length, so an oversized one is told apart.
    const auto count = ::recvfrom (handle, buffer, size_t (capacity), MSG_TRUNC, reinterpret_cast<sockaddr*> (&from), &length);

    if (count < 0)
        return { errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Status::empty : Status::failed, 0, {} };

    const auto sender = jamnet::Endpoint::fromSockaddr (reinterpret_cast<sockaddr*> (&from), int (length));

    if (count > capacity)
        return { Status::oversized, 0, sender.value_or (jamnet::Endpoint {}) };

    return { Status::datagram, int (count), sender.value_or (jamnet::Endpoint {}) };
}

bool UdpSocket::sendTo (const uint8_t* data, int size, jamnet::Endpoint to) const noexcept
{
    sockaddr_in address;
    to.toSockaddr (address);
    const auto sent = ::sendto (handle, data, size_t (size), 0, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    return sent == ssize_t (size);
}

} // namespace ravu::engine
