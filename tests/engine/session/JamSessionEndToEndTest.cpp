#include "engine/host/CorvelEngine.h"
#include "engine/session/JamSession.h"

#include "core/app/RealScheduler.h"
#include "engine/host/EngineRig.h"
#include "engine/MessagePump.h"
#include "jamnet/JamServerProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace ravu;
using core::JamSession;
using test::pumpMessagesUntil;

namespace
{
/** One musician: an engine host whose blocks (a 440 Hz tone in, 120 samples at 48 kHz) come
    from a test thread at the device's pace, unless it plays none (no device running), with a
    store, a scheduler and a jam session on the message thread. */
struct Musician
{
    explicit Musician (const char* id, bool playsBlocks = true) : playing (playsBlocks)
    {
        core::Me me;
        me.id = id;
        me.username = id;
        store.setMe (me);

        JamSession::Config config;
        config.dataFolder = folder;
        session = std::make_unique<JamSession> (host, store, scheduler, std::move (config));

        if (playsBlocks)
            startBlocks();
    }

    ~Musician()
    {
        session.reset();
        stopBlocks();
        folder.deleteRecursively();
    }

    void startBlocks()
    {
        playing = true;
        audio = std::thread ([this]
        {
            test::BlockSource source (0.4f);
            auto due = std::chrono::steady_clock::now();
            while (playing)
            {
                host.process (source.next (120), 1);
                due += std::chrono::microseconds (2500);
                std::this_thread::sleep_until (due);
            }
        });
    }

    /** The device stops: no block comes, so nothing is sent and nothing arriving is taken in. */
    void stopBlocks()
    {
        playing = false;
        if (audio.joinable())
            audio.join();
    }

    static core::RoomDetail room (int port, const char* ownName)
    {
        core::RoomDetail r;
        r.id = "jam";
        r.connection = { "127.0.0.1", port, "band", "pw", ownName, "secret", { "alice", "bob" } };
        for (const auto* id : { "alice", "bob" })
        {
            core::RoomMember m;
            m.user.id = id;
            m.user.username = id;
            r.members.push_back (m);
        }
        return r;
    }

    std::optional<core::LatencySplit> latency (const char* peer)
    {
        for (const auto& m : session->members())
            if (m.userId == peer)
                return m.latency;
        return std::nullopt;
    }

    bool expects (const char* peer)
    {
        for (const auto& p : host.peers())
            if (p.name == peer)
                return p.peerSending;
        return false;
    }

    int peerState (const char* peer)
    {
        for (const auto& m : session->members())
            if (m.userId == peer)
                return m.peerState;
        return -1;
    }

    juce::File folder = test::uniqueTempFolder ("ravu-jam-e2e");
    engine::CorvelEngine host { engine::CorvelEngine::Options {} };
    core::AppStore store;
    core::RealScheduler scheduler;
    std::unique_ptr<JamSession> session;
    std::atomic<bool> playing;
    std::thread audio;
};

TEST (JamSessionEndToEnd, TwoSessionsJoinHearEachOtherAndLeaveBackToIdle)
{
    jamnet::test::JamServerProcess server;
    ASSERT_TRUE (server.isRunning());
    Musician alice ("alice"), bob ("bob");

    alice.store.setCurrentRoom (Musician::room (server.port(), "alice"));
    bob.store.setCurrentRoom (Musician::room (server.port(), ""));  // joins under the account id
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.session->state() == JamSession::joined
                                                 && bob.session->state() == JamSession::joined; }));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.peerState ("bob") == 1 && bob.peerState ("alice") == 1; }))
        << "the monitor sees each peer's audio arrive";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return alice.session->peerLevel ("bob", -1) > 0.05f
                                                 && bob.session->peerLevel ("alice", -1) > 0.05f; }))
        << "each hears the other's tone";

    alice.session->setPeerMuted ("bob", true);
    EXPECT_EQ (alice.session->peerLevel ("bob", -1), 0.0f);
    EXPECT_GT (bob.session->peerLevel ("alice", -1), 0.05f);

    alice.store.setCurrentRoom (std::nullopt);
    bob.store.setCurrentRoom (std::nullopt);
    EXPECT_EQ (alice.session->state(), JamSession::idle);
    EXPECT_EQ (bob.session->state(), JamSession::idle);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.host.peers().empty() && bob.host.peers().empty(); }));
    EXPECT_FALSE (alice.host.isSessionOnline());
    EXPECT_FALSE (bob.host.isServerConnected());
    EXPECT_TRUE (alice.session->report().root["endReason"].toString() == "left");
}

/** Tells when the engine announced a peer, before the session sees it. */
struct PeerNotices : core::Engine::Listener
{
    void serverConnected (bool, const juce::String&) override {}
    void serverDisconnected (bool, const juce::String&) override {}
    void groupJoined (bool, const juce::String&, const juce::String&) override {}
    void groupLeft (const juce::String&) override {}
    void peerJoined (const juce::String& peer) override { joined.add (peer); }
    void peerJoinFailed (const juce::String&) override {}
    void peerLeft (const juce::String&) override {}

    juce::StringArray joined;
};

/** The report's events from "joined" on, as "type detail". */
juce::StringArray eventsFromJoin (const JamSession& session)
{
    juce::StringArray lines;
    if (const auto* events = session.report().root["events"].getArray())
        for (const auto& e : *events)
            if (! lines.isEmpty() || e["type"].toString() == "joined")
                lines.add (e["type"].toString() + " " + e["detail"].toString());
    return lines;
}

// A member whose audio stops without leaving (its device stopped, its cable pulled) is shown
// interrupted, not connected, until it is heard again. When this side's own device stops, the
// peers' audio, which it no longer takes in, is not expected of them.
TEST (JamSessionEndToEnd, APeerWhoseAudioStopsIsShownInterruptedButNotWhenOwnDeviceStops)
{
    for (const bool ownDevice : { false, true })
    {
        SCOPED_TRACE (ownDevice ? "alice's device stops" : "bob's device stops");
        jamnet::test::JamServerProcess server;
        ASSERT_TRUE (server.isRunning());
        Musician alice ("alice"), bob ("bob");
        alice.store.setCurrentRoom (Musician::room (server.port(), "alice"));
        bob.store.setCurrentRoom (Musician::room (server.port(), "bob"));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.peerState ("bob") == 1 && alice.session->peerLevel ("bob", -1) > 0.05f; }));
        ASSERT_TRUE (alice.expects ("bob"));

        auto& stopped = ownDevice ? alice : bob;
        stopped.stopBlocks();
        if (ownDevice)
            EXPECT_TRUE (pumpMessagesUntil ([&] { return ! alice.expects ("bob"); }))
                << "alice, who takes in nothing, expects nothing of bob";
        else
            EXPECT_TRUE (pumpMessagesUntil ([&] { return alice.peerState ("bob") == 2; }))
                << "alice hears nothing of bob, who still says he sends";

        stopped.startBlocks();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return alice.peerState ("bob") == 1 && alice.session->peerLevel ("bob", -1) > 0.05f; }));
        const auto events = eventsFromJoin (*alice.session);
        EXPECT_EQ (events.contains ("peerInterrupted bob"), ! ownDevice) << events.joinIntoString (", ");
        EXPECT_EQ (events.contains ("peerResumed bob"), ! ownDevice) << events.joinIntoString (", ");
    }
}

// The second member may finish its handshake with the first before or after the server's answer
// to its join: either way its session tells the peer once, after the join.
TEST (JamSessionEndToEnd, TheSecondMemberToldOfEachPeerOnceAfterTheJoinInEitherOrder)
{
    for (const char* order : { "group", "peers" })
    {
        SCOPED_TRACE (order);
        jamnet::test::JamServerProcess server;
        ASSERT_TRUE (server.isRunning());
        Musician alice ("alice"), bob ("bob");
        alice.store.setCurrentRoom (Musician::room (server.port(), "alice"));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return alice.session->state() == JamSession::joined; }));

        ASSERT_TRUE (server.command (std::string ("order ") + order));
        PeerNotices notices;
        bob.host.addListener (&notices);
        bob.store.setCurrentRoom (Musician::room (server.port(), "bob"));
        if (std::string (order) == "peers")
        {
            ASSERT_TRUE (pumpMessagesUntil ([&] { return notices.joined.contains ("alice"); }));
            EXPECT_EQ (bob.session->state(), JamSession::joining);
            ASSERT_TRUE (server.command ("answer bob"));
        }

        ASSERT_TRUE (pumpMessagesUntil ([&] { return bob.session->state() == JamSession::joined
                                                     && eventsFromJoin (*bob.session).contains ("peerJoined alice"); }));
        const auto events = eventsFromJoin (*bob.session);
        EXPECT_EQ (events.indexOf ("joined band"), 0) << events.joinIntoString (", ");
        EXPECT_EQ (std::count (events.begin(), events.end(), juce::String ("peerJoined alice")), 1) << events.joinIntoString (", ");
        bob.host.removeListener (&notices);
    }
}

// Over loopback the sound's way is the ping plus what each side holds back: the internet part never
// takes in a block of a device that plays none, so the figure stays within the good range.
TEST (JamSessionEndToEnd, AMemberOnLoopbackShowsAboutThePingWithOrWithoutADevice)
{
    jamnet::test::JamServerProcess server;
    ASSERT_TRUE (server.isRunning());
    Musician alice ("alice"), bob ("bob", false);
    alice.store.setCurrentRoom (Musician::room (server.port(), "alice"));
    bob.store.setCurrentRoom (Musician::room (server.port(), "bob"));

    for (auto [listener, peer] : { std::pair (&alice, "bob"), std::pair (&bob, "alice") })
    {
        SCOPED_TRACE (juce::String (peer) + " as heard");
        const auto good = [&] {
            const auto l = listener->latency (peer);
            return l.has_value() && l->detailed && l->netMs <= l->pingMs + 1 && l->netMs + l->bufferMs + l->endsMs <= 24;
        };
        const bool shown = pumpMessagesUntil (good, 20000);
        const auto l = listener->latency (peer).value_or (core::LatencySplit {});
        EXPECT_TRUE (shown) << "ping " << l.pingMs << ", internet " << l.netMs << ", buffer " << l.bufferMs << ", device " << l.endsMs
                            << (l.detailed ? "" : " (no split)");
    }
}

} // namespace
