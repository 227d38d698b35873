#include "shell/app/SingleInstance.h"

#include <juce_events/juce_events.h>

#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ravu::shell
{

namespace
{

constexpr char raiseRequest[] = "raise\n";

/** The taken name and the thread that answers later starts. */
struct Listener
{
    int socket = -1;
    int wake = -1;
    std::function<void()> raiseRequested;
    std::thread thread;

    ~Listener() { stop(); }

    void stop()
    {
        if (thread.joinable())
        {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write (wake, &one, sizeof (one));
            thread.join();
        }
    }

    void run()
    {
        for (;;)
        {
            pollfd fds[] = { { socket, POLLIN, 0 }, { wake, POLLIN, 0 } };

            if (::poll (fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }

            if (fds[1].revents != 0)
                return;

            const int peer = ::accept4 (socket, nullptr, nullptr, SOCK_CLOEXEC);

            if (peer < 0)
                continue;

            // A later start sends its request and closes; anything else is ignored. The wait is
            // short and bounded so a stuck peer cannot hold the listener.
            char buffer[sizeof (raiseRequest)] = {};
            pollfd in { peer, POLLIN, 0 };
            const bool asked = ::poll (&in, 1, 1000) > 0 && ::recv (peer, buffer, sizeof (buffer) - 1, 0) > 0
                               && juce::String (buffer) == raiseRequest;
            ::close (peer);

            if (asked)
                juce::MessageManager::callAsync (raiseRequested);
        }
    }
};

Listener& listener()
{
    static Listener l;
    return l;
}

sockaddr_un addressFor (const juce::String& programName, socklen_t& length)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto name = programName.toLowerCase() + "-" + juce::String ((int) ::getuid()) + "-instance";
    const auto bytes = (size_t) std::min ((int) name.getNumBytesAsUTF8(), (int) sizeof (address.sun_path) - 1);
    std::memcpy (address.sun_path + 1, name.toRawUTF8(), bytes); // abstract: a leading zero byte
    length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + bytes);
    return address;
}

/** Asks the copy that holds the name to raise its window; false when nobody answers. */
bool askRunningCopy (const sockaddr_un& address, socklen_t length)
{
    const int s = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (s < 0)
        return false;

    const bool sent = ::connect (s, (const sockaddr*) &address, length) == 0
                      && ::send (s, raiseRequest, sizeof (raiseRequest) - 1, MSG_NOSIGNAL) == (ssize_t) sizeof (raiseRequest) - 1;
    ::close (s);
    return sent;
}

} // namespace

bool acquireSingleInstance (const juce::String& programName, std::function<void()> raiseRequested)
{
    socklen_t length = 0;
    const auto address = addressFor (programName, length);

    // Two rounds: a copy that is just ending may release the name between our bind and connect.
    for (int round = 0; round < 2; ++round)
    {
        const int s = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (s < 0)
            return true; // no socket at all: do not stop the start for it

        if (::bind (s, (const sockaddr*) &address, length) == 0 && ::listen (s, 8) == 0)
        {
            auto& l = listener();
            l.socket = s;
            l.wake = ::eventfd (0, EFD_CLOEXEC);
            l.raiseRequested = std::move (raiseRequested);

            if (l.wake >= 0)
                l.thread = std::thread ([&l] { l.run(); });

            return true;
        }

        const int error = errno;
        ::close (s);

        if (error != EADDRINUSE)
            return true;

        if (askRunningCopy (address, length))
            return false;
    }

    return false;
}

void stopSingleInstanceListener()
{
    listener().stop();
}

} // namespace ravu::shell
