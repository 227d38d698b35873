#pragma once

#include "jamnet/Client.h"
#include "jamnet/ServerLink.h"
#include "jamnet/SpscRing.h"
#include "jamnet/Wire.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace jamnet
{

/** A request of the controlling thread to the run loop. Passwords arrive hashed. */
struct Command
{
    enum class Kind { connect, disconnect, join, leave };

    Kind kind = Kind::connect;
    std::string host;
    int port = 0;
    std::string user, passwordHash, group;
};

/** A UDP message for the run loop, already read on the receive thread. */
struct Datagram
{
    enum class Kind : uint8_t { reply, peerPing };

    Kind kind = Kind::reply;
    Endpoint sender, publicAddress;   // publicAddress: what the server's reply says we are
    bool hasToken = false;
    int64_t token = 0;                // the token of a handshake ping
};

/** A UDP message of the run loop, waiting for the send thread. */
struct Outgoing
{
    Endpoint to;
    wire::ShortMessage message;
};

/** Connection state as the controlling thread sees it; only the run loop moves it back to idle
    or on to connected, always before it publishes the event that tells of the change. */
enum ConnectionState : int { idle, connecting, connected };

/** Everything the client's threads share: the request queue (controlling thread to run loop),
    the event queue (run loop to controlling thread), the lock-free rings to and from the UDP
    threads, and the atomics those threads read. The two queues take a short lock; the rings and
    atomics never do. */
struct Channels
{
    std::mutex commandLock;
    std::deque<Command> commands;

    mutable std::mutex eventLock;
    std::deque<Event> events;
    std::atomic<bool> hasEvents { false };

    SpscRing<Datagram, 256> inbox;    // receive thread -> run loop
    SpscRing<Outgoing, 256> outbox;   // run loop -> send thread
    Client::NotifyFunction sendNotify = nullptr;   // set before the loop runs
    void* notifyUser = nullptr;
    Client::NotifyFunction eventNotify = nullptr;  // set before the loop runs
    void* eventUser = nullptr;

    std::atomic<int> state { idle };
    std::atomic<uint64_t> serverKey { 0 };   // Endpoint::key() of the server's UDP address, 0 while unknown
    std::atomic<bool> quitRequested { false };
    std::atomic<uint64_t> failedSends { 0 };

    ServerLink link;

    void post (Command command)
    {
        {
            const std::lock_guard lock (commandLock);
            commands.push_back (std::move (command));
        }
        link.wake();
    }

    bool take (Command& command)
    {
        const std::lock_guard lock (commandLock);

        if (commands.empty())
            return false;

        command = std::move (commands.front());
        commands.pop_front();
        return true;
    }

    void publish (Event event)
    {
        {
            const std::lock_guard lock (eventLock);
            events.push_back (std::move (event));
            hasEvents = true;
        }

        if (eventNotify != nullptr)
            eventNotify (eventUser);
    }

    std::deque<Event> takeEvents()
    {
        const std::lock_guard lock (eventLock);
        hasEvents = false;
        return std::exchange (events, {});
    }
};

} // namespace jamnet
