#pragma once

#include "core/service/RealtimeTransport.h"
#include "core/service/Scheduler.h"

#include <memory>
#include <string>

namespace ravu::core
{

/** The realtime transport over WebSocket ("ws://" or, always verified, "wss://"). One connection
    at a time; each runs on its own thread, which posts every event to the message thread, where
    it reaches the sink only while that connection is still the current one. It never reconnects
    by itself and sends no pings of its own.

    All members are called on the message thread; dropping a connection blocks it until the
    connection's thread has ended, which is at once while the connection is still opening
    (resolving included) and within about closeWaitMs once it is open. */
class WsTransport : public RealtimeTransport
{
public:
    /** url ends in "/v1/ws" and carries no token; post must not be empty. When extraCaFile exists
        its certificates are trusted besides the system's root store (tests give their own CA).
        nameServers ("host:port,...") are asked for the host's address in place of the system's
        (tests); empty for the system's. */
    WsTransport (juce::String url, PostFunction post, juce::File extraCaFile = {}, std::string nameServers = {});

    /** Drops the current connection like disconnect(). */
    ~WsTransport() override;

    /** Drops the current connection, then starts a new one whose events go to sink. */
    void connect (Sink* sink) override;

    /** Sends the value's JSON text as one text frame while the connection is open; else drops it. */
    void sendMessage (const juce::var& message) override;

    /** Closes the current connection with 1000 "Normal closure"; none of its events reach the sink. */
    void disconnect() override;

    /** Limit on reaching the service: resolving, connecting, TLS and the opening handshake. */
    static constexpr int handshakeTimeoutSeconds = 10;

    /** How long a closing connection waits for the service's close frame. */
    static constexpr int closeWaitMs = 300;

    class Connection;

private:
    void drop();

    juce::String url;
    PostFunction post;
    juce::File extraCaFile;
    std::string nameServers;
    std::shared_ptr<Connection> current;
};

} // namespace ravu::core
