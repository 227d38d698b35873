/*
 * Opens an IPv4 datagram socket on loopback, sends datagrams to local ports and waits for incoming
 * ones. The constructor's bind gives the port that port() reports and that peers answer to; the
 * destructor closes the descriptor.
 */
#include "UdpProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace jamnet::test
{
namespace
{
    sockaddr_in loopback (int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = htons (uint16_t (port));
        return address;
    }
}

UdpProbe::UdpProbe()
    : socket (::socket (AF_INET, SOCK_DGRAM, 0))
{
    // Port 0 lets the system pick a free port, which getsockname then reads back. If either call
    // fails, boundPort stays 0.
    auto address = loopback (0);
    socklen_t length = sizeof (address);

    if (bind (socket, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
        && getsockname (socket, reinterpret_cast<sockaddr*> (&address), &length) == 0)
        boundPort = ntohs (address.sin_port);
}

UdpProbe::~UdpProbe()
{
    close (socket);
}

void UdpProbe::sendTo (int port, const std::vector<uint8_t>& datagram) const
{
    const auto address = loopback (port);
    sendto (socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*> (&address), sizeof (address));
}

std::optional<std::vector<uint8_t>> UdpProbe::receive() const
{
    pollfd fd { socket, POLLIN, 0 };

    if (poll (&fd, 1, 10000) <= 0)
        return std::nullopt;

    std::vector<uint8_t> datagram (4096);
    const auto count = recv (socket, datagram.data(), datagram.size(), 0);

    if (count < 0)
        return std::nullopt;

    // A datagram without bytes gives an empty vector, not nullopt; one longer than 4096 bytes
    // arrives cut to that length.
    datagram.resize (size_t (count));
    return datagram;
}

} // namespace jamnet::test
