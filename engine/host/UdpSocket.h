#pragma once

#include "engine/host/WakeEvent.h"

#include "jamnet/Client.h"

#include <cstdint>

#include <juce_core/juce_core.h>

namespace ravu::engine
{

/** One non-blocking IPv4 UDP socket bound to every local address. The owner opens and closes it
    while no other thread uses it; in between one thread receives and any thread may send.
    receive() and sendTo() make one system call each and never allocate or lock. */
class UdpSocket
{
public:
    struct Buffers
    {
        int receiveBytes = 0;
        int sendBytes = 0;
    };

    enum class Status { datagram, oversized, empty, failed };

    struct Received
    {
        Status status = Status::empty;
        int length = 0;             // bytes in the buffer (datagram)
        jamnet::Endpoint sender;    // invalid for a sender that is not IPv4
    };

    UdpSocket() = default;
    ~UdpSocket();

    UdpSocket (const UdpSocket&) = delete;
    UdpSocket& operator= (const UdpSocket&) = delete;

    /** Binds to the port (0: the system chooses) and asks for bufferBytes of receive and of send
        buffer. False, with error() telling why and nothing left open, when any step fails. */
    bool open (int port, int bufferBytes);

    void close();

    bool isOpen() const noexcept { return handle >= 0; }
    int localPort() const noexcept { return boundPort; }

    /** The buffer sizes the system reports having given. */
    Buffers buffers() const noexcept;

    const juce::String& error() const noexcept { return lastError; }

    /** Returns when a datagram is waiting, the event was signalled (which resets it) or after
        timeoutMs (-1: no time limit). */
    void waitReadable (int timeoutMs, WakeEvent& wakeUp) const noexcept;

    /** Takes the next datagram. One larger than the buffer is consumed and reported as
        oversized; empty means none is waiting, failed any other error. */
    Received receive (uint8_t* buffer, int capacity) const noexcept;

    /** True when the whole datagram was handed to the system. */
    bool sendTo (const uint8_t* data, int size, jamnet::Endpoint to) const noexcept;

private:
    int handle = -1;
    int boundPort = 0;
    juce::String lastError;

    bool fail (const char* step);
};

} // namespace ravu::engine
