// The client's reading of what the jam server sends over its TCP connection, after the login:
// the input is a piece of the server's stream (SLIP frames of OSC messages, or anything else),
// written by a server on loopback to a client that has asked to join the group "band". Each input
// starts on the group left and asked for again, so its peers are the input's own. Whatever the
// server sends, the client stays connected, reads every frame up to the one after the input and
// publishes only group and peer events, each with UTF-8 texts.
#include "jamnet/Client.h"
#include "jamnet/OscWriter.h"
#include "jamnet/SlipFramer.h"
#include "jamnet/Wire.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using namespace jamnet;

constexpr int udpPort = 47001;
constexpr int waitMs = 30000; // longer than a run's limit per input: a client that stops answering shows as a timeout
constexpr size_t maxInput = 16384;

void require (bool ok, const char* what)
{
    if (! ok)
    {
        std::fprintf (stderr, "stream fuzz: %s\n", what);
        std::abort();
    }
}

/** A server of one connection, whose messages the target writes and whose reads it waits for. */
class Rig
{
public:
    Rig()
    {
        listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);
        require (listener >= 0 && ::bind (listener, reinterpret_cast<sockaddr*> (&address), length) == 0
                     && ::listen (listener, 1) == 0 && ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) == 0,
                 "no loopback listener");
        serverPort = ntohs (address.sin_port);

        client.setEventNotify ([] (void* user) noexcept
                               {
                                   auto& rig = *static_cast<Rig*> (user);
                                   { const std::lock_guard lock (rig.mutex); } // not between a waiter's check and its wait
                                   rig.wake.notify_all();
                               },
                               this);
        loop = std::thread ([this] { client.run(); });
        require (client.connect ("127.0.0.1", serverPort, "fuzz", "pw") == Client::queued, "connect refused");
        connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        require (connection >= 0, "no connection");

        // The address query comes over UDP once the client knows the server; its answer comes from the server's port.
        while (queries == 0)
        {
            client.send();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        const auto reply = OscWriter (wire::clientReply).string ("127.0.0.1").int32 (udpPort).bytes();
        sockaddr_in server {};
        server.sin_family = AF_INET;
        server.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        server.sin_port = htons (uint16_t (serverPort));
        require (client.handleMessage (reply.data(), int (reply.size()), reinterpret_cast<const sockaddr*> (&server), sizeof (server))
                     == Client::taken,
                 "reply not taken");
        readUntil (wire::serverLogin);
        write (SlipFramer::encode (OscWriter (wire::clientLogin).int32 (1).string ("").bytes()));
        require (waitFor ([] (const Event& e) { return e.type == EventType::connect && e.result == 1; }), "no login");
    }

    ~Rig()
    {
        client.quit();
        loop.join();
        ::close (connection);
        ::close (listener);
    }

    /** Writes the input as the server's stream, then a frame of its own that every client answers with an event. */
    void play (const uint8_t* data, size_t size)
    {
        require (client.leaveGroup ("band") == Client::queued && client.joinGroup ("band", "pw") == Client::queued, "not connected");
        readUntil (wire::serverGroupJoin);

        const std::string mark = "mark " + std::to_string (++marks);
        std::vector<uint8_t> stream { SlipFramer::end };
        stream.insert (stream.end(), data, data + size);
        const auto closing = SlipFramer::encode (OscWriter (wire::clientGroupLeave).string (mark).int32 (1).string ("").bytes());
        stream.push_back (SlipFramer::end);
        stream.insert (stream.end(), closing.begin(), closing.end());
        write (stream);

        require (waitFor ([&] (const Event& e)
                          {
                              require (e.type == EventType::groupJoin || e.type == EventType::groupLeave || e.type == EventType::peerJoin
                                           || e.type == EventType::peerJoinFailed || e.type == EventType::peerLeave,
                                       "an event the server's messages cannot cause");
                              require (wire::isUtf8 (e.group) && wire::isUtf8 (e.user) && wire::isUtf8 (e.errorText), "a text that is not UTF-8");
                              return e.type == EventType::groupLeave && e.group == mark;
                          }),
                 "the frame after the input was not read");
        client.send();
    }

private:
    Client client { this, countSent, udpPort, timing() };
    std::thread loop;
    int listener = -1, connection = -1, serverPort = 0;
    int queries = 0, marks = 0;
    std::vector<uint8_t> received;
    std::mutex mutex;
    std::condition_variable wake;

    static Timing timing()
    {
        Timing t;
        t.pingIntervalMs = 3600 * 1000; // no pings to read between the inputs
        return t;
    }

    static int countSent (void* user, const uint8_t*, int size, const sockaddr*, int)
    {
        ++static_cast<Rig*> (user)->queries;
        return size;
    }

    void write (const std::vector<uint8_t>& bytes)
    {
        for (size_t at = 0; at < bytes.size();)
        {
            const auto sent = ::send (connection, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            require (sent > 0, "the client closed the connection");
            at += size_t (sent);
        }
    }

    /** Reads the client's stream until the text has come, and drops what came up to it. */
    void readUntil (std::string_view text)
    {
        for (;;)
        {
            const auto found = std::search (received.begin(), received.end(), text.begin(), text.end());
            if (found != received.end())
            {
                received.erase (received.begin(), found + std::ptrdiff_t (text.size()));
                return;
            }
            pollfd p { connection, POLLIN, 0 };
            uint8_t chunk[4096];
            const auto got = ::poll (&p, 1, waitMs) == 1 ? ::recv (connection, chunk, sizeof (chunk), 0) : -1;
            require (got > 0, "the client sent nothing");
            received.insert (received.end(), chunk, chunk + got);
        }
    }

    template <typename Test>
    bool waitFor (const Test& test)
    {
        struct Search
        {
            const Test& test;
            bool found = false;
        } search { test };
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (waitMs);
        while (! search.found)
        {
            client.pollEvents ([] (void* user, const Event& e)
                               {
                                   auto& s = *static_cast<Search*> (user);
                                   s.found = s.test (e) || s.found;
                               },
                               &search);
            std::unique_lock lock (mutex);
            if (! search.found && ! wake.wait_until (lock, until, [this] { return client.eventsPending(); }))
                return false;
        }
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // More than the connection buffers for one read is a server the client drops, as it should.
    if (size > maxInput)
        return 0;
    // Ended at exit before the client's own statics go, which its loop thread reads.
    static Rig rig;
    rig.play (data, size);
    return 0;
}
