#pragma once

#include "jamnet/Client.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace jamnet
{

/** The client's TCP connection to the jam server, and the wake-up of the run loop that waits on
    it. Everything but wake() belongs to the run loop's thread; wake() may be called from any
    thread and never blocks. The connection is non-blocking: write() queues what the socket does
    not take at once and wait() sends it later. Both directions are bounded: a server that keeps
    more than receiveLimit bytes waiting for one wait(), or leaves more than pendingLimit bytes of
    ours unread, fails the connection. */
class ServerLink
{
public:
    enum class Status { open, closed, failed };

    static constexpr size_t receiveLimit = 64 * 1024, pendingLimit = 64 * 1024;

    ServerLink();
    ~ServerLink();

    ServerLink (const ServerLink&) = delete;
    ServerLink& operator= (const ServerLink&) = delete;

    /** Connects within timeoutMs, with TCP_NODELAY. Returns an empty text on success, else the
        error text. Gives up early, with a text, when a wake-up finds `abandon` set. Once open, the
        connection fails when what it sends, or the system's probes of it when idle, stay
        unacknowledged for unacknowledgedMs. After a connection to the same server failed, the
        attempts until the next one opens come from that connection's address and port where
        the system still allows it, so that a server that never learnt of the failure is told
        by its own answer. */
    std::string open (Endpoint target, int timeoutMs, int unacknowledgedMs, const std::atomic<bool>& abandon);

    void close();
    bool isOpen() const noexcept { return socket >= 0; }

    /** The server's and our own address of the open connection. */
    Endpoint remote() const noexcept { return remoteAddress; }
    Endpoint local() const noexcept { return localAddress; }

    /** Sends the bytes, or queues what the socket cannot take now; failed when the connection broke. */
    Status write (const std::vector<uint8_t>& bytes);

    /** Waits at most timeoutMs for incoming bytes or a wake-up, appends what arrived (at most
        receiveLimit bytes) to `received` and sends queued output. Without a connection it waits
        for a wake-up only. */
    Status wait (int timeoutMs, std::vector<uint8_t>& received);

    /** The error text of the last failed status. */
    const std::string& error() const noexcept { return lastError; }

    /** Ends the current or next wait() early. */
    void wake() noexcept;

    /** False when the system gave no wake-up, so that a wait must have a time limit. */
    bool canWake() const noexcept { return wakeHandle >= 0; }

private:
    int socket = -1, wakeHandle = -1;
    Endpoint remoteAddress, localAddress;
    Endpoint failedRemote, failedLocal;   // of the last open connection that failed
    std::vector<uint8_t> pending;
    std::string lastError;

    Status flush();
    Status fail (int errorNumber);
    Status fail (const char* text);
    void drainWake() noexcept;
};

} // namespace jamnet
