#pragma once

#include "bridge/channel/AppEndpoint.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ravu::test
{

/** Polls done() every millisecond until it holds or patienceMs have passed; returns done(). */
inline bool eventually (const std::function<bool()>& done, int patienceMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (patienceMs);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

/** Steps mapping.open() until it has mapped the channel or given its verdict; true when mapped. */
inline bool opens (bridge::ChannelMapping& mapping, const std::string& channel)
{
    eventually ([&] { return mapping.open (channel) || ! mapping.isOpening(); });
    return mapping.memory != nullptr;
}

/** The descriptors the program hands a plug-in, received as any process of this user could:
    the memory's and the wake-up's, -1 when none came within a generous wait. */
struct HandedChannel
{
    explicit HandedChannel (const std::string& channel)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, bridge::ChannelMapping::socketPath (channel).c_str(), sizeof (address.sun_path) - 1);
        const int connection = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        pollfd waiting { connection, POLLIN, 0 };
        char byte = 0;
        iovec data { &byte, 1 };
        alignas (cmsghdr) char control[CMSG_SPACE (2 * sizeof (int))] {};
        msghdr message {};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof (control);

        if (::connect (connection, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
            && ::poll (&waiting, 1, 10000) == 1 && ::recvmsg (connection, &message, MSG_CMSG_CLOEXEC) == 1)
            if (const auto* part = CMSG_FIRSTHDR (&message); part != nullptr && part->cmsg_len == CMSG_LEN (2 * sizeof (int)))
            {
                int fds[2];
                std::memcpy (fds, CMSG_DATA (part), sizeof (fds));
                memoryFd = fds[0];
                eventFd = fds[1];
            }
        ::close (connection);
    }

    ~HandedChannel()
    {
        for (const int fd : { memoryFd, eventFd })
            if (fd >= 0)
                ::close (fd);
    }

    HandedChannel (const HandedChannel&) = delete;
    HandedChannel& operator= (const HandedChannel&) = delete;

    int memoryFd = -1, eventFd = -1;
};

/** A channel name of its own for one test, whose socket file is removed afterwards. */
struct TestChannel
{
    TestChannel()
        : name ("ravutest-" + std::to_string (::getpid()) + "-" + std::to_string (counter().fetch_add (1)))
    {
        bridge::ChannelMapping::remove (name);
    }

    ~TestChannel() { bridge::ChannelMapping::remove (name); }

    static std::atomic<int>& counter() { static std::atomic<int> c { 0 }; return c; }

    const std::string name;
};

/** A channel made by the program side alone, without an endpoint: a thread of the test hands
    it to whoever connects. */
struct ServedChannel
{
    explicit ServedChannel (const std::string& channel) : made (mapping.create (channel))
    {
        if (made)
            server = std::thread ([this]
            {
                while (! stop.load())
                {
                    pollfd waiting { mapping.listener(), POLLIN, 0 };
                    if (::poll (&waiting, 1, 10) > 0)
                        mapping.answerConnections();
                }
            });
    }

    ~ServedChannel()
    {
        stop = true;
        if (server.joinable())
            server.join();
    }

    bridge::ChannelMapping mapping;
    const bool made;
    std::atomic<bool> stop { false };
    std::thread server;
};

/** Stands in for the plug-in's audio thread at slot level: writes input blocks straight into
    an opened channel, without claiming it. */
struct DawWriter
{
    explicit DawWriter (const std::string& channel) { opens (mapping, channel); }

    bridge::BridgeHeader& header() { return mapping.memory->header; }

    /** Writes the block of sequence s, every sample s (left) and -s (right). */
    void write (uint64_t s, int frames = 64)
    {
        auto& slot = mapping.memory->input[s & 7];
        bridge::beginSlotWrite (slot);
        for (int i = 0; i < frames; ++i)
        {
            slot.left[i] = float (s);
            slot.right[i] = -float (s);
        }
        slot.frames = frames;
        slot.dawStartNs = bridge::monotonicNanos();
        slot.sequence.store (s, std::memory_order_release);
        header().writeSequence.store (s, std::memory_order_release);
    }

    void signal() { mapping.setEvent(); }

    void publishFormat (int rate, int block)
    {
        header().sampleRate = rate;
        header().blockSize = block;
        header().formatSequence.fetch_add (1);
        signal();
    }

    bridge::ChannelMapping mapping;
};

/** A Processor that doubles its input and counts its calls (any thread may read them). */
struct DoublingProcessor : bridge::AppEndpoint::Processor
{
    void prepare (double rate, int block) override
    {
        preparedRate = rate;
        preparedBlock = block;
        prepares.fetch_add (1);
    }

    void process (const float* const* in, float* const* out, int frames) override
    {
        if (prepares.load() == 0)
            unpreparedCalls.fetch_add (1);

        bool silent = true;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
            {
                out[c][i] = in[c][i] * 2.0f;
                silent = silent && in[c][i] == 0.0f;
            }

        lastFrames = frames;
        calls.fetch_add (1);
        silentCalls.fetch_add (silent ? 1 : 0);
    }

    std::atomic<double> preparedRate { 0.0 };
    std::atomic<int> preparedBlock { 0 }, prepares { 0 }, unpreparedCalls { 0 }, lastFrames { 0 };
    std::atomic<int64_t> calls { 0 }, silentCalls { 0 };
};

/** The desktop program in a process of its own: an attached endpoint whose Processor doubles
    the signal, after stallMs of sleep per block when that is above 0. A program restarted
    right after a crash tries again until the crashed one's heartbeat has gone stale. */
inline int runProgram (const std::string& channel, int stallMs = 0)
{
    struct Stalling : DoublingProcessor
    {
        void process (const float* const* in, float* const* out, int frames) override
        {
            if (stallMs > 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (stallMs));
            DoublingProcessor::process (in, out, frames);
        }
        int stallMs = 0;
    } processor;

    processor.stallMs = stallMs;
    bridge::AppEndpoint endpoint;
    if (! eventually ([&] { return endpoint.attach (channel, 3); }))
        return 1;
    endpoint.setProcessor (&processor);
    for (;;)
        std::this_thread::sleep_for (std::chrono::seconds (1));
}

} // namespace ravu::test
