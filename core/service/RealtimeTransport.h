#pragma once

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** The realtime channel's socket: one connection at a time, JSON text messages both ways.
    Called on the message thread; calls its sink only on the message thread. */
class RealtimeTransport
{
public:
    /** The receiving side of a connection. */
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual void opened() = 0;
        virtual void messageReceived (const juce::var& message) = 0;
        /** The connection ended or failed to open; the service's close code, or 0 without one. */
        virtual void closed (int code) = 0;
    };

    virtual ~RealtimeTransport() = default;

    /** Drops any earlier connection (its events reach no sink any more) and starts a new one. */
    virtual void connect (Sink* sink) = 0;

    /** Sends the value as one text message; dropped when no connection is open. */
    virtual void sendMessage (const juce::var& message) = 0;

    /** Closes the current connection; it calls nothing on the sink afterwards. */
    virtual void disconnect() = 0;
};

} // namespace ravu::core
