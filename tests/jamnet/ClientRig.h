#pragma once

#include "jamnet/Client.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace jamnet::test
{

/** One client on a loopback UDP socket of its own, with the threads a real caller gives it: the
    run loop, a receive thread that hands datagrams to handleMessage() and a send thread that
    calls send(). The test thread is the message thread: waitFor() sleeps until the client's
    event notify, with a bound, so that an event published without one is never seen. */
class ClientRig
{
public:
    /** Its UDP socket on ownAddress; connectTo() reaches the server at serverAddress. */
    explicit ClientRig (Timing timing = {}, const char* ownAddress = "127.0.0.1", const char* serverAddress = "127.0.0.1");
    ~ClientRig();

    Client& client() noexcept { return jam; }
    int udpPort() const noexcept { return port; }

    /** The first event of that type not yet returned, waiting for it when needed. */
    std::optional<Event> waitFor (EventType type);

    /** Every event seen so far, in order. */
    const std::vector<Event>& events() const noexcept { return seen; }

    /** Connects and waits for the outcome: true for a connect event with a positive result. */
    bool connectTo (int serverPort, const char* user, const char* password = "secret");

    /** Joins and waits for the server's answer: true when it was positive. */
    bool join (const char* group, const char* password = "pw");

private:
    int port = 0;     // before `socket`, whose initialisation sets it
    int socket = -1;
    const char* serverHost;
    Client jam;
    std::atomic<bool> stopping { false };
    std::mutex notifyLock;
    std::condition_variable notified;
    uint64_t notifies = 0;
    std::vector<Event> seen;
    std::vector<bool> returned;
    std::thread loop, receiver, sender;

    void collect();
    static int sendDatagram (void* rig, const uint8_t* data, int size, const sockaddr* address, int addressLength);
};

} // namespace jamnet::test
