/*
 * Keeps one non-blocking TCP connection to the server and lets wake() interrupt its waits. open()
 * connects within a time limit; then write() queues bytes and sends what the system takes, while
 * wait() sleeps until data, room to send or a wake arrives, reads, and sends more of the queue.
 * The eventfd in wakeHandle outlives each connection. A failure in write() or wait() leaves its
 * text in lastError and the socket open until close() or the next open().
 */
#include "jamnet/ServerLink.h"

#include "jamnet/Clock.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace jamnet
{
namespace
{
    std::string errorText (int errorNumber) { return std::generic_category().message (errorNumber); }

    constexpr const char* flooded = "server sends more than the client reads";
    constexpr const char* notReading = "server does not read";

    // Empty when the system has no such address, as for the remote end of a connection that has
    // already gone.
    std::optional<Endpoint> addressOf (int socket, bool remote)
    {
        sockaddr_in address {};
        socklen_t length = sizeof (address);
        const int rc = remote ? getpeername (socket, reinterpret_cast<sockaddr*> (&address), &length)
                              : getsockname (socket, reinterpret_cast<sockaddr*> (&address), &length);
        if (rc != 0)
            return std::nullopt;
        return Endpoint::fromSockaddr (reinterpret_cast<sockaddr*> (&address), int (length));
    }
}

ServerLink::ServerLink()
    : wakeHandle (eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

ServerLink::~ServerLink()
{
    close();

    if (wakeHandle >= 0)
        ::close (wakeHandle);
}

std::string ServerLink::open (Endpoint target, int timeoutMs, int unacknowledgedMs, const std::atomic<bool>& abandon)
{
    close();

    // The error number is passed by value before close() can change errno. Closing first also
    // clears remoteAddress, so fail() records no address pair here and an earlier one stays for
    // the next attempt.
    const auto giveUp = [this] (int errorNumber)
    {
        close();
        fail (errorNumber);
        return lastError;
    };

    sockaddr_in address;
    target.toSockaddr (address);
    socket = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

    if (socket < 0)
        return giveUp (errno);

    const int one = 1;
    setsockopt (socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof (one));

    // A link gone without a reset otherwise shows only when the system gives up retransmitting,
    // a quarter of an hour later. Keepalive probes an idle connection from half the bound on, and
    // the user time-out ends both the retransmissions and the probes at the bound.
    const int probeSeconds = std::max (1, unacknowledgedMs / 6000), idleSeconds = std::max (1, unacknowledgedMs / 2000);
    // With 30000 ms the first probe follows 15 s of silence and further ones come every 5 s. Short
    // bounds divide to 0, which the two keepalive times do not accept, hence the minimum of 1.
    setsockopt (socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledgedMs, sizeof (unacknowledgedMs));
    setsockopt (socket, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof (one));
    setsockopt (socket, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof (idleSeconds));
    setsockopt (socket, IPPROTO_TCP, TCP_KEEPINTVL, &probeSeconds, sizeof (probeSeconds));

    // A server whose end of a failed connection still stands holds its login and refuses the
    // next. A connection attempt from the same address and port makes it answer that old end
    // with an acknowledgement, which this side's system refuses with a reset: the old end goes,
    // and the attempt's next try connects.
    if (target == failedRemote && failedLocal.isValid())
    {
        sockaddr_in from;
        failedLocal.toSockaddr (from);
        // If the old port cannot be had, the attempt goes on from one the system picks.
        [[maybe_unused]] const auto bound = ::bind (socket, reinterpret_cast<sockaddr*> (&from), sizeof (from));
    }

    if (::connect (socket, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        if (errno != EINPROGRESS)
            return giveUp (errno);

        const int64_t deadline = monotonicMs() + timeoutMs;

        for (;;)
        {
            // Worked out anew on each pass, so signals and wakes do not stretch the time limit.
            const int64_t left = deadline - monotonicMs();

            if (left <= 0)
                return giveUp (ETIMEDOUT);

            pollfd fds[] = { { socket, POLLOUT, 0 }, { wakeHandle, POLLIN, 0 } };

            if (poll (fds, 2, int (left)) < 0 && errno != EINTR)
                return giveUp (errno);

            if (fds[1].revents != 0)
            {
                drainWake();

                if (abandon.load())
                    return giveUp (ECANCELED);
            }

            // A refused connection ends the wait too; SO_ERROR below tells it from success.
            if (fds[0].revents != 0)
                break;
        }

        int status = 0;
        socklen_t length = sizeof (status);
        getsockopt (socket, SOL_SOCKET, SO_ERROR, &status, &length);

        if (status != 0)
            return giveUp (status);
    }

    const auto remote = addressOf (socket, true), local = addressOf (socket, false);

    if (! remote || ! local)
        return giveUp (ENOTCONN);

    remoteAddress = *remote;
    localAddress = *local;
    failedRemote = failedLocal = {};   // attempts that failed meanwhile keep them for the next
    return {};
}

// Discards unsent bytes but keeps the failed address pair, since open() calls this before it reads
// the pair.
void ServerLink::close()
{
    if (socket >= 0)
        ::close (socket);

    socket = -1;
    remoteAddress = localAddress = {};
    pending.clear();
}

ServerLink::Status ServerLink::write (const std::vector<uint8_t>& bytes)
{
    if (! isOpen())
        return fail (ENOTCONN);

    pending.insert (pending.end(), bytes.begin(), bytes.end());
    const auto status = flush();

    // Checked after the flush, so the limit applies to what the system would not take.
    if (status == Status::open && pending.size() > pendingLimit)
        return fail (notReading);

    return status;
}

ServerLink::Status ServerLink::flush()
{
    while (! pending.empty())
    {
        // Without MSG_NOSIGNAL, sending on a connection the server has closed would raise SIGPIPE
        // and end the process.
        const auto sent = ::send (socket, pending.data(), pending.size(), MSG_NOSIGNAL);

        if (sent > 0)
            pending.erase (pending.begin(), pending.begin() + sent);
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        else if (errno != EINTR)
            return fail (errno);
    }

    return Status::open;
}

// Without a connection this still sleeps on the wake handle up to the time-out, then reports
// closed. Bytes read before a close or an error are already in received, whatever the status
// returned.
ServerLink::Status ServerLink::wait (int timeoutMs, std::vector<uint8_t>& received)
{
    // POLLOUT is requested only with bytes queued: a socket with room to send would otherwise end
    // the poll at once.
    pollfd fds[] = { { wakeHandle, POLLIN, 0 },
                     { socket, short (POLLIN | (pending.empty() ? 0 : POLLOUT)), 0 } };

    if (poll (fds, isOpen() ? 2 : 1, timeoutMs) < 0 && errno != EINTR)
        return isOpen() ? fail (errno) : Status::closed;

    if (fds[0].revents != 0)
        drainWake();

    if (! isOpen())
        return Status::closed;

    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
    {
        uint8_t buffer[4096];

        for (size_t total = 0;;)
        {
            // Bounds one call, not the connection. Tested before each read, it can be passed by up
            // to 4095 bytes.
            if (total >= receiveLimit)
                return fail (flooded);

            const auto count = ::recv (socket, buffer, sizeof (buffer), 0);

            if (count > 0)
            {
                received.insert (received.end(), buffer, buffer + count);
                total += size_t (count);
            }
            else if (count == 0)
                return Status::closed;
            else if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            else if (errno != EINTR)
                return fail (errno);
        }
    }

    return flush();
}

// The eventfd holds its count, so a wake sent before wait() begins still ends that wait, and
// several before a drain count as one.
void ServerLink::wake() noexcept
{
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (wakeHandle, &one, sizeof (one));
}

void ServerLink::drainWake() noexcept
{
    uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read (wakeHandle, &count, sizeof (count));
}

ServerLink::Status ServerLink::fail (int errorNumber)
{
    return fail (errorText (errorNumber).c_str());
}

// Has to run before close() clears the addresses: the pair of an established connection is
// recorded for open() to reuse.
ServerLink::Status ServerLink::fail (const char* text)
{
    if (isOpen() && remoteAddress.isValid())
    {
        failedRemote = remoteAddress;
        failedLocal = localAddress;
    }

    lastError = text;
    return Status::failed;
}

} // namespace jamnet
