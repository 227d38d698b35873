#pragma once

#include "core/base/NameResolver.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace ravu::core
{

/** Times how long a TCP connection to a host takes to open, with a time-out, and closes it
    again. Used by one worker thread at a time; cancel() may be called from any thread and makes
    the running and every later attempt fail at once, name look-up included. */
class TcpProbe
{
public:
    TcpProbe();
    ~TcpProbe();

    TcpProbe (const TcpProbe&) = delete;
    TcpProbe& operator= (const TcpProbe&) = delete;

    /** Milliseconds until the connection was made, or a negative value when it failed, timed
        out or was cancelled. */
    double connectMs (const juce::String& host, int port, int timeoutMs);

    void cancel();

private:
    NameResolver resolver;
    int wakeFd = -1;
    std::atomic<bool> cancelled { false };
};

} // namespace ravu::core
