#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace jamnet::test
{

/** A loopback UDP socket of the test's own, for datagrams to and from a client from an address
    the client has not been told about. Waits are bounded. Test thread only. */
class UdpProbe
{
public:
    UdpProbe();
    ~UdpProbe();

    UdpProbe (const UdpProbe&) = delete;
    UdpProbe& operator= (const UdpProbe&) = delete;

    int port() const noexcept { return boundPort; }

    void sendTo (int port, const std::vector<uint8_t>& datagram) const;

    /** The next datagram that arrives, or nullopt after a long wait. */
    std::optional<std::vector<uint8_t>> receive() const;

private:
    int socket = -1, boundPort = 0;
};

} // namespace jamnet::test
