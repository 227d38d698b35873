#pragma once

#include "engine/host/WakeEvent.h"

#include "jamnet/Client.h"

#include <atomic>
#include <cstdint>

#include <juce_core/juce_core.h>

namespace ravu::engine
{

/** One non-blocking IPv4 UDP socket bound to every local address. The owner opens and closes it
    while no other thread uses it; in between one thread receives and any thread may send.
    receiveMany(), sendMany() and sendTo() never allocate or lock; each batch takes one system
    call where the system allows. */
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

    struct Outgoing
    {
        const uint8_t* data = nullptr;
        int size = 0;
        jamnet::Endpoint to;
    };

    /** The most datagrams one call of receiveMany() or sendMany() hands over. */
    static constexpr int batchLimit = 32;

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
        timeoutMs (-1: no time limit). The socket keeps watching the event it was last given
        until it closes, so the waits after the first take one system call each; one thread
        waits, and the event outlives the socket's being open. */
    void waitReadable (int timeoutMs, WakeEvent& wakeUp) noexcept;

    /** Takes up to count (at most batchLimit) waiting datagrams in one system call: datagram i
        into buffers + i * capacity, its outcome in got[i] (datagram or oversized: one larger than
        its buffer is consumed and told apart). Returns how many it took: 0 when none was
        waiting, -1 on any other error. */
    int receiveMany (uint8_t* buffers, int capacity, Received* got, int count) const noexcept;

    /** Hands the datagrams to the system, batchLimit to a system call; returns how many went
        whole. One the system refuses is skipped and the rest still go. Consecutive datagrams of
        one size to one address (the last of them may be shorter) go as one message the system
        cuts into those datagrams, which takes the network stack's path once for all of them;
        where the system refuses that, each goes alone from then on. */
    int sendMany (const Outgoing* datagrams, int count) const noexcept;

    /** True when the whole datagram was handed to the system. */
    bool sendTo (const uint8_t* data, int size, jamnet::Endpoint to) const noexcept;

private:
    int handle = -1;
    int waitSet = -1;        // the socket and the watched event, for one wait beside the other
    int watchedEvent = -1;
    int boundPort = 0;
    mutable std::atomic<bool> segmenting { true };   // false once the system refused to cut a message
    juce::String lastError;

    int runFrom (const Outgoing* datagrams, int most) const noexcept;

    bool fail (const char* step);
};

} // namespace ravu::engine
