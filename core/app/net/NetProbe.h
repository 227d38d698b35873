#pragma once

#include "core/app/net/Bursts.h"
#include "core/base/NameResolver.h"
#include "core/service/Scheduler.h"
#include "core/base/Liveness.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace ravu::core::net
{

/** Measures the network towards the jam server while the user is outside rooms: every cycle it
    reports the link type, and unless paused it sends a burst of OSC pings over UDP, each from a
    socket of its own, and reports the round trips. The first cycle starts 3 s after start, the
    second 9 s after the first, then one a minute.

    Thread "RAVU net". start(), setPaused() and the destructor are called on the message thread;
    the reports reach the callbacks through the post function (the message thread), and a report
    still queued when the probe is deleted does nothing. No wait inside a round is longer than
    50 ms and name resolution is cancelled on deletion, so the destructor returns promptly. */
class NetProbe : public juce::Thread
{
public:
    using LinkCallback = std::function<void (Link)>;
    using BurstCallback = std::function<void (const Burst&)>;
    using LinkDetector = std::function<Link()>;

    /** post: how reports reach the message thread; empty for the framework's message queue. */
    NetProbe (LinkCallback onLink, BurstCallback onBurst, LinkDetector detector, PostFunction post = {});
    ~NetProbe() override;

    /** Sets the target; starts the thread when it is not running (a running one keeps its
        schedule and uses the target from its next round). */
    void start (const juce::String& host, int port);
    void setPaused (bool shouldPause) { paused = shouldPause; }

    void run() override;

    /** One burst of count pings intervalMs apart, each answered within timeoutMs or lost.
        Nothing when the target is unusable, nothing was sent, or stop() turned true (checked at
        least every 50 ms). Any one thread at a time. */
    std::optional<Burst> probeRound (const juce::String& host, int port, const std::function<bool()>& stop,
                                     int count, int intervalMs, int timeoutMs);

    static constexpr int pingsPerRound = 20;
    static constexpr int pingIntervalMs = 100;
    static constexpr int pingTimeoutMs = 1000;

private:
    void postIfAlive (std::function<void()> fn);

    LinkCallback linkCallback;
    BurstCallback burstCallback;
    LinkDetector linkDetector;
    PostFunction post;
    std::atomic<bool> paused { false };
    juce::CriticalSection lock;
    juce::String host;
    int port = 0;
    Liveness alive;
    NameResolver resolver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetProbe)
};

} // namespace ravu::core::net
