/*
 * The thread runs cycles: it detects the link, copies the target under the lock, sends one burst
 * through probeRound() and posts both results with a liveness token. probeRound() is a single loop
 * that sends pings when they are due, expires old ones and polls for replies, and it asks stop()
 * on every pass. Pausing skips or abandons bursts but leaves link detection running. The
 * destructor ends waits, name look-up and loop before it joins the thread.
 */
#include "core/app/net/NetProbe.h"

#include "core/app/MessageThreadPost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace ravu::core::net
{

namespace
{

constexpr int firstWaitMs = 3000;
constexpr int secondWaitMs = 9000;
constexpr int laterWaitMs = 60000;
// Upper bound for one poll or sleep inside a round, and so for the time until stop() is asked
// again.
constexpr int longestSleepMs = 50;
constexpr int resolveTimeoutMs = 3000;

/** "/aoo/server/ping" with no arguments, as one OSC 1.0 message. */
constexpr char pingMessage[24] = { '/', 'a', 'o', 'o', '/', 's', 'e', 'r', 'v', 'e', 'r', '/',
                                   'p', 'i', 'n', 'g', 0, 0, 0, 0, ',', 0, 0, 0 };
constexpr char replyAddress[] = "/aoo/client/ping";

bool isPingReply (const char* data, ssize_t size)
{
    // The address has 16 characters, and the terminator after it is required, so
    // "/aoo/client/pings" is refused. Whatever follows the address is ignored.
    return size >= 17 && std::memcmp (data, replyAddress, 16) == 0 && data[16] == 0;
}

/** One ping: its own UDP socket, when it could be opened. */
struct Slot
{
    // Binding to port 0 gives each slot a port of its own. The ping carries no number, so the
    // socket a reply arrives on is the only thing that tells which ping it answers.
    Slot()
    {
        fd = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in any {};
        any.sin_family = AF_INET;
        if (fd >= 0 && ::bind (fd, reinterpret_cast<sockaddr*> (&any), sizeof any) != 0)
        {
            ::close (fd);
            fd = -1;
        }
    }
    ~Slot()
    {
        if (fd >= 0)
            ::close (fd);
    }
    // A copy would close the same descriptor twice.
    Slot (const Slot&) = delete;
    Slot& operator= (const Slot&) = delete;

    int fd = -1;
    // Negative means not sent, just as a negative rtt means not answered; done means the slot is
    // no longer polled.
    double sentAt = -1.0;
    float rtt = -1.0f;
    bool done = false;
};

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

} // namespace

NetProbe::NetProbe (LinkCallback onLink, BurstCallback onBurst, LinkDetector detector, PostFunction postFunction)
    : juce::Thread ("RAVU net"),
      linkCallback (std::move (onLink)),
      burstCallback (std::move (onBurst)),
      linkDetector (std::move (detector)),
      post (postFunction ? std::move (postFunction) : messageThreadPost())
{
}

NetProbe::~NetProbe()
{
    // Reports still queued must find the token ended, and the thread must have finished before the
    // members it uses are destroyed.
    alive.end();
    signalThreadShouldExit();
    resolver.cancel();
    notify();
    waitForThreadToExit (-1);
}

void NetProbe::start (const juce::String& newHost, int newPort)
{
    {
        const juce::ScopedLock sl (lock);
        host = newHost;
        port = newPort;
    }
    // A running thread picks up the new target when it next copies it; a round in progress keeps
    // the old one.
    if (isThreadRunning())
        return;
    alive.renew();
    startThread();
}

void NetProbe::postIfAlive (std::function<void()> fn)
{
    post ([token = alive.token(), fn = std::move (fn)]
    {
        if (token.alive())
            fn();
    });
}

void NetProbe::run()
{
    wait (firstWaitMs);
    // Covers pausing as well, so a pause in the middle of a round drops the whole round instead of
    // reporting a partial burst.
    const auto stop = [this] { return threadShouldExit() || paused.load(); };

    for (int cycle = 0; ! threadShouldExit(); ++cycle)
    {
        const auto link = linkDetector ? linkDetector() : Link::unknown;
        if (linkCallback)
            postIfAlive ([cb = linkCallback, link] { cb (link); });

        // Copied so that start() on the message thread does not wait for the lock during a whole
        // round.
        juce::String targetHost;
        int targetPort = 0;
        {
            const juce::ScopedLock sl (lock);
            targetHost = host;
            targetPort = port;
        }

        if (! paused && targetHost.isNotEmpty() && targetPort > 0)
            if (auto burst = probeRound (targetHost, targetPort, stop, pingsPerRound, pingIntervalMs, pingTimeoutMs);
                burst && ! threadShouldExit() && burstCallback)
                postIfAlive ([cb = burstCallback, b = *burst] { cb (b); });

        // The wait begins when the cycle's work is done, and the destructor's notify() cuts it
        // short.
        if (! threadShouldExit())
            wait (cycle == 0 ? secondWaitMs : laterWaitMs);
    }
}

std::optional<Burst> NetProbe::probeRound (const juce::String& targetHost, int targetPort,
                                           const std::function<bool()>& stop, int count,
                                           int intervalMs, int timeoutMs)
{
    if (targetHost.isEmpty() || targetPort < 1 || targetPort > 65535 || count <= 0)
        return std::nullopt;

    // Sized once and never grown, so the Slot pointers collected below stay valid. The sockets are
    // opened before the clock starts and do not delay the sending schedule.
    std::vector<Slot> slots (static_cast<size_t> (count));

    std::vector<NameResolver::Address> found;
    std::string error;
    // The slots are IPv4 sockets, so a first address of another family ends the round.
    if (! resolver.resolve (targetHost.toStdString(), targetPort, found, error, resolveTimeoutMs)
        || found.empty() || found.front().storage.ss_family != AF_INET)
        return std::nullopt;
    sockaddr_in target {};
    std::memcpy (&target, &found.front().storage, sizeof target);
    target.sin_port = htons (static_cast<uint16_t> (targetPort));

    const double t0 = nowMs();
    size_t nextToSend = 0;

    for (;;)
    {
        if (stop && stop())
            return std::nullopt;

        double now = nowMs();
        // Due times count from t0, not from the previous ping: with 100 ms spacing, ping 5 is due
        // at t0 + 500. After a late wake-up the loop sends all overdue pings at once, and the
        // later ones keep their times.
        while (nextToSend < slots.size() && now >= t0 + (double) nextToSend * intervalMs)
        {
            auto& slot = slots[nextToSend++];
            if (slot.fd >= 0)
            {
                // Taken before the send, so a reply cannot appear to precede its ping. A failed
                // send sets it back to negative, and the ping then counts neither as sent nor as
                // lost.
                slot.sentAt = nowMs();
                const auto written = ::sendto (slot.fd, pingMessage, sizeof pingMessage, MSG_NOSIGNAL,
                                               reinterpret_cast<const sockaddr*> (&target), sizeof target);
                if (written < (ssize_t) sizeof pingMessage)
                    slot.sentAt = -1.0;
            }
            if (slot.sentAt < 0.0)
                slot.done = true;
            now = nowMs();
        }

        // The next moment with something to do: the next send, or a plain upper bound once all are
        // sent. The loop below lowers it to the earliest time-out of an open ping.
        double deadline = nextToSend < slots.size() ? t0 + (double) nextToSend * intervalMs : now + 1000.0;

        std::vector<pollfd> polled;
        std::vector<Slot*> polledSlots;
        for (auto& slot : slots)
        {
            if (slot.done || slot.sentAt < 0.0)
                continue;
            // An expired ping keeps its sentAt but has no rtt, which makes it count as lost.
            if (now - slot.sentAt >= timeoutMs)
            {
                slot.done = true;
                continue;
            }
            deadline = std::min (deadline, slot.sentAt + timeoutMs);
            polled.push_back ({ slot.fd, POLLIN | POLLRDNORM | POLLRDBAND, 0 });
            polledSlots.push_back (&slot);
        }

        if (nextToSend == slots.size() && polled.empty())
            break;

        const int waitMs = juce::jlimit (0, longestSleepMs, (int) std::ceil (deadline - now));
        // With no ping in flight there is nothing to poll; sleeping at least 1 ms keeps the loop
        // from spinning until the next send.
        if (polled.empty())
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (std::max (1, waitMs)));
            continue;
        }
        if (::poll (polled.data(), (nfds_t) polled.size(), waitMs) <= 0)
            continue;

        // One time for the whole batch, taken before the reads, so that a reply read last is not
        // charged for the others.
        const double readAt = nowMs();
        for (size_t i = 0; i < polled.size(); ++i)
        {
            if (polled[i].revents == 0)
                continue;
            auto& slot = *polledSlots[i];
            char buffer[64];
            const auto got = ::recv (slot.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            // An error or an empty datagram ends the slot without a round trip. Any other datagram
            // that is not a ping reply is dropped and the slot goes on waiting.
            if (got <= 0)
                slot.done = true;
            else if (isPingReply (buffer, got))
            {
                slot.rtt = (float) (readAt - slot.sentAt);
                slot.done = true;
            }
        }
    }

    // Walking the slots in index order gives the round trips in sending order, whatever order the
    // replies came in; the jitter depends on it.
    Burst burst;
    for (const auto& slot : slots)
    {
        burst.sent += slot.sentAt >= 0.0 ? 1 : 0;
        if (slot.rtt >= 0.0f)
            burst.rttMs.push_back (slot.rtt);
    }
    // Nothing sent says nothing about the network. Pings sent without any reply do form a burst,
    // which makeBurstSnapshot() marks as unreachable.
    if (burst.sent == 0)
        return std::nullopt;
    return burst;
}

} // namespace ravu::core::net
