/*
 * A worker thread repeats rounds: it copies the target under the lock, times several connects
 * through the probe and posts the smallest time as whole milliseconds. The destructor breaks into
 * whichever step is running, by cancelling the probe or waking the wait between rounds, and then
 * joins the thread.
 */
#include "core/app/RttReporter.h"

#include "core/app/MessageThreadPost.h"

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
      post (postFunction ? std::move (postFunction) : messageThreadPost())
{
}

RttReporter::~RttReporter()
{
    // Ending the token first turns reports already queued into no-ops; the join at the end keeps
    // the members in place until run() has returned.
    alive.end();
    signalThreadShouldExit();
    probe.cancel();
    notify();
    waitForThreadToExit (-1);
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
    // A time of 0.3 ms rounds to 0 and is raised to 1; 12.5 ms gives 13.
    return std::max (1, (int) std::lround (measuredMs));
}

void RttReporter::run()
{
    while (! threadShouldExit())
    {
        const auto [targetHost, targetPort] = target();

        double best = -1.0;
        for (int i = 0; i < attemptsPerRound && ! threadShouldExit(); ++i)
            if (const auto d = probe.connectMs (targetHost, targetPort, connectTimeoutMs); d >= 0.0)
                best = best < 0.0 ? d : std::min (best, d);

        // The lambda holds copies and a token instead of this, because it can run after the
        // reporter is gone.
        if (best >= 0.0 && ! threadShouldExit() && report)
            post ([token = alive.token(), fn = report, value = reportedMs (best)]
            {
                if (token.alive())
                    fn (value);
            });

        wait (roundIntervalMs);
    }
}

} // namespace ravu::core
