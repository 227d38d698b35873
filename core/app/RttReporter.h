#pragma once

#include "core/app/TcpProbe.h"
#include "core/service/Scheduler.h"
#include "core/base/Liveness.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace ravu::core
{

/** Once a minute, the time to open a TCP connection to the jam server: the best of three
    connects (3 s time-out each), in whole milliseconds, handed to the report function on the
    message thread. Rounds whose connects all fail report nothing.

    Thread "RAVU rtt". setTarget(), target() and the destructor run on the message thread; the
    target is shared under a lock. Connects and name look-ups are interrupted by the destructor,
    which therefore returns promptly; a report still queued then does nothing. */
class RttReporter : public juce::Thread
{
public:
    using Report = std::function<void (int ms)>;

    /** post: how reports reach the message thread; empty for the framework's message queue. */
    explicit RttReporter (Report report, PostFunction post = {});
    ~RttReporter() override;

    void setTarget (const juce::String& host, int port);
    std::pair<juce::String, int> target() const;

    void run() override;

    /** The reported value of a measured time: rounded half away from zero, at least 1. */
    static int reportedMs (double measuredMs);

    static constexpr int connectTimeoutMs = 3000;
    static constexpr int roundIntervalMs = 60000;

private:
    Report report;
    PostFunction post;
    juce::CriticalSection targetLock;
    juce::String host;
    int port = 0;
    Liveness alive;
    TcpProbe probe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RttReporter)
};

} // namespace ravu::core
