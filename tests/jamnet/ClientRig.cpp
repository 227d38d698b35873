/*
 * Drives a Client over a real UDP socket and turns its events into something a test can wait for.
 * Incoming datagrams go from the receiver thread to handleMessage(), and outgoing ones from the
 * sender thread through send() and sendDatagram() to the same socket. The notify callback only
 * counts and wakes; the events themselves are fetched on the test thread by collect(), which fills
 * `seen` and `returned` without a lock. Both vectors therefore belong to that thread.
 */
#include "ClientRig.h"

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace jamnet::test
{
namespace
{
    // Binds to port 0, so the system picks a free port and getsockname() tells which; `port` is
    // written only when all three calls succeed.
    int boundUdpSocket (const char* ip, int& port)
    {
        const int fd = ::socket (AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        socklen_t length = sizeof (address);

        if (inet_pton (AF_INET, ip, &address.sin_addr) == 1
            && bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
            && getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) == 0)
            port = ntohs (address.sin_port);

        return fd;
    }
}

ClientRig::ClientRig (Timing timing, const char* ownAddress, const char* serverAddress)
    : socket (boundUdpSocket (ownAddress, port)),
      serverHost (serverAddress),
      jam (this, &ClientRig::sendDatagram, port, timing)
{
    // Set before the loop thread starts, so that no event can be published without a notify.
    jam.setEventNotify ([] (void* rig) noexcept
    {
        auto& self = *static_cast<ClientRig*> (rig);
        const std::lock_guard lock (self.notifyLock);
        ++self.notifies;
        self.notified.notify_all();
    }, this);
    loop = std::thread ([this] { jam.run(); });

    receiver = std::thread ([this]
    {
        uint8_t buffer[2048];

        while (! stopping)
        {
            // The 20 ms limit lets the thread see `stopping` when no datagram arrives.
            pollfd fd { socket, POLLIN, 0 };
            poll (&fd, 1, 20);

            for (;;)
            {
                sockaddr_in from {};
                socklen_t length = sizeof (from);
                const auto count = recvfrom (socket, buffer, sizeof (buffer), 0, reinterpret_cast<sockaddr*> (&from), &length);

                if (count <= 0)
                    break;

                jam.handleMessage (buffer, int (count), reinterpret_cast<sockaddr*> (&from), int (length));
            }
        }
    });

    sender = std::thread ([this]
    {
        while (! stopping)
        {
            jam.send();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });
}

ClientRig::~ClientRig()
{
    // The loop ends first, while the other two threads still serve the client. The socket is
    // closed last, because both of them use it until they are joined.
    jam.quit();
    loop.join();
    stopping = true;
    receiver.join();
    sender.join();
    close (socket);
}

int ClientRig::sendDatagram (void* rig, const uint8_t* data, int size, const sockaddr* address, int addressLength)
{
    const auto sent = sendto (static_cast<ClientRig*> (rig)->socket, data, size_t (size), 0, address, socklen_t (addressLength));
    return sent == size ? size : -1;
}

void ClientRig::collect()
{
    jam.pollEvents ([] (void* rig, const Event& event)
    {
        auto& self = *static_cast<ClientRig*> (rig);
        self.seen.push_back (event);
        self.returned.push_back (false);
    }, this);
}

std::optional<Event> ClientRig::waitFor (EventType type)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    for (;;)
    {
        std::unique_lock lock (notifyLock);
        // The count is read before the events are collected. If it is 3 here and an event arrives
        // just after collect(), it becomes 4 and the wait below returns at once instead of
        // sleeping past that event.
        const auto before = notifies;
        lock.unlock();
        collect();

        // The search starts at the oldest event, so one that came while the test waited for
        // another type is still found later.
        for (size_t i = 0; i < seen.size(); ++i)
            if (! returned[i] && seen[i].type == type)
            {
                returned[i] = true;
                return seen[i];
            }

        lock.lock();

        if (! notified.wait_until (lock, deadline, [&] { return notifies != before; }))
            return std::nullopt;
    }
}

bool ClientRig::connectTo (int serverPort, const char* user, const char* password)
{
    if (jam.connect (serverHost, serverPort, user, password) != Client::queued)
        return false;

    const auto event = waitFor (EventType::connect);
    return event && event->result > 0;
}

bool ClientRig::join (const char* group, const char* password)
{
    if (jam.joinGroup (group, password) != Client::queued)
        return false;

    // Takes the oldest groupJoin event not yet returned, so an earlier join's answer must have
    // been fetched before this call.
    const auto event = waitFor (EventType::groupJoin);
    return event && event->result > 0;
}

} // namespace jamnet::test
