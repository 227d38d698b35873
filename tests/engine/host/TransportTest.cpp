/*
 * Drives Transport over real UDP sockets on this machine, alone or against a jam server process.
 * Its notices reach a Recorder as lines of text, and the tests pump messages until a line with the
 * expected prefix appears. Station is a transport with its recorder; Member adds a sound-engine
 * session and a thread that stands in for the audio thread. Other tests look from outside: they
 * count thread wakeups and read scheduling policy and processor by thread name, so they depend on
 * the names the transport gives its threads.
 */
#include "engine/host/Transport.h"

#include "engine/host/MonotonicClock.h"

#include "engine/MessagePump.h"
#include "TestEngine.h"
#include "jamnet/JamServerProcess.h"
#include "jamnet/UdpProbe.h"
#include "jamnet/Wire.h"
#include "support/LogCapture.h"
#include "support/SilentServers.h"
#include "support/ThreadWakeups.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace ravu::engine
{
namespace
{
    using test::pumpMessagesUntil;

    /** Every notification as one line of text, in order. */
    class Recorder : public Transport::Listener
    {
    public:
        // No lock guards the lines, so notices have to arrive on the thread that pumps messages
        // and reads them.
        std::vector<std::string> lines;

        // Matching by prefix lets a test choose how much it asks: "serverConnected" matches either
        // outcome, "serverConnected 1" success alone.
        int count (const std::string& prefix) const
        {
            return int (std::count_if (lines.begin(), lines.end(), [&] (const auto& line) { return line.starts_with (prefix); }));
        }

        bool has (const std::string& prefix) const { return count (prefix) > 0; }

        void serverConnected (bool ok, const juce::String& error) override { add ("serverConnected", ok, error); }
        void serverDisconnected (bool requested, const juce::String& reason) override { add ("serverDisconnected", requested, reason); }
        // The error comes last, so a test can match flag and group without knowing its text: a
        // join without an error reads "groupJoined 1 band " with a closing space.
        void groupJoined (bool ok, const juce::String& group, const juce::String& error) override { add ("groupJoined", ok, group + " " + error); }
        void groupLeft (const juce::String& group) override { lines.push_back ("groupLeft " + group.toStdString()); }
        void peerJoined (const juce::String& peer) override { lines.push_back ("peerJoined " + peer.toStdString()); }
        void peerJoinFailed (const juce::String& peer) override { lines.push_back ("peerJoinFailed " + peer.toStdString()); }
        void peerLeft (const juce::String& peer) override { lines.push_back ("peerLeft " + peer.toStdString()); }

        void peerSlotChanged (const juce::String& peer, int slot, uint32_t) override
        {
            // Keeps whether the slot opened or closed, not its number, which the tests don't rely
            // on. A negative slot means closed.
            lines.push_back ("slot " + peer.toStdString() + (slot < 0 ? " closed" : " open"));
        }

    private:
        // Flag before text. With no text the line still ends in a space, as in "serverConnected 1
        // ", which comparisons of the whole list must include.
        void add (const char* what, bool flag, const juce::String& text)
        {
            lines.push_back (std::string (what) + " " + (flag ? "1" : "0") + " " + text.toStdString());
        }
    };

    /** A started transport with a recorder. */
    struct Station
    {
        // Declared before the transport, so it is destroyed after it and the registered listener
        // stays alive as long as the transport does.
        Recorder recorder;
        Transport transport;

        Station()
        {
            transport.addListener (&recorder);
            // Port 0 lets the system pick a free one, so several stations can run side by side.
            transport.start (0);
        }

        bool connect (int serverPort, const char* user)
        {
            // Waits for either outcome before asking for success, so a refused login returns false
            // at once and not after the full wait. The recorder must hold no earlier
            // "serverConnected" line, or the wait ends on that one; use it for a station's first
            // login.
            return transport.connectServer ("127.0.0.1", serverPort, user, "secret")
                   && pumpMessagesUntil ([&] { return recorder.has ("serverConnected"); })
                   && recorder.has ("serverConnected 1");
        }
    };

    /** A jam member: a transport over a real engine session of the group "band", and an audio
        thread that plays a tone through the engine and wakes the send thread after each block. */
    class Member
    {
    public:
        explicit Member (const char* user) : name (user)
        {
            // Attached in the constructor, before any connection, so slots opened later find the
            // engine there.
            station.transport.attachEngine (engine.receive(), engine.send(), engine.control(), {});
        }

        // The audio thread uses the engine and the transport, so it must end before the members
        // are destroyed. Destroying a std::thread that is still joinable would also end the
        // program. Without play() there is nothing to join.
        ~Member()
        {
            playing = false;

            if (audio.joinable())
                audio.join();
        }

        Transport& transport() { return station.transport; }
        Recorder& recorder() { return station.recorder; }
        bool isReady() const { return engine.isValid() && station.transport.isStarted(); }
        bool connect (int serverPort) { return station.connect (serverPort, name.c_str()); }
        const char* userName() const { return name.c_str(); }

        // Call it once per member: assigning to a thread that is still running would terminate the
        // program.
        void play()
        {
            playing = true;
            audio = std::thread ([this]
            {
                while (playing)
                {
                    // Load, compare and store are separate steps, which works because this thread
                    // is the only writer; the atomic is there for hears() on the test thread. The
                    // peak is not reset, so it tells whether sound came at any time so far.
                    loudest.store (std::max (loudest.load(), engine.process (0.5f)));
                    station.transport.wake();
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));   // about one block's time
                }
            });
        }

        /** The peer's engine says it hears ours. */
        bool isLinkedTo (const char* peer)
        {
            // slotOf() is negative without a slot. The check stands first in the return, so that
            // -1 is not turned into a huge unsigned slot number.
            const auto slot = station.transport.slotOf (peer);
            CorvelPeerInfo info {};
            return slot >= 0 && corvel_control_peer_info (engine.control(), uint32_t (slot), monotonicMicros(), &info) == 1
                   && info.peer_hears_us != 0;
        }

        /** The peer's frames were decoded into the output, and the output carried sound. */
        bool hears (const char* peer)
        {
            const auto slot = station.transport.slotOf (peer);
            CorvelPeerInfo info {};
            // The decoded frames tie the result to this peer, and the peak shows that they carried
            // sound. The tone is played at 0.5, so 0.05 asks for a tenth of it.
            return slot >= 0 && corvel_control_peer_info (engine.control(), uint32_t (slot), monotonicMicros(), &info) == 1
                   && info.frames_decoded > 0 && loudest.load() > 0.05f;
        }

    private:
        // The order matters: the engine is built from name, and station comes after the engine, so
        // on destruction the transport goes before the engine whose handles it was given.
        std::string name;
        test::TestEngine engine { "band", "pw", name };
        Station station;
        std::atomic<bool> playing { false };
        std::atomic<float> loudest { 0.0f };
        std::thread audio;
    };

    // gtest builds a new fixture for each test, so each test has a server process of its own; the
    // loops inside one test share it.
    class JamServerTest : public ::testing::Test
    {
    protected:
        jamnet::test::JamServerProcess server;

        // A fatal failure here keeps gtest from running the test's body, so the tests needn't
        // check the server again.
        void SetUp() override { ASSERT_TRUE (server.isRunning()); }

        /** Both members allow each other, join "band" and have each other's slots open. */
        void joinBand (Member& a, Member& b)
        {
            // An ASSERT in a helper leaves just the helper. Callers wrap the call in
            // ASSERT_NO_FATAL_FAILURE to stop the test as well.
            ASSERT_TRUE (a.isReady() && b.isReady());
            // Both lists are set before either member joins, so the first notice about the other
            // already finds its name allowed.
            a.transport().setAllowedPeers ({ b.userName() }, true);
            b.transport().setAllowedPeers ({ a.userName() }, true);

            for (auto* member : { &a, &b })
            {
                ASSERT_TRUE (member->connect (server.port()));
                ASSERT_TRUE (member->transport().joinGroup ("band", "pw"));
            }

            // Each side opens its slot on its own, so one being ready says nothing about the
            // other; both are waited for.
            ASSERT_TRUE (pumpMessagesUntil ([&] { return a.transport().slotOf (b.userName()) >= 0 && b.transport().slotOf (a.userName()) >= 0; }));
        }
    };

    std::vector<uint8_t> bytes (std::string_view text) { return { text.begin(), text.end() }; }

    // The text gives the datagram its kind and the zeros its length: "KTR2" padded to 120 is 4
    // bytes of text and 116 zeros. A size below the text's length would cut the text.
    std::vector<uint8_t> padded (std::string_view text, size_t size)
    {
        auto result = bytes (text);
        result.resize (size, 0);
        return result;
    }
}

TEST (TransportTest, StartsOnceAndLogsSocketAndThreads)
{
    test::LogCapture log;
    Transport transport;

    ASSERT_TRUE (transport.start (0));
    const auto port = transport.localPort();
    EXPECT_GT (port, 0);
    // A second start succeeds without doing anything: the port stays, and the log counts below
    // would be 2 if sockets or threads were made again.
    EXPECT_TRUE (transport.start (0));
    EXPECT_EQ (transport.localPort(), port);

    EXPECT_EQ (log.count ("engine", ("UDP 소켓 포트 " + std::to_string (port) + ": 받기 버퍼 ").c_str()), 1);
    for (const char* thread : { "Ravu UDP receive (", "Ravu UDP send (", "Ravu AOO client (" })
        EXPECT_EQ (log.count ("engine", (std::string ("스레드 시작: ") + thread).c_str()), 1) << thread;

    transport.stop();
    EXPECT_FALSE (transport.isStarted());
    EXPECT_EQ (transport.localPort(), 0);
}

TEST (TransportTest, StopAfterFailedStartDoesNothing)
{
    // Holds its port while the test runs, so binding to it fails. The other two ports lie just
    // outside the valid range of 0 to 65535.
    const jamnet::test::UdpProbe taken;
    Recorder recorder;
    Transport transport;
    transport.addListener (&recorder);

    for (const int port : { taken.port(), -1, 65536 })
        EXPECT_FALSE (transport.start (port)) << port;

    transport.stop();
    EXPECT_FALSE (transport.isStarted());
    EXPECT_EQ (transport.localPort(), 0);
    // Without a start, calls are refused by their return value and the listener hears nothing, not
    // even of the stop.
    EXPECT_FALSE (transport.connectServer ("127.0.0.1", 10998, "alice", "secret"));
    EXPECT_FALSE (transport.joinGroup ("band", "pw"));
    EXPECT_TRUE (recorder.lines.empty());
}

// stop() must not wait for a name lookup or a connect to time out. Both waits are forced here,
// with a name server that stays silent and a listener that accepts nobody.
TEST (TransportTest, StopReturnsSoonWhateverTheJamClientWaitsFor)
{
    const test::SilentDnsServer silentDns;
    const test::SilentListener stalled (test::SilentListener::connectsNever);
    ASSERT_TRUE (stalled.ok());

    const struct { const char* what; const char* host; int port; } cases[] = {
        { "a name server that never answers", "jam.example.test", 10999 },
        { "a connect that never completes", "127.0.0.1", stalled.port() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Transport transport (silentDns.servers());
        ASSERT_TRUE (transport.start (0));
        ASSERT_TRUE (transport.connectServer (c.host, c.port, "alice", "secret"));

        // stop() has to hit the client inside its wait, or the test would show nothing. The lookup
        // can be seen at the name server; the connect leaves no such sign, so 100 ms are given for
        // it.
        if (c.port == stalled.port())
            std::this_thread::sleep_for (std::chrono::milliseconds (100));   // into the connect
        else
            ASSERT_TRUE (silentDns.queried (5000));

        const auto start = std::chrono::steady_clock::now();
        transport.stop();
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (500));
        EXPECT_FALSE (transport.isStarted());
    }
}

TEST (TransportTest, ThreadsSleepUntilWorkArrivesWithoutSlotsOrServer)
{
    const test::TestEngine engine ("band", "pw", "alice");
    ASSERT_TRUE (engine.isValid());
    // Linux keeps 15 characters of a thread name: "Ravu UDP receive" has 16 and loses its last
    // letter, "Ravu AOO client" just fits.
    const char* const threads[] = { "Ravu UDP receiv", "Ravu UDP send", "Ravu AOO client" };   // names as the system cuts them

    for (const bool attached : { false, true })
    {
        SCOPED_TRACE (attached ? "an engine session without slots" : "no engine session");
        Transport transport;
        ASSERT_TRUE (transport.start (0));

        if (attached)
            transport.attachEngine (engine.receive(), engine.send(), engine.control(), {});

        // Lets the wakeups of starting and attaching pass before the first count.
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        auto before = test::threadWakeups();
        std::this_thread::sleep_for (std::chrono::seconds (1));
        auto after = test::threadWakeups();

        // Two stray wakes in the second are allowed. A thread ticking every 50 ms would have about
        // 20.
        for (const auto* name : threads)
            EXPECT_LE (after[name] - before[name], 2u) << name;

        // Counted afresh, so the single wake() is told apart from whatever the idle second
        // brought.
        before = test::threadWakeups();
        transport.wake();
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        after = test::threadWakeups();
        EXPECT_GE (after["Ravu UDP send"] - before["Ravu UDP send"], 1u) << "an audio block still wakes the send thread";

        const auto start = std::chrono::steady_clock::now();
        transport.stop();
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (500));
    }
}

// Both network threads run where the audio thread runs and follow it to another processor: the
// send thread at the wake of the next block, the receive thread at its next datagram.
TEST (TransportTest, TheNetworkThreadsFollowTheProcessorOfTheAudioThread)
{
    cpu_set_t allowed;
    ASSERT_EQ (sched_getaffinity (0, sizeof (allowed), &allowed), 0);
    std::vector<int> cpus;

    // Takes the first two processors this process may use, which need not be 0 and 1 under a
    // restricted affinity.
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
        if (CPU_ISSET (cpu, &allowed))
            cpus.push_back (cpu);

    if (cpus.size() < 2)
        GTEST_SKIP() << "one processor";

    Transport transport;
    ASSERT_TRUE (transport.start (0));
    const jamnet::test::UdpProbe stranger;

    // The second processor first, then the first, so at least one round needs a real move wherever
    // the threads started.
    for (const auto cpu : { cpus[1], cpus[0] })
    {
        // A new thread for each round, pinned to one processor, plays the audio thread; the test
        // thread's own affinity stays as it was.
        std::thread audio ([&]
        {
            cpu_set_t one;
            CPU_ZERO (&one);
            CPU_SET (cpu, &one);
            ASSERT_EQ (pthread_setaffinity_np (pthread_self(), sizeof (one), &one), 0);
            sched_yield();   // onto that processor before the wake
            transport.wake();
        });
        audio.join();
        // wake() reaches the send thread alone. The receive thread sleeps on the socket and needs
        // a datagram to notice the change.
        stranger.sendTo (transport.localPort(), bytes ("hello there"));

        const auto where = std::to_string (cpu);

        // A thread pinned to one processor has a list of that number alone, so comparing text is
        // enough: "3" matches, "0-7" doesn't.
        for (const auto* thread : { "Ravu UDP send", "Ravu UDP receiv" })
            EXPECT_TRUE (pumpMessagesUntil ([&] { return test::allowedCpusOfThread (thread) == where; }, 2000))
                << thread << " on " << test::allowedCpusOfThread (thread) << ", not " << where;
    }

    transport.stop();
}

// On the audio thread's processor the network threads never run ahead of it: while it runs at
// normal policy (JUCE's ALSA thread does) so do they, or a flood of datagrams at the open port
// would take its blocks from it; a real-time audio thread has them real-time again.
TEST (TransportTest, TheNetworkThreadsRunRealTimeOnlyWhileTheAudioThreadDoes)
{
    Transport transport;
    ASSERT_TRUE (transport.start (0));

    // A fresh transport's send thread runs under SCHED_RR when the system allows it. Without that
    // right the real-time cases could not be set up, so the test is skipped and not failed.
    if (test::schedulingPoliciesOfThreads ("Ravu UDP send") != std::vector<int> { SCHED_RR })
        GTEST_SKIP() << "this process gets no real-time priority";

    const jamnet::test::UdpProbe stranger;
    // rtkit, which JACK and PipeWire ask for real-time threads, gives them with the reset-on-fork flag.
    const struct { const char* audio; int policy; int network; } cases[] = {
        { "normal", SCHED_OTHER, SCHED_OTHER },
        { "real-time", SCHED_RR, SCHED_RR },
        { "normal again", SCHED_OTHER, SCHED_OTHER },
        { "real-time from rtkit", SCHED_FIFO | SCHED_RESET_ON_FORK, SCHED_RR },
    };

    for (const auto& c : cases)
    {
        std::thread audio ([&]
        {
            sched_param param {};
            // Decided by the network field, since the policy of the last case is a flag combined
            // with SCHED_FIFO. Linux demands priority 0 for SCHED_OTHER and at least the minimum
            // for the real-time policies.
            param.sched_priority = c.network == SCHED_RR ? sched_get_priority_min (SCHED_RR) + 1 : 0;
            ASSERT_EQ (sched_setscheduler (0, c.policy, &param), 0);
            // The note comes before the wake, so the send thread finds the new policy when it
            // runs.
            transport.noteAudioThread();
            transport.wake();
        });
        audio.join();

        // A datagram at each look wakes the receive thread: one read in a batch with the last
        // case's, before this case's note, would leave it asleep at the old policy.
        for (const auto* thread : { "Ravu UDP send", "Ravu UDP receiv" })
            EXPECT_TRUE (pumpMessagesUntil ([&]
                         {
                             stranger.sendTo (transport.localPort(), bytes ("hello there"));
                             // Comparing with a list of one also checks that exactly one thread
                             // has that name.
                             return test::schedulingPoliciesOfThreads (thread) == std::vector<int> { c.network };
                         }, 2000))
                << thread << " beside a " << c.audio << " audio thread";
    }

    transport.stop();
}

// Missing host, port outside 1 to 65535 or missing user: each is refused before anything is sent,
// and no user name is kept.
TEST (TransportTest, ConnectServerRefusesIncompleteLogins)
{
    Station station;
    const struct { const char* host; int port; const char* user; } cases[] = {
        { "", 10998, "alice" }, { "127.0.0.1", 0, "alice" }, { "127.0.0.1", 65536, "alice" }, { "127.0.0.1", 10998, "" },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (station.transport.connectServer (c.host, c.port, c.user, "secret")) << c.host << ":" << c.port << " " << c.user;

    EXPECT_TRUE (station.transport.userName().isEmpty());
}

TEST (TransportTest, ForeignAndBrokenDatagramsAreDroppedAndCounted)
{
    test::TestEngine engine ("band", "pw", "alice");
    Station station;
    ASSERT_TRUE (engine.isValid());
    station.transport.attachEngine (engine.receive(), engine.send(), engine.control(), {});
    // Its address belongs to no peer, so even datagrams that look like engine audio or control
    // have no slot to go to.
    const jamnet::test::UdpProbe stranger;

    using C = Transport::Counter;
    const struct { const char* what; std::vector<uint8_t> datagram; C counter; } cases[] = {
        { "engine audio from an address without a slot", padded ("KTR2", 120), C::withoutSlot },
        { "engine control from an address without a slot", padded ("KTC1", 80), C::withoutSlot },
        { "peer stream message from an address without a slot", padded ("/aoo/src/1/data", 32), C::withoutSlot },
        { "truncated OSC message", bytes ("/aoo/client/rep"), C::malformed },
        { "OSC bundle", padded ("#bundle", 16), C::foreign },
        { "unknown kind", bytes ("hello there"), C::foreign },
        { "empty datagram", {}, C::foreign },
        { "larger than the receive buffer", std::vector<uint8_t> (3000, 'K'), C::oversized },
    };

    for (const auto& c : cases)
    {
        // Three cases share the withoutSlot counter and three share foreign, so each looks for a
        // rise over the value just before its own datagram.
        const auto before = station.transport.counter (c.counter);
        stranger.sendTo (station.transport.localPort(), c.datagram);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return station.transport.counter (c.counter) > before; })) << c.what;
    }

    // Every datagram is counted as received whatever becomes of it, the empty and the oversized
    // one included: 8 cases, 8 received. The other counters tell why it was dropped.
    EXPECT_EQ (station.transport.counter (C::received), std::size (cases));
    EXPECT_EQ (station.transport.counter (C::refused), 0u);
    EXPECT_TRUE (station.transport.isStarted());
}

TEST_F (JamServerTest, SameServerWithAnotherPasswordChangesNothing)
{
    Station station;
    ASSERT_TRUE (station.connect (server.port(), "alice"));

    // Returns true although nothing is done: host, port and user are those of the present
    // connection, and the password alone doesn't count as another login.
    EXPECT_TRUE (station.transport.connectServer ("127.0.0.1", server.port(), "alice", "another"));
    // A reconnection would have been asked for before this join and would have lost it.
    ASSERT_TRUE (station.transport.joinGroup ("band", "pw"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return station.recorder.has ("groupJoined"); }));

    EXPECT_TRUE (station.recorder.has ("groupJoined 1 band"));
    EXPECT_EQ (station.recorder.count ("serverConnected"), 1);
    EXPECT_EQ (station.recorder.count ("serverDisconnected"), 0);
    EXPECT_TRUE (station.transport.isServerConnected());
    EXPECT_EQ (station.transport.currentGroup(), "band");
}

TEST_F (JamServerTest, AnotherLoginWhileConnectedReconnectsAsTheNewUser)
{
    Station station;
    ASSERT_TRUE (station.connect (server.port(), "alice"));

    ASSERT_TRUE (station.transport.connectServer ("127.0.0.1", server.port(), "alice2", "secret"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return station.recorder.count ("serverConnected 1") == 2; }));
    // The whole list is compared, because the order matters: the old login ends, marked as
    // requested, before the new one is reported.
    EXPECT_EQ (station.recorder.lines, (std::vector<std::string> { "serverConnected 1 ", "serverDisconnected 1 ", "serverConnected 1 " }));
    EXPECT_TRUE (server.waitForLine ("gone alice"));
    EXPECT_TRUE (server.waitForLine ("login alice2 "));
    EXPECT_TRUE (station.transport.isServerConnected());
    EXPECT_EQ (station.transport.userName(), "alice2");
}

TEST_F (JamServerTest, DisconnectWhileConnectingLogsOutWithoutConnectedNotice)
{
    Station station;
    ASSERT_TRUE (station.transport.connectServer ("127.0.0.1", server.port(), "alice", "secret"));
    // Follows without pumping messages in between, so a connection made meanwhile could not have
    // been reported yet.
    station.transport.disconnectServer();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return station.recorder.has ("serverDisconnected"); }));
    // One line in all. A late "serverConnected 1" would tell the listener of a connection it has
    // already given up.
    EXPECT_EQ (station.recorder.lines, (std::vector<std::string> { "serverDisconnected 1 " }));
    EXPECT_FALSE (station.transport.isServerConnected());
    EXPECT_TRUE (server.waitForLine ("gone alice"));
}

TEST_F (JamServerTest, LoginTheClientCannotCarryIsReportedOnce)
{
    test::LogCapture log;
    Station station;
    // The call itself returns true and the failure comes as a notice. It is already in the list on
    // the next line, before any message is pumped.
    EXPECT_TRUE (station.transport.connectServer ("127.0.0.1", server.port(), juce::String::repeatedString ("x", 5000), "secret"));
    EXPECT_EQ (station.recorder.lines, (std::vector<std::string> { "serverConnected 0 invalid argument" }));

    // Timer turns pass while a good login connects; none of them retries the bad one.
    ASSERT_TRUE (station.transport.connectServer ("127.0.0.1", server.port(), "alice", "secret"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return station.recorder.has ("serverConnected 1"); }));
    EXPECT_EQ (station.recorder.count ("serverConnected 0"), 1);
    EXPECT_EQ (log.count ("engine", "잼 서버 접속 값을 보낼 수 없음: 127.0.0.1:"), 1);
}

// Covers a race: the client has a peer's join queued while the user leaves. The transport must
// drop the late notice, or a peer of a group already left would appear in its list.
TEST_F (JamServerTest, PeerNoticeOfAGroupLeftMeanwhileOpensNothing)
{
    const struct { const char* how; const char* ending; void (*leave) (Transport&); } cases[] = {
        { "leaveGroup", "groupLeft band", [] (Transport& t) { t.leaveGroup ("band"); } },
        { "disconnectServer", "serverDisconnected 1", [] (Transport& t) { t.disconnectServer(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        Station station;
        station.transport.setAllowedPeers ({}, false);
        ASSERT_TRUE (station.connect (server.port(), "alice"));
        ASSERT_TRUE (station.transport.joinGroup ("band", "pw"));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return station.recorder.has ("groupJoined 1"); }));
        // A ghost has a name and a token at the server but no transport behind it, so the probe
        // below can answer in its place.
        const auto carol = server.addGhost ("band", "carol");
        ASSERT_TRUE (carol);
        ASSERT_TRUE (server.waitForLine ("heard carol"));

        // carol's answer makes the client queue her join; the transport has not taken it yet.
        const jamnet::test::UdpProbe probe;
        probe.sendTo (station.transport.localPort(), jamnet::wire::peerHandshakePing (carol->token).bytes());
        // The reply shows that the client has handled the ping. No message is pumped from here to
        // the leave, which keeps the queued join from being delivered first.
        ASSERT_TRUE (probe.receive());
        c.leave (station.transport);

        ASSERT_TRUE (pumpMessagesUntil ([&] { return station.recorder.has (c.ending); }));
        EXPECT_FALSE (station.recorder.has ("peerJoined"));
        EXPECT_TRUE (station.transport.peers().empty());

        station.transport.stop();
        // The next round logs in as alice at the same server, which refuses a name still in use,
        // so the old login has to be gone first.
        ASSERT_TRUE (server.waitForLine ("gone alice"));
    }
}

// The other tests give the address in numbers; this one has to pass through name lookup.
TEST_F (JamServerTest, ServerHostNamesAreLookedUp)
{
    Station station;
    ASSERT_TRUE (station.transport.connectServer ("localhost", server.port(), "alice", "secret"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return station.recorder.has ("serverConnected"); }));
    EXPECT_TRUE (station.recorder.has ("serverConnected 1"));
}

TEST_F (JamServerTest, JoinTheClientRefusesIsNoGroupToLeave)
{
    Station station;
    ASSERT_TRUE (station.connect (server.port(), "alice"));
    ASSERT_TRUE (station.transport.joinGroup ("band", "pw"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return station.recorder.has ("groupJoined 1"); }));

    const auto tooLong = juce::String::repeatedString ("x", 5000);
    EXPECT_FALSE (station.transport.joinGroup (tooLong, "pw"));
    // The refused group was never joined, so leaving it must change nothing; currentGroup() has to
    // stay with the group that is really joined.
    station.transport.leaveGroup (tooLong);
    EXPECT_EQ (station.transport.currentGroup(), "band");

    station.transport.leaveGroup ("band");
    // Shows that the real group could still be left afterwards: the server sees the leave, so the
    // refused join did not overwrite what the transport knew.
    EXPECT_TRUE (server.waitForLine ("leave band alice"));
}

TEST_F (JamServerTest, RefusedLoginIsReportedOnce)
{
    Station first, second;
    ASSERT_TRUE (first.connect (server.port(), "alice"));

    // connect() gives false for a refusal as well as for no answer; the line checked next tells
    // the two apart.
    EXPECT_FALSE (second.connect (server.port(), "alice"));
    EXPECT_TRUE (second.recorder.has ("serverConnected 0 access denied"));
    EXPECT_FALSE (second.transport.isServerConnected());
    // A login refused by the server keeps its user name, unlike the incomplete ones above, which
    // are turned away before it is stored.
    EXPECT_EQ (second.transport.userName(), "alice");
}

// Both ways a connection ends clear the group and the connected state and keep the user name. They
// differ in the notice's flag: 1 when the user asked for it, 0 when the server closed.
TEST_F (JamServerTest, ServerConnectionEnds)
{
    const struct { const char* how; bool requested; } cases[] = { { "disconnectServer", true }, { "server closes", false } };

    for (const auto& c : cases)
    {
        Station station;
        ASSERT_TRUE (station.connect (server.port(), "alice")) << c.how;
        ASSERT_TRUE (station.transport.joinGroup ("band", "pw"));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return station.recorder.has ("groupJoined 1"); })) << c.how;

        if (c.requested)
            station.transport.disconnectServer();
        else
            ASSERT_TRUE (server.command ("close alice"));

        ASSERT_TRUE (pumpMessagesUntil ([&] { return station.recorder.has ("serverDisconnected"); })) << c.how;
        EXPECT_TRUE (station.recorder.has (c.requested ? "serverDisconnected 1" : "serverDisconnected 0")) << c.how;
        EXPECT_FALSE (station.transport.isServerConnected()) << c.how;
        EXPECT_TRUE (station.transport.currentGroup().isEmpty()) << c.how;
        EXPECT_EQ (station.transport.userName(), "alice") << c.how;

        station.transport.stop();
        // The server is shared by both rounds, so the name has to be free before the second one
        // logs in.
        EXPECT_TRUE (server.waitForLine ("gone alice")) << c.how;
    }
}

TEST_F (JamServerTest, GroupMembersExchangeAudioAndLeavingClosesTheirSlots)
{
    Member alice ("alice"), bob ("bob");
    ASSERT_NO_FATAL_FAILURE (joinBand (alice, bob));
    EXPECT_TRUE (alice.recorder().has ("peerJoined bob"));
    EXPECT_TRUE (alice.recorder().has ("slot bob open"));
    EXPECT_TRUE (bob.recorder().has ("peerJoined alice"));
    EXPECT_TRUE (bob.recorder().has ("slot alice open"));
    EXPECT_EQ (alice.transport().currentGroup(), "band");
    // play() has not been called yet, so whatever links the engines was sent without an audio
    // block to wake the send thread.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return alice.isLinkedTo ("bob") && bob.isLinkedTo ("alice"); }))
        << "the engines greet each other before any audio block wakes the send thread";

    alice.play();
    bob.play();
    // Both play before either is asked, as hearing needs the other side's tone; the engine's own
    // does not reach its output.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return alice.hears ("bob") && bob.hears ("alice"); }));
    EXPECT_GT (alice.transport().counter (Transport::Counter::sent), 0u);

    alice.transport().leaveGroup ("band");
    // No messages are pumped after leaveGroup(): one's own slots close within the call. The other
    // member hears of it through the server and has to be waited for.
    EXPECT_TRUE (alice.recorder().has ("slot bob closed"));
    EXPECT_TRUE (alice.transport().peers().empty());
    EXPECT_TRUE (alice.transport().currentGroup().isEmpty());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return bob.recorder().has ("peerLeft alice"); }));
    EXPECT_TRUE (bob.recorder().has ("slot alice closed"));
    // By the time "peerLeft" is reported, slot and peer list are already cleared, so a listener
    // can rely on both.
    EXPECT_TRUE (bob.transport().peers().empty());
}

// Each wake of a receive thread should have a datagram to read: a peer's come every few
// milliseconds, so the periodic tick needs no wake of its own.
TEST_F (JamServerTest, WhileDatagramsArriveTheReceiveThreadWakesOnlyForThem)
{
    Member alice ("alice"), bob ("bob");
    ASSERT_NO_FATAL_FAILURE (joinBand (alice, bob));

    // One datagram at a time to each member, 5 ms apart, from an address without a slot: each
    // wakes that member's receive thread (both threads have one name, so both are counted).
    // A feed that a busy machine holds back past a whole wait lets each thread's wait end with
    // nothing to read, which is right: those wakes are allowed for.
    const jamnet::test::UdpProbe stranger;
    // Both values are shared with the feed thread. No ASSERT may stand between its start and the
    // join, since leaving the test early would destroy a running thread and end the program.
    std::atomic<bool> sending { true };
    std::atomic<uint64_t> emptyWaitsAllowed { 0 };
    std::thread feed ([&]
    {
        for (auto last = std::chrono::steady_clock::now(); sending;)
        {
            for (auto* member : { &alice, &bob })
                stranger.sendTo (member->transport().localPort(), padded ("KTR2", 120));

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            const auto now = std::chrono::steady_clock::now();

            // Counts the waits of 50 ms that may have run out in the gap, one more for a part, for
            // both threads: a gap of 120 ms gives 120 / 50 + 1 = 3, so 6 are allowed.
            if (const auto gap = now - last; gap > std::chrono::milliseconds (40))
                emptyWaitsAllowed += 2 * uint64_t (gap / std::chrono::milliseconds (50) + 1);

            last = now;
        }
    });

    const auto received = [&] { return alice.transport().counter (Transport::Counter::received) + bob.transport().counter (Transport::Counter::received); };
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    // The wakes are read just before the datagrams, both here and at the end. A datagram between
    // the two readings falls into one count alone, which the 2 in the limit below makes up for.
    const auto wakesBefore = test::threadWakeups()["Ravu UDP receiv"];
    const auto receivedBefore = received();
    std::this_thread::sleep_for (std::chrono::seconds (1));
    const auto wakes = test::threadWakeups()["Ravu UDP receiv"] - wakesBefore;
    const auto datagrams = received() - receivedBefore;
    sending = false;
    feed.join();

    // A wait cut to each tick's due time wakes the two threads some 35 more times a second.
    EXPECT_GE (datagrams, 40u);
    // The feed sends up to about 400 datagrams a second, and one wake may read several, so wakes
    // may be fewer than datagrams but not clearly more.
    EXPECT_LE (wakes, datagrams + 2 + emptyWaitsAllowed.load()) << "the ticks woke the threads with nothing to read";
}

// With slots open and nothing arriving, each receive thread still ticks every 50 ms: the tick
// takes the engine's slot commands, which no datagram brings then.
TEST_F (JamServerTest, WithoutDatagramsTheReceiveThreadsTickTwentyTimesASecond)
{
    Member alice ("alice"), bob ("bob");
    ASSERT_NO_FATAL_FAILURE (joinBand (alice, bob));
    // Waits for the engines' first greetings to be over, which would otherwise count as arriving
    // datagrams.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.isLinkedTo ("bob") && bob.isLinkedTo ("alice"); }));

    const auto received = [&] { return alice.transport().counter (Transport::Counter::received) + bob.transport().counter (Transport::Counter::received); };
    const auto wakesBefore = test::threadWakeups()["Ravu UDP receiv"];
    const auto receivedBefore = received();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for (std::chrono::seconds (1));
    const auto wakes = test::threadWakeups()["Ravu UDP receiv"] - wakesBefore;
    const auto datagrams = received() - receivedBefore;
    // Uses the time that really passed, as the sleep can overrun: one second gives 2 * 20 = 40
    // ticks for the two threads.
    const auto ticksDue = 2 * uint64_t ((std::chrono::steady_clock::now() - start) / std::chrono::milliseconds (50));

    // Idle linked engines greet each other a few times a second, far fewer than the ticks. A
    // busy machine may hold a wake back, never half of them; a shorter tick would wake more.
    EXPECT_LE (datagrams, ticksDue / 4);
    // For 40 ticks due, at least 20 wakes must be seen and at most 44 plus one for each datagram,
    // and no more than 10 datagrams may arrive.
    EXPECT_GE (wakes, ticksDue / 2) << "the receive threads missed their ticks";
    EXPECT_LE (wakes, ticksDue + 4 + datagrams) << "the receive threads woke more often than their ticks";
}

} // namespace ravu::engine
