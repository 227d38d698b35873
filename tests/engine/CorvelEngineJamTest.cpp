/*
 * Runs two complete engine hosts against a real jam server process on the local machine. Each
 * Player owns a host, the notes of its notifications and, once started, a thread that feeds it
 * audio. The test thread enters both players into a group and pumps messages until a note or a
 * counter shows the expected state, because results arrive as notifications and not as return
 * values. The second test starts no audio thread and uses the silence to keep the engine's command
 * queue full.
 */
#include "engine/CorvelEngine.h"

#include "EngineRig.h"
#include "MessagePump.h"
#include "jamnet/JamServerProcess.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ravu::engine
{
namespace
{
    using test::pumpMessagesUntil;

    /** The engine notifications as lines of text. */
    class Notes : public core::Engine::Listener
    {
    public:
        // Has no lock, so notifications have to arrive on the same thread that pumps messages and
        // calls has.
        juce::StringArray lines;

        // Matching by prefix lets a caller ask loosely or strictly: "serverConnected" matches
        // either outcome, "serverConnected 1" only success.
        bool has (const juce::String& prefix) const
        {
            for (const auto& line : lines)
                if (line.startsWith (prefix))
                    return true;

            return false;
        }

        void serverConnected (bool ok, const juce::String& error) override { lines.add ("serverConnected " + flag (ok) + error); }
        void serverDisconnected (bool requested, const juce::String&) override { lines.add ("serverDisconnected " + flag (requested)); }
        void groupJoined (bool ok, const juce::String& group, const juce::String&) override { lines.add ("groupJoined " + flag (ok) + group); }
        void groupLeft (const juce::String& group) override { lines.add ("groupLeft " + group); }
        void peerJoined (const juce::String& peer) override { lines.add ("peerJoined " + peer); }
        void peerJoinFailed (const juce::String& peer) override { lines.add ("peerJoinFailed " + peer); }
        void peerLeft (const juce::String& peer) override { lines.add ("peerLeft " + peer); }

    private:
        // The trailing space parts the flag from the text after it, as in "groupJoined 1 band".
        static juce::String flag (bool b) { return b ? "1 " : "0 "; }
    };

    /** An engine host with its own audio thread, which plays a tone in 120-sample blocks. */
    class Player
    {
    public:
        explicit Player (const char* user) : name (user) { host.addListener (&notes); }

        // The thread has to be joined before the members go: it uses the host, and destroying a
        // std::thread that is still joinable ends the program.
        ~Player() { stop(); }

        void start()
        {
            // Set before the thread starts, or its loop could see false and end at once. Call
            // start again only after stop, since assigning over a running std::thread ends the
            // program.
            playing = true;
            audio = std::thread ([this]
            {
                test::BlockSource source (0.4f);

                while (playing)
                {
                    host.process (source.next (120), 1);
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
                }
            });
        }

        void stop()
        {
            // Cleared before the join, which would otherwise wait for a loop that does not end.
            // Calling stop twice, or without start, does nothing more.
            playing = false;

            if (audio.joinable())
                audio.join();
        }

        bool enter (int serverPort, const char* peer)
        {
            // The allowed peer is set before connecting, so it is in place by the time the group
            // is joined.
            host.setAllowedPeers ({ peer }, true);
            // First waits for either outcome and then asks for success, so a refusal fails without
            // waiting any longer. True means only that the join was requested; its result comes
            // later as groupJoined.
            return host.connectServer ("127.0.0.1", serverPort, name, "secret")
                   && pumpMessagesUntil ([&] { return notes.has ("serverConnected"); }) && notes.has ("serverConnected 1")
                   && host.joinGroup ("band", "pw");
        }

        // Looks at the first peer only, which is enough with two players, and gives 0 while there
        // is none.
        uint64_t received() { return host.peers().empty() ? 0 : host.peers().front().packetsReceived; }

        juce::String name;
        CorvelEngine host { CorvelEngine::Options {} };
        Notes notes;

    private:
        // Atomic because the test thread writes it while the audio thread reads it.
        std::atomic<bool> playing { false };
        std::thread audio;
    };
}

TEST (CorvelEngineJamTest, TwoHostsPlayToEachOtherAndLeavingClosesTheSlots)
{
    jamnet::test::JamServerProcess server;
    ASSERT_TRUE (server.isRunning());
    Player alice ("alice"), bob ("bob");

    ASSERT_TRUE (alice.enter (server.port(), "bob"));
    ASSERT_TRUE (bob.enter (server.port(), "alice"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.notes.has ("groupJoined 1 band") && bob.notes.has ("groupJoined 1 band"); }));
    EXPECT_TRUE (alice.host.isSessionOnline());
    EXPECT_EQ (alice.host.currentGroup(), "band");
    // Joining the group and seeing the other player are separate events, so the peer lists get a
    // wait of their own.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.host.peers().size() == 1 && bob.host.peers().size() == 1; }));
    EXPECT_EQ (alice.host.peers().front().name, "bob");
    EXPECT_TRUE (alice.notes.has ("peerJoined bob"));

    alice.start();
    bob.start();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.received() > 50 && bob.received() > 50; }));
    const auto before = alice.received();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return alice.received() > before + 50; })) << "the count keeps rising";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return alice.host.peerLevel ("bob", -1) > 0.01f && alice.host.outputLevel (-1) > 0.01f; }))
        << "bob is heard";
    EXPECT_TRUE (alice.host.peers().front().sendActive);

    // Both audio threads are still running, so the slots are closed in the middle of playback.
    // Alice's own state has to change at once, without pumping, while Bob learns of it through the
    // server.
    alice.host.leaveGroup ("band");
    EXPECT_TRUE (alice.host.peers().empty());
    EXPECT_FALSE (alice.host.isSessionOnline());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return bob.notes.has ("peerLeft alice"); }));
    EXPECT_TRUE (bob.host.peers().empty());
}

TEST (CorvelEngineJamTest, ABufferModeRefusedByAFullQueueIsSentAgain)
{
    jamnet::test::JamServerProcess server;
    ASSERT_TRUE (server.isRunning());
    test::LogCapture log;
    Player alice ("alice"), bob ("bob");
    ASSERT_TRUE (alice.enter (server.port(), "bob"));
    ASSERT_TRUE (bob.enter (server.port(), "alice"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.host.peers().size() == 1; }));

    // No audio thread runs for alice, so nothing takes the engine's commands until she plays.
    auto* control = alice.host.sessionHandles()->control;
    const auto fillQueue = [&]
    {
        // Sends the same format until a call fails, with a bound so that a queue that never fills
        // cannot hang the test. The extra call then confirms that the reason was a full queue and
        // not another error.
        for (int i = 0; i < 100000 && corvel_control_set_send_format (control, CORVEL_FORMAT_PCM16, 2) == CORVEL_OK; ++i) {}
        return corvel_control_set_send_format (control, CORVEL_FORMAT_PCM16, 2) == CORVEL_EBUSY;
    };
    // Counts log lines by their text, so it has to change together with the engine's message.
    const auto deferred = [&] { return log.count ("engine", "버퍼 모드를 미룸 (엔진 대기열이 참, bob, 칸 "); };

    ASSERT_TRUE (fillQueue());
    alice.host.setPeerBufferMode ("bob", 1);
    alice.host.setPeerBufferMode ("bob", 1);
    EXPECT_EQ (deferred(), 1) << "logged once while it waits";

    test::BlockSource source (0.1f);
    // One block on the test thread is enough to empty the queue; this is allowed because no audio
    // thread runs for alice.
    alice.host.process (source.next (120), 1);   // the audio thread takes the queued commands
    const auto resent = juce::Time::getMillisecondCounter();
    // Used as a plain wait of 200 ms that keeps messages flowing, so the host's timer can send the
    // mode again. The unsigned difference stays right when the counter wraps.
    pumpMessagesUntil ([&] { return juce::Time::getMillisecondCounter() - resent > 200; });

    // With the queue full again, a mode that still had to be sent would be put off and logged.
    ASSERT_TRUE (fillQueue());
    alice.host.setPeerBufferMode ("bob", 1);
    EXPECT_EQ (deferred(), 1) << "the timer applied it: nothing left to send";
    // A real change of mode must be put off again. The rise to 2 proves that the count of 1 above
    // was not just a log gone quiet.
    alice.host.setPeerBufferMode ("bob", 0);
    EXPECT_EQ (deferred(), 2);
}

} // namespace ravu::engine
