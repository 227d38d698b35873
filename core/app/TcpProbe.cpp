/*
 * Starts a non-blocking connect and waits in poll() on both the socket and an eventfd, so that
 * cancel() on another thread can end the wait at once. Neither the cancel flag nor the eventfd is
 * ever reset, so one cancel() ends the probe for good.
 */
#include "core/app/TcpProbe.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

namespace ravu::core
{

TcpProbe::TcpProbe() : wakeFd (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TcpProbe::~TcpProbe()
{
    if (wakeFd >= 0)
        ::close (wakeFd);
}

void TcpProbe::cancel()
{
    // The flag stops attempts that have not reached poll() yet, the write wakes one that is
    // already waiting there.
    cancelled = true;
    resolver.cancel();
    if (wakeFd >= 0)
    {
        const uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write (wakeFd, &one, sizeof one);
    }
}

double TcpProbe::connectMs (const juce::String& host, int port, int timeoutMs)
{
    if (host.isEmpty() || port <= 0 || port > 65535 || wakeFd < 0 || cancelled)
        return -1.0;

    std::vector<NameResolver::Address> found;
    std::string error;
    if (! resolver.resolve (host.toStdString(), port, found, error, timeoutMs) || found.empty())
        return -1.0;
    const auto& address = found.front();

    const int fd = ::socket (address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1.0;

    // The clock starts after the look-up, so name resolution is not in the result and a call can
    // last longer than timeoutMs.
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    double result = -1.0;
    if (::connect (fd, reinterpret_cast<const sockaddr*> (&address.storage), address.length) == 0)
        result = juce::Time::getMillisecondCounterHiRes() - t0;
    else if (errno == EINPROGRESS)
    {
        pollfd fds[2] = { { fd, POLLOUT, 0 }, { wakeFd, POLLIN, 0 } };
        for (;;)
        {
            // Recomputed on each pass, so a poll() interrupted by a signal does not extend the
            // time-out. Rounding up keeps a remainder of 0.4 ms from ending the wait early.
            const int left = (int) std::ceil (t0 + timeoutMs - juce::Time::getMillisecondCounterHiRes());
            if (left <= 0 || cancelled)
                break;
            const int n = ::poll (fds, 2, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || (fds[1].revents & POLLIN) != 0)
                break;
            // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded
            // (0) or was, for example, refused.
            int socketError = 0;
            socklen_t length = sizeof socketError;
            if (::getsockopt (fd, SOL_SOCKET, SO_ERROR, &socketError, &length) == 0 && socketError == 0)
                result = juce::Time::getMillisecondCounterHiRes() - t0;
            break;
        }
    }
    ::close (fd);
    return result;
}

} // namespace ravu::core
