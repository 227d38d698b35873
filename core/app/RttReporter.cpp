#include "core/app/RttReporter.h"

#include "core/app/MessageThreadPost.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

namespace ravu::core
{

namespace
{

constexpr int attemptsPerRound = 3;

} // namespace

RttReporter::RttReporter (Report r, PostFunction postFunction)
    : juce::Thread ("RAVU rtt"),
      report (std::move (r)),
      post (postFunction ? std::move (postFunction) : messageThreadPost()),
      wakeFd (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

RttReporter::~RttReporter()
{
    *alive = false;
    signalThreadShouldExit();
    resolver.cancel();
    if (wakeFd >= 0)
    {
        const uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write (wakeFd, &one, sizeof one);
    }
    notify();
    waitForThreadToExit (-1);
    if (wakeFd >= 0)
        ::close (wakeFd);
}

void RttReporter::setTarget (const juce::String& newHost, int newPort)
{
    const juce::ScopedLock sl (targetLock);
    host = newHost;
    port = newPort;
}

std::pair<juce::String, int> RttReporter::target() const
{
    const juce::ScopedLock sl (targetLock);
    return { host, port };
}

int RttReporter::reportedMs (double measuredMs)
{
    return std::max (1, (int) std::lround (measuredMs));
}

void RttReporter::run()
{
    while (! threadShouldExit())
    {
        const auto [targetHost, targetPort] = target();

        double best = -1.0;
        for (int i = 0; i < attemptsPerRound && ! threadShouldExit(); ++i)
            if (const auto d = timeConnect (targetHost, targetPort); d >= 0.0)
                best = best < 0.0 ? d : std::min (best, d);

        if (best >= 0.0 && ! threadShouldExit() && report)
            post ([flag = alive, fn = report, value = reportedMs (best)]
            {
                if (*flag)
                    fn (value);
            });

        wait (roundIntervalMs);
    }
}

double RttReporter::timeConnect (const juce::String& targetHost, int targetPort)
{
    if (targetHost.isEmpty() || targetPort <= 0 || targetPort > 65535 || wakeFd < 0)
        return -1.0;

    std::vector<NameResolver::Address> found;
    std::string error;
    if (! resolver.resolve (targetHost.toStdString(), targetPort, found, error, connectTimeoutMs)
        || found.empty())
        return -1.0;
    const auto& address = found.front();

    const int fd = ::socket (address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1.0;

    const double t0 = juce::Time::getMillisecondCounterHiRes();
    double result = -1.0;
    if (::connect (fd, reinterpret_cast<const sockaddr*> (&address.storage), address.length) == 0)
        result = juce::Time::getMillisecondCounterHiRes() - t0;
    else if (errno == EINPROGRESS)
    {
        pollfd fds[2] = { { fd, POLLOUT, 0 }, { wakeFd, POLLIN, 0 } };
        const auto end = t0 + connectTimeoutMs;
        for (;;)
        {
            const int left = (int) std::ceil (end - juce::Time::getMillisecondCounterHiRes());
            if (left <= 0 || threadShouldExit())
                break;
            const int n = ::poll (fds, 2, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || (fds[1].revents & POLLIN) != 0)
                break;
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
