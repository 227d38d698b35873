/*
 * Runs two engine hosts, alice and bob, against a real jam server process on this machine and
 * checks what a room does: slots opening, sound arriving, leaving, rejoining and a change of rate.
 * The test thread pumps messages until a condition holds, since the server's answers and the
 * host's timer work arrive there, while a Player's own thread stands in for the audio device.
 * Results are read from three places: the listener's notes, the host's peers and meters, and the
 * engine calls kept by CorvelCalls. Audio captured on a Player's thread is read only after that
 * thread has been joined.
 */
#include "engine/host/CorvelEngine.h"

#include "CorvelCalls.h"
#include "EngineRig.h"
#include "engine/MessagePump.h"
#include "jamnet/JamServerProcess.h"
#include "support/LogCapture.h"
#include "support/ThreadWakeups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace ravu::engine
{
namespace
{
    using test::pumpMessagesAsleepUntil;
    using test::pumpMessagesUntil;

    /** The engine notifications as lines of text. */
    class Notes : public core::Engine::Listener
    {
    public:
        juce::StringArray lines;

        // Matching by beginning lets one text serve several questions: "groupJoined" counts any
        // answer, "groupJoined 0" only refusals, and "groupJoined 1 band" a success for that
        // group.
        int count (const juce::String& prefix) const
        {
            int found = 0;

            for (const auto& line : lines)
                found += line.startsWith (prefix) ? 1 : 0;

            return found;
        }

        bool has (const juce::String& prefix) const { return count (prefix) > 0; }

        // The flag comes right after the name, "1 " for success and "0 " for failure, with the
        // error or the group behind it.
        void serverConnected (bool ok, const juce::String& error) override { lines.add ("serverConnected " + flag (ok) + error); }
        void serverDisconnected (bool requested, const juce::String&) override { lines.add ("serverDisconnected " + flag (requested)); }
        void groupJoined (bool ok, const juce::String& group, const juce::String&) override { lines.add ("groupJoined " + flag (ok) + group); }
        void groupLeft (const juce::String& group) override { lines.add ("groupLeft " + group); }
        void peerJoined (const juce::String& peer) override { lines.add ("peerJoined " + peer); }
        void peerJoinFailed (const juce::String& peer) override { lines.add ("peerJoinFailed " + peer); }
        void peerLeft (const juce::String& peer) override { lines.add ("peerLeft " + peer); }

    private:
        static juce::String flag (bool b) { return b ? "1 " : "0 "; }
    };

    /** An engine host with its own audio thread, which plays a 440 Hz tone in 120-sample blocks
        paced at the device rate, and can keep what it heard. */
    class Player
    {
    public:
        explicit Player (const char* user) : name (user) { host.addListener (&notes); }

        // The thread uses the host and other members, so it must be joined before they are
        // destroyed; destroying a std::thread that still runs would also end the program.
        ~Player() { stop(); }

        void start()
        {
            // Set before the thread starts, or its loop could find false and end at once.
            playing = true;
            audio = std::thread ([this]
            {
                test::BlockSource source (0.4f);
                auto due = std::chrono::steady_clock::now();

                while (playing)
                {
                    const auto rate = deviceRate.load();
                    source.setRate (rate);
                    auto& buffer = source.next (120);
                    host.process (buffer, inputs.load());

                    // Adds a block only when it fits the memory that listen() reserved, so the
                    // audio thread doesn't allocate and the recording ends by itself.
                    if (recording && heard.size() + 120 <= heard.capacity())
                    {
                        heard.insert (heard.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 120);
                        // The count is published separately because the test thread must not ask
                        // the vector for its size while this thread writes to it.
                        kept = heard.size();
                    }

                    // Counted on from the last due time and not from now, so a late wakeup doesn't
                    // shift the blocks after it. At 48000 Hz a block lasts 2500 microseconds, at
                    // 44100 Hz 2721.
                    due += std::chrono::microseconds (int64_t (120 * 1e6 / rate));
                    std::this_thread::sleep_until (due);
                }
            });
        }

        // May be called again after the thread has ended, as the destructor does after
        // takeHeard().
        void stop()
        {
            playing = false;

            if (audio.joinable())
                audio.join();
        }

        /** Moves the device to another rate while the session lives. */
        void changeRate (double rate)
        {
            // The host is prepared before the thread learns the rate, so the first block made at
            // the new rate meets a host that knows it.
            host.prepare (rate, 120);
            deviceRate = rate;
        }

        /** Starts keeping the next half second of output. */
        void listen()
        {
            // 24000 samples at 48000 Hz, 22050 at 44100 Hz. The memory must be reserved before
            // recording is set, since from then on the audio thread owns the vector.
            wanted = size_t (deviceRate.load() / 2);
            heard.reserve (wanted);
            recording = true;
        }

        // Full means that one more block would not fit. 22050 is no multiple of 120: after 183
        // blocks 21960 samples are kept, and 22080 would be too many, so waiting for exactly 22050
        // would never end.
        bool isFull() const { return recording && kept.load() + 120 > wanted; }
        size_t heardSoFar() const { return kept.load(); }

        /** Stops the audio thread and hands over what was kept. */
        std::vector<float> takeHeard()
        {
            // Joining comes first; after it no other thread touches the samples. The player can't
            // continue this recording afterwards.
            stop();
            return std::move (heard);
        }

        bool enter (int serverPort, const char* peer)
        {
            // The allowed peer is set before connecting, so the other player is already let in
            // when the room opens. The wait ends on either answer of the server, and the next
            // check then tells success from failure without running into a timeout. A true result
            // means that the join was sent; its answer comes later as a groupJoined note.
            host.setAllowedPeers ({ peer }, true);
            return host.connectServer ("127.0.0.1", serverPort, name, "secret")
                   && pumpMessagesUntil ([&] { return notes.has ("serverConnected"); }) && notes.has ("serverConnected 1")
                   && host.joinGroup ("band", "pw");
        }

        // The count of the first peer, which is the other player in these rooms. It falls back to
        // 0 when the peer list is empty.
        uint64_t received() { return host.peers().empty() ? 0 : host.peers().front().packetsReceived; }

        juce::String name;
        CorvelEngine host { CorvelEngine::Options {} };
        Notes notes;

        std::atomic<double> deviceRate { 48000.0 };
        std::atomic<int> inputs { 1 };   // device input channels handed to the host

    private:
        std::atomic<bool> playing { false }, recording { false };
        std::vector<float> heard;
        std::atomic<size_t> kept { 0 };
        size_t wanted = 0;
        std::thread audio;
    };

    /** A jam server, and alice and bob, each letting in only the other. */
    struct Room
    {
        // Declared first and therefore destroyed last, so the server is still running while both
        // players shut down.
        jamnet::test::JamServerProcess server;
        Player alice { "alice" }, bob { "bob" };

        /** Alice, then bob, enter the group "band"; false when the server or an entry failed. */
        bool enter() { return server.isRunning() && alice.enter (server.port(), "bob") && bob.enter (server.port(), "alice"); }
    };

    using Lines = std::vector<std::string>;

    /** The calls about peer slots that alice's running session was given, the first count of them
        once that many came. */
    Lines slotLines (const test::CorvelCalls& calls, Player& alice, size_t count)
    {
        Lines lines;
        pumpMessagesUntil ([&]
        {
            // The list is built anew at each look, from the session that runs at that moment. It
            // stops at count lines, so later calls don't disturb the comparison. When the wait
            // gives up, the shorter list is returned, and the caller's comparison shows what is
            // missing.
            lines.clear();

            for (const auto& line : calls.session (alice.host.sessionHandles()->control))
                if (line.find ("slot") != std::string::npos && lines.size() < count)
                    lines.push_back (line);

            return lines.size() == count;
        });
        return lines;
    }
}

TEST (CorvelEngineJamTest, APeersSlotOpensWithTheLeastDepthItsBufferModeAndItsMix)
{
    using Settings = std::function<void (CorvelEngine&)>;
    // The first number is the slot, here 0. An untouched peer is audible, at gain 1 and in the
    // middle.
    const Lines unchangedMix { "set_slot_audible 0 1", "set_slot_gain 0 1", "set_slot_pan 0 0" };
    // -6 dB is 10^(-6/20) = 0.501187, and a pan of -50 out of 100 becomes -0.5.
    const Lines bobsMix { "set_slot_audible 0 0", "set_slot_gain 0 0.501187", "set_slot_pan 0 -0.5" };
    const auto withMix = [] (CorvelEngine& e) { e.setPeerAudible ("bob", false); e.setPeerGainDb ("bob", -6.0f); e.setPeerPan ("bob", -50); };

    // "latency" is the engine's default buffer (0), "stable" the one that only grows (1).
    const struct { const char* what; Settings settings; const char* opened; Lines mix; } cases[] = {
        { "latency, everyone's", [] (CorvelEngine& e) { e.setDefaultBufferMode (0); }, "open_slot bob 2 0", unchangedMix },
        { "stable, everyone's", [] (CorvelEngine& e) { e.setDefaultBufferMode (1); }, "open_slot bob 2 1", unchangedMix },
        { "stable for bob alone, with his mix",
          [&] (CorvelEngine& e) { e.setDefaultBufferMode (0); e.setPeerBufferMode ("bob", 1); withMix (e); }, "open_slot bob 2 1", bobsMix },
        { "latency for bob alone", [] (CorvelEngine& e) { e.setDefaultBufferMode (1); e.setPeerBufferMode ("bob", 0); },
          "open_slot bob 2 0", unchangedMix },
        { "any other mode is stable", [] (CorvelEngine& e) { e.setDefaultBufferMode (7); }, "open_slot bob 2 1", unchangedMix },
        { "fixed, the benchmarks' mode", [] (CorvelEngine& e) { e.setDefaultBufferMode (2); }, "open_slot bob 2 2", unchangedMix },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Must exist before the room is entered, because the opening of the slot is what is
        // checked.
        test::CorvelCalls calls;
        Room room;
        // The settings are made before anyone enters, so they have to be remembered for a peer who
        // isn't there yet and applied when his slot opens. A peer's own mode goes before the
        // default one in either direction.
        c.settings (room.alice.host);
        ASSERT_TRUE (room.enter());

        Lines expected { c.opened };
        expected.insert (expected.end(), c.mix.begin(), c.mix.end());
        EXPECT_EQ (slotLines (calls, room.alice, expected.size()), expected);
    }
}

// Once a second the host notes each peer's jitter-buffer target in 2.5 ms frames; the peer's
// next slot starts there, kept within 2..64 frames.
TEST (CorvelEngineJamTest, AReopenedSlotStartsAtTheDepthItsLastSessionLearnt)
{
    // In frames of 2.5 ms: 25 / 2.5 = 10; 26.25 / 2.5 = 10.5, which becomes 11; 500 / 2.5 = 200 is
    // cut to 64; 3 / 2.5 = 1.2 is raised to 2.
    const struct { float targetMs; const char* reopened; } cases[] = {
        { 25.0f, "open_slot bob 10 0" },
        { 26.25f, "open_slot bob 11 0" },
        { 500.0f, "open_slot bob 64 0" },
        { 3.0f, "open_slot bob 2 0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.targetMs);
        test::CorvelCalls calls;
        Room room;
        ASSERT_TRUE (room.enter());
        // Nothing has been learnt about bob yet, so the first slot opens at the least depth. This
        // is the value that the reopened slot is compared with.
        ASSERT_EQ (slotLines (calls, room.alice, 1), Lines { "open_slot bob 2 0" });

        calls.reportJitterBufferMs (c.targetMs);
        // Leaving before the host has read the target would leave nothing to remember. The count
        // is kept by handle, so bob's own reads don't end this wait.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return calls.reportsRead (room.alice.host.sessionHandles()->control) > 0; }));
        room.alice.host.leaveGroup ("band");
        // Cleared after leaving and before joining, so the first slot line found below is the
        // reopening and not something from the old session.
        calls.clear();
        ASSERT_TRUE (room.alice.host.joinGroup ("band", "pw"));
        EXPECT_EQ (slotLines (calls, room.alice, 1), Lines { c.reopened });
    }
}

TEST (CorvelEngineJamTest, APeersMixAndBufferModeReachItsOpenSlot)
{
    test::CorvelCalls calls;
    Room room;
    auto& [server, alice, bob] = room;
    ASSERT_TRUE (room.enter());
    // Waits for the opening and its three mix lines; after the clear below, the list starts with
    // the calls made in this test.
    ASSERT_EQ (slotLines (calls, alice, 4).size(), 4u);
    calls.clear();

    alice.host.setPeerBufferMode ("bob", 1);   // stable
    alice.host.setPeerBufferMode ("bob", 1);   // nothing left to change but the mix
    alice.host.setPeerBufferMode ("bob", 0);   // latency
    alice.host.setPeerGainDb ("bob", 20.0f);
    alice.host.setPeerGainDb ("bob", -60.0f);
    alice.host.setPeerPan ("bob", 250);
    alice.host.setPeerAudible ("bob", false);

    // A change to a peer sends his whole mix, three lines, and a mode line comes before them only
    // when the mode really changes. The second call with mode 1 therefore adds the mix alone.
    const Lines mix { "set_slot_audible 0 1", "set_slot_gain 0 1", "set_slot_pan 0 0" };
    Lines expected { "set_slot_buffer_mode 0 1" };
    expected.insert (expected.end(), mix.begin(), mix.end());
    expected.insert (expected.end(), mix.begin(), mix.end());
    expected.push_back ("set_slot_buffer_mode 0 0");
    expected.insert (expected.end(), mix.begin(), mix.end());
    // The values are limited on the way: 20 dB would be a gain of 10 and becomes 4, -60 dB would
    // be 0.001 and becomes 0, and a pan of 250 becomes 1. A value once set is repeated in the
    // following lines.
    expected.insert (expected.end(), { "set_slot_audible 0 1", "set_slot_gain 0 4", "set_slot_pan 0 0",
                                       "set_slot_audible 0 1", "set_slot_gain 0 0", "set_slot_pan 0 0",
                                       "set_slot_audible 0 1", "set_slot_gain 0 0", "set_slot_pan 0 1",
                                       "set_slot_audible 0 0", "set_slot_gain 0 0", "set_slot_pan 0 1" });
    EXPECT_EQ (slotLines (calls, alice, expected.size()), expected);
}

// Follows a whole visit: both join, see each other, exchange packets, hear each other and part.
// The thread check expects two threads of each name because both hosts live in this process; "Ravu
// UDP receiv" is cut at the 15 characters Linux keeps of a thread name.
TEST (CorvelEngineJamTest, TwoHostsPlayToEachOtherAndLeavingClosesTheSlots)
{
    Room room;
    auto& [server, alice, bob] = room;
    ASSERT_TRUE (room.enter());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.notes.has ("groupJoined 1 band") && bob.notes.has ("groupJoined 1 band"); }));
    EXPECT_TRUE (alice.host.isSessionOnline());
    EXPECT_EQ (alice.host.currentGroup(), "band");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.host.peers().size() == 1 && bob.host.peers().size() == 1; }));
    EXPECT_EQ (alice.host.peers().front().name, "bob");
    EXPECT_TRUE (alice.notes.has ("peerJoined bob"));

    alice.inputs = 0;   // without input alice still hears the peers' mix
    alice.start();
    bob.start();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.received() > 50 && bob.received() > 50; }));
    // A second rise from a fresh starting point shows a count that goes on, not a single burst at
    // the start.
    const auto before = alice.received();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return alice.received() > before + 50; })) << "the count keeps rising";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return alice.host.peerLevel ("bob", -1) > 0.01f && alice.host.outputLevel (-1) > 0.01f; }))
        << "bob is heard";
    EXPECT_TRUE (alice.host.peers().front().sendActive);

    // The players' audio threads run at normal policy, as JUCE's ALSA thread does.
    for (const auto* thread : { "Ravu UDP send", "Ravu UDP receiv" })
        EXPECT_TRUE (pumpMessagesUntil ([&] { return test::schedulingPoliciesOfThreads (thread) == std::vector<int> (2, SCHED_OTHER); }))
            << thread << " runs ahead of the audio thread";

    // Alice's own state changes within the call, so it is checked without pumping. Bob learns of
    // it through the server and has to wait for the message.
    alice.host.leaveGroup ("band");
    EXPECT_TRUE (alice.host.peers().empty());
    EXPECT_FALSE (alice.host.isSessionOnline());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return bob.notes.has ("peerLeft alice"); }));
    EXPECT_TRUE (bob.host.peers().empty());
}

// In a room nothing polls: the message thread wakes for the engine's look once a second and for
// the server's news, which wakes the transport itself.
TEST (CorvelEngineJamTest, InARoomTheMessageThreadSleepsUntilTheServerHasNews)
{
    // Built by hand in place of a Room, because bob may enter only after the quiet stretch has
    // been measured.
    jamnet::test::JamServerProcess server;
    Player alice { "alice" }, bob { "bob" };
    ASSERT_TRUE (server.isRunning() && alice.enter (server.port(), "bob"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.notes.has ("groupJoined 1 band"); }));
    ASSERT_TRUE (alice.host.isSessionOnline());

    // Waits out a span of time in the sleeping pump, so that the waking counted below comes from
    // the program. The limit given to the pump is a second longer than the span, so the condition
    // ends the wait first.
    const auto pumpFor = [] (int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        pumpMessagesAsleepUntil ([&] { return std::chrono::steady_clock::now() >= until; }, ms + 1000);
    };
    // Lets the work that follows the join die down before the count begins.
    pumpFor (200);
    const auto before = test::wakeupsOfThisThread();
    pumpFor (2000);
    const auto woken = test::wakeupsOfThisThread() - before;
    // The look once a second accounts for about two of these in 2 seconds; the rest is allowance,
    // still far below what a poll would cause.
    EXPECT_LE (woken, 10u) << "a poll every 20 ms would wake it a hundred times";

    // The news still arrives while nothing polls: a peer, and the end of the connection.
    ASSERT_TRUE (bob.enter (server.port(), "alice"));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return alice.notes.has ("peerJoined bob"); }));
    alice.host.leaveGroup ("band");
    EXPECT_FALSE (alice.host.isSessionOnline());
    alice.host.disconnectServer();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return alice.notes.has ("serverDisconnected"); }));
}

TEST (CorvelEngineJamTest, ASecondJoinWhileTheFirstIsOnItsWayKeepsTheRoomPlaying)
{
    jamnet::test::JamServerProcess server;
    ASSERT_TRUE (server.isRunning());
    Player alice ("alice"), bob ("bob");
    // Bob is in the room first. No message is pumped between the join inside alice.enter and the
    // one after it, so the first answer can't have been handled when the second request goes out.
    ASSERT_TRUE (bob.enter (server.port(), "alice"));
    ASSERT_TRUE (alice.enter (server.port(), "bob"));
    ASSERT_TRUE (alice.host.joinGroup ("band", "pw")) << "again, as a retry does while the first answer is on its way";

    // Counts both answers whatever their flag; the next check then shows that neither was reported
    // as a failure.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.notes.count ("groupJoined") == 2; }));
    EXPECT_FALSE (alice.notes.has ("groupJoined 0")) << "the server's \"already a group member\" means joined";
    EXPECT_TRUE (alice.host.isSessionOnline());
    EXPECT_EQ (alice.host.currentGroup(), "band");

    alice.start();
    bob.start();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return alice.received() > 50 && bob.received() > 50; }));
}

// The refused attempt must not replace the key or the group in use. The flow of packets is
// established first and has to go on in both directions after the refusal.
TEST (CorvelEngineJamTest, ARefusedSecondJoinWithAnotherPasswordKeepsTheRoomPlaying)
{
    Room room;
    auto& [server, alice, bob] = room;
    ASSERT_TRUE (room.enter());
    alice.start();
    bob.start();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.received() > 50 && bob.received() > 50; }));

    ASSERT_TRUE (alice.host.joinGroup ("band", "another"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.notes.has ("groupJoined 0 band"); }));
    EXPECT_TRUE (alice.host.isSessionOnline());
    EXPECT_EQ (alice.host.currentGroup(), "band");
    // Taken after the refusal has arrived, so packets received before it don't count.
    const auto aliceHad = alice.received(), bobHad = bob.received();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return alice.received() > aliceHad + 50 && bob.received() > bobHad + 50; }))
        << "both still hear each other on the room's key";
}

TEST (CorvelEngineJamTest, ADeviceRateChangeKeepsThePitchOnBothSides)
{
    Room room;
    auto& [server, alice, bob] = room;
    ASSERT_TRUE (room.enter());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.host.peers().size() == 1 && bob.host.peers().size() == 1; }));

    for (auto* player : { &alice, &bob })
    {
        // Both start at 48000 Hz, so the change of bob's rate below is the one difference between
        // them.
        player->host.prepare (48000.0, 120);
        player->start();
    }

    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.received() > 100 && bob.received() > 100; }));
    bob.changeRate (44100.0);
    const auto before = alice.received();
    // Lets the change and what was buffered before it pass, so that the recording holds the steady
    // state.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.received() > before + 400; }));

    alice.listen();
    bob.listen();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.isFull() && bob.isFull(); }));
    // Each recording is read at its own device's rate.
    const auto aliceHears = alice.takeHeard(), bobHears = bob.takeHeard();
    // A rate that was ignored would be heard clearly: bob's tone would come out at 440 * 48000 /
    // 44100 = 479 Hz on alice's side, and hers at 440 * 44100 / 48000 = 404 Hz on his. Both lie
    // far outside the 5 Hz allowed.
    EXPECT_NEAR (test::toneFrequency (aliceHears, 48000.0), 440.0, 5.0) << "bob's tone, played at 44.1 kHz";
    EXPECT_NEAR (test::toneFrequency (bobHears, 44100.0), 440.0, 5.0) << "alice's tone, heard at 44.1 kHz";
}

// A device that stops delivering blocks (unplugged, its server gone) plays nothing: no meter may
// stand at the level of the last block it played.
TEST (CorvelEngineJamTest, TheMetersFallToNothingWhenTheDevicesBlocksStop)
{
    Room room;
    auto& [server, alice, bob] = room;
    ASSERT_TRUE (room.enter());
    alice.host.setSelfMonitor (true);
    alice.start();
    bob.start();

    const struct { const char* what; std::function<float()> level; } meters[] = {
        { "input", [&] { return alice.host.inputLevel (-1); } },
        { "send", [&] { return alice.host.sendLevel (-1); } },
        { "output", [&] { return alice.host.outputLevel (-1); } },
        { "bob", [&] { return alice.host.peerLevel ("bob", -1); } },
    };
    // Reads the levels anew at each look, and all four have to satisfy the condition in the same
    // look.
    const auto all = [&] (const std::function<bool (float)>& holds)
    {
        return std::all_of (std::begin (meters), std::end (meters), [&] (const auto& m) { return holds (m.level()); });
    };
    // Every meter must first stand well above zero, or the fall below would prove nothing.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return all ([] (float level) { return level > 0.1f; }); }));

    // Only alice's blocks stop. Bob goes on sending, so his meter has to fall because her device
    // is silent and not because he is.
    alice.stop();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return all ([] (float level) { return level == 0.0f; }); }));

    // Asked again one at a time so that a failure names the meter; the wait above only tells that
    // one of them didn't fall.
    for (const auto& m : meters)
        EXPECT_EQ (m.level(), 0.0f) << m.what;

    alice.start();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return all ([] (float level) { return level > 0.1f; }); })) << "back with the blocks";
}

// Leaving the room ends the session the peers play in: their sound fades out as when they leave,
// where it stopped from one sample to the next with a click. Bob's tone moves by at most 0.023
// from one sample to the next; a cut at a random point of it jumps by up to 0.4, and twice each
// way, as a cut near a zero crossing jumps little.
TEST (CorvelEngineJamTest, LeavingTheRoomFadesThePeersOut)
{
    using Leave = std::function<void (CorvelEngine&)>;
    const struct { const char* what; Leave leave; } cases[] = {
        { "leaving the group", [] (CorvelEngine& e) { e.leaveGroup ("band"); } },
        { "leaving the server", [] (CorvelEngine& e) { e.disconnectServer(); } },
    };

    for (const auto& c : cases)
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE (c.what);
            Room room;
            auto& [server, alice, bob] = room;
            ASSERT_TRUE (room.enter());
            // Alice gives no input, so what she records is bob's sound alone.
            alice.inputs = 0;
            alice.start();
            bob.start();
            // The tone's peak is 0.4. Waiting for 0.35 lets bob's sound reach its full level
            // before the recording starts, so a rise at its beginning isn't measured.
            ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.host.peerLevel ("bob", -1) > 0.35f; }));

            alice.listen();
            // 4800 samples are the first tenth of a second; the leaving and the fade fall into the
            // remaining 0.4 seconds of the recording.
            ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.heardSoFar() >= 4800; }));
            c.leave (alice.host);
            ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.isFull(); }));
            const auto heard = alice.takeHeard();
            // Compares by magnitude, since a tone's largest swing may be negative.
            const auto louder = [] (float a, float b) { return std::abs (a) < std::abs (b); };
            ASSERT_GT (std::abs (*std::max_element (heard.begin(), heard.begin() + 4800, louder)), 0.35f) << "bob is heard";
            // Exactly zero: the fade has to be over by the end of the recording, not merely quiet.
            EXPECT_EQ (heard.back(), 0.0f) << "and then no more";

            float steepest = 0.0f;
            for (size_t i = 1; i < heard.size(); ++i)
                steepest = std::max (steepest, std::abs (heard[i] - heard[i - 1]));
            // The tone itself moves by at most 0.4 * 2 * pi * 440 / 48000 = 0.023 per sample, and
            // a fade adds little to that. The limit lies just above it and far below the jump of a
            // cut.
            EXPECT_LT (steepest, 0.03f);
        }
}

// A mode that the engine can't take because its command queue is full must be remembered and sent
// later by the host's timer. The log line written when a mode is deferred is the only sign used
// here: its count shows whether there was still something to send.
TEST (CorvelEngineJamTest, ABufferModeRefusedByAFullQueueIsSentAgain)
{
    test::LogCapture log;
    Room room;
    auto& [server, alice, bob] = room;
    ASSERT_TRUE (room.enter());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.host.peers().size() == 1; }));

    // No audio thread runs for alice, so nothing takes the engine's commands until she plays.
    auto* control = alice.host.sessionHandles()->control;
    // Sends harmless format commands until the engine refuses one. The bound ends the loop even if
    // the queue never filled, and the last call confirms that the refusal means a full queue and
    // not some other error. No CorvelCalls object lives in this test, so none of these calls is
    // kept.
    const auto fillQueue = [&]
    {
        for (int i = 0; i < 100000 && corvel_control_set_send_format (control, CORVEL_FORMAT_PCM16, 2) == CORVEL_OK; ++i) {}
        return corvel_control_set_send_format (control, CORVEL_FORMAT_PCM16, 2) == CORVEL_EBUSY;
    };
    const auto deferred = [&] { return log.count ("engine", "버퍼 모드를 미룸 (엔진 대기열이 참, bob, 칸 "); };

    ASSERT_TRUE (fillQueue());
    alice.host.setPeerBufferMode ("bob", 1);
    // The same mode asked for again while the first request is waiting: tried or not, it may not
    // add a second log line.
    alice.host.setPeerBufferMode ("bob", 1);
    EXPECT_EQ (deferred(), 1) << "logged once while it waits";

    test::BlockSource source (0.1f);
    alice.host.process (source.next (120), 1);   // the audio thread takes the queued commands
    // Processing the block made room in the queue; pumping for 200 ms then gives the host's timer
    // time to send the waiting mode.
    const auto resent = juce::Time::getMillisecondCounter();
    pumpMessagesUntil ([&] { return juce::Time::getMillisecondCounter() - resent > 200; });

    // Filled again so that any further attempt to send a mode would be refused and logged. Asking
    // for mode 1 logs nothing, so it had already arrived; asking for mode 0 is a new change and
    // raises the count to 2.
    ASSERT_TRUE (fillQueue());
    alice.host.setPeerBufferMode ("bob", 1);
    EXPECT_EQ (deferred(), 1) << "the timer applied it: nothing left to send";
    alice.host.setPeerBufferMode ("bob", 0);
    EXPECT_EQ (deferred(), 2);
}

} // namespace ravu::engine
