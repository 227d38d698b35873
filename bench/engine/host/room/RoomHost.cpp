/*
 * Runs one engine as a headless process on a given JACK server, joins a group and reports on
 * stdout in lines that begin with a keyword. The thread that enters runRoomHost() is also JUCE's
 * message thread, so waiting is done by pumpUntil(), which dispatches messages until a condition
 * holds. After the join it prints statistics each second until SIGTERM sets the ending flag, which
 * also cuts short the waits before it. The exit code is 0 only if the join succeeded and packets
 * arrived.
 */
#include "RoomHost.h"

#include "RoomOptions.h"

#include "engine/host/CorvelEngine.h"

#include "core/base/AppLog.h"

#include "engine/HostCallback.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace juce
{
// JUCE defines this in its Linux message loop but not in its public headers, so it is declared
// here for pumpUntil().
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace ravu::bench
{
namespace
{
    using test::HostCallback;

    // Written from a signal handler, which is why the handler does nothing but store a flag.
    std::atomic<bool> ending { false };

    class Notes final : public core::Engine::Listener
    {
    public:
        bool connected = false, failed = false;

        // The conditional picks which of the two flags to set, so a refusal ends the wait as well
        // as a success.
        void serverConnected (bool ok, const juce::String&) override { (ok ? connected : failed) = true; }
        void serverDisconnected (bool, const juce::String&) override {}
        void groupJoined (bool, const juce::String&, const juce::String&) override {}
        void groupLeft (const juce::String&) override {}
        void peerJoined (const juce::String&) override {}
        void peerJoinFailed (const juce::String&) override {}
        void peerLeft (const juce::String&) override {}
    };

    // Returns whether the condition holds, even when SIGTERM ended the loop. The deadline is
    // looked at between messages, so a wait can overrun it until the next message comes.
    template <typename Done>
    bool pumpUntil (Done&& done, int patienceMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (patienceMs);

        while (! done() && ! ending.load())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            // Blocks until the next message; the engine's slow look posts one every second.
            juce::dispatchNextMessageOnSystemQueue (false);
        }

        return done();
    }

    void printPeer (engine::CorvelEngine& host, double seconds, int xruns)
    {
        for (const auto& p : host.peers())
            std::printf ("peer t=%.1f jitterMs=%.1f queueMs=%.2f floorMs=%.1f decoded=%llu concealed=%llu late=%llu xruns=%d\n", seconds,
                         p.jitterBufferMs, p.queueMs, p.bufferFloorMs, (unsigned long long) p.frameCount,
                         (unsigned long long) p.packetsDropped, (unsigned long long) p.lateCount, xruns);
        // Stdout to a pipe is buffered in blocks, so without this a reading process would get the
        // lines late.
        std::fflush (stdout);
    }
}

int runRoomHost (int argc, char** argv)
{
    std::signal (SIGTERM, [] (int) { ending.store (true); });
    // libjack reads these when a client opens without a server name, so they must be set before
    // the device type is created.
    setenv ("JACK_DEFAULT_SERVER", option (argc, argv, "server").c_str(), 1);
    setenv ("JACK_NO_START_SERVER", "1", 1);

    juce::MessageManager::getInstance();
    if (const auto log = option (argc, argv, "log"); ! log.empty())
        core::AppLog::open (juce::File (log));
    // The block destroys the engine and device manager before the JUCE shutdown calls that follow
    // it.
    int code = 1;
    {
        juce::AudioDeviceManager manager;
        // A type added first keeps the manager from building its default list, so JACK is the one
        // choice.
        manager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()));

        // Two inputs and two outputs, with no saved setup and no fallback to another device on
        // failure.
        if (const auto error = manager.initialise (2, 2, nullptr, false); error.isNotEmpty())
        {
            std::printf ("error %s\n", error.toRawUTF8());
            return 1;
        }

        engine::CorvelEngine::Options options;
        options.deviceManager = [&] { return &manager; };
        // Declared after manager, which its options refer to, so it is destroyed first.
        engine::CorvelEngine host (std::move (options));
        Notes notes;
        host.addListener (&notes);
        HostCallback callback (host);
        manager.addAudioCallback (&callback);

        const auto user = juce::String (option (argc, argv, "user"));
        const auto peer = juce::String (option (argc, argv, "peer"));
        const auto bufferMode = option (argc, argv, "mode");
        if (! bufferMode.empty())
            host.setDefaultBufferMode (std::atoi (bufferMode.c_str()));
        if (const auto earGuard = option (argc, argv, "ear-guard"); ! earGuard.empty())
            host.setEarGuardMode (std::atoi (earGuard.c_str()));
        host.setAllowedPeers ({ peer }, true);

        const auto start = std::chrono::steady_clock::now();
        const auto seconds = [&] { return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(); };
        // True once the first peer has delivered a packet, which shows that audio data flows and
        // not merely that the group was joined.
        const auto receiving = [&] { const auto p = host.peers(); return ! p.empty() && p.front().packetsReceived > 0; };

        // Each step runs only if those before it succeeded, with up to 10 s for each wait.
        // connected is tested again because a refusal also ends the first wait. "joined" is
        // printed before the wait for packets, so a reader can tell the two stages apart.
        if (host.connectServer ("127.0.0.1", std::atoi (option (argc, argv, "jam").c_str()), user, "secret")
            && pumpUntil ([&] { return notes.connected || notes.failed; }, 10000) && notes.connected
            && host.joinGroup ("bench", "pw") && pumpUntil ([&] { return host.currentGroup() == "bench"; }, 10000)
            && std::printf ("joined\n") > 0 && std::fflush (stdout) == 0 && pumpUntil (receiving, 10000))
        {
            // The floor the slot opened with: the least depth its buffer mode allows at this block size.
            const auto p = host.peers();
            std::printf ("ready floorMs=%.2f\n", p.empty() ? 0.0 : double (p.front().bufferFloorMs));
            std::fflush (stdout);

            // Times count from before the connection. If joining took 3.4 s, the lines for seconds
            // 1 to 3 come at once, each with the current time, and the next at 4.
            for (double next = 1.0; ! ending.load();)
            {
                pumpUntil ([&] { return seconds() >= next; }, 2000);

                // The wait may also have ended by timeout or SIGTERM, in which case no line is
                // due.
                if (seconds() >= next)
                {
                    printPeer (host, seconds(), manager.getCurrentAudioDevice() != nullptr ? manager.getCurrentAudioDevice()->getXRunCount() : -1);
                    next += 1.0;
                }
            }

            // Reached only through SIGTERM, the normal way to end a run.
            code = 0;
        }
        else
        {
            const auto p = host.peers();
            std::printf ("error could not join (server %s, group '%s', peers %d, received %llu)\n",
                         notes.connected ? "connected" : "not connected", host.currentGroup().toRawUTF8(), int (p.size()),
                         p.empty() ? 0ull : (unsigned long long) p.front().packetsReceived);
        }

        // Printed after a failed join too; -1 means that no device is open.
        std::printf ("xruns %d\n", manager.getCurrentAudioDevice() != nullptr ? manager.getCurrentAudioDevice()->getXRunCount() : -1);
        // Detaches the callback while it and the engine still exist, since both are destroyed at
        // the end of this block.
        manager.removeAudioCallback (&callback);
        manager.closeAudioDevice();
        host.removeListener (&notes);
    }

    // These objects may still use the message manager, so they go first.
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return code;
}

} // namespace ravu::bench
