/*
 * Drives the fake server's realtime socket on a clock moved by hand and compares what the client
 * side was told, in order, with one joined string. A test signs up an account, connects the sink,
 * sends an auth message and moves the scheduler on, because events and answers reach the sink as
 * that clock advances. REST calls on the same world then cause the events the socket should
 * deliver or hold back. The last test leaves the socket out and checks when REST answers arrive.
 */
#include "FakeWorld.h"

using namespace ravu;
using namespace ravu::core;

namespace
{
/** Records what the fake's socket tells its client. */
struct RecordingSink : RealtimeTransport::Sink
{
    void opened() override { log.add ("open"); }
    void messageReceived (const juce::var& m) override
    {
        messages.push_back (m);
        // The code follows the type after a colon when the message has one, so a refusal reads
        // error:unauthorized and a greeting just hello.
        log.add (m["type"].toString() + (m.hasProperty ("code") ? ":" + m["code"].toString() : juce::String()));
    }
    void closed (int code) override { log.add ("closed:" + juce::String (code)); }

    juce::StringArray log;
    std::vector<juce::var> messages;
};

struct FakeRealtime : ::testing::Test
{
    void openAndSend (const juce::var& message)
    {
        world.fake->connect (&sink);
        // 120 ms let the socket open before the message goes out; the second after it leaves time
        // for the answer and a close.
        world.scheduler.advance (120);
        world.fake->sendMessage (message);
        world.scheduler.advance (1000);
    }

    juce::var auth (const juce::String& token, const juce::var& build = 0)
    {
        // build is a var so that a case can send text: "0" is refused where the number 0 passes.
        return jsonObject ({ { "type", "auth" }, { "access_token", token }, { "build", build } });
    }

    test::FakeWorld world { true };
    RecordingSink sink;
};

struct GateCase
{
    const char* name;
    std::function<juce::var (FakeRealtime&)> message;
    const char* expected;
};
} // namespace

TEST_F (FakeRealtime, authGatesRefuseInOrderWithAnErrorAndClose1008)
{
    const auto complete = world.signUp ("anna");
    const auto unverified = world.signUp ("bert", false);
    world.fake->setBuildNumbers (100, 100);

    // The unverified row sends build 0, which passes the build gate, so only the mail gate can
    // refuse it. With the minimum at 100, build 99 is one too low.
    const std::vector<GateCase> cases {
        { "ping before auth", [] (FakeRealtime&) { return jsonObject ({ { "type", "ping" } }); }, "open,error:unauthorized,closed:1008" },
        { "unknown token", [] (FakeRealtime& f) { return f.auth ("at_nothing"); }, "open,error:unauthorized,closed:1008" },
        { "unverified", [&] (FakeRealtime& f) { return f.auth (unverified.access); }, "open,error:email_not_verified,closed:1008" },
        { "build as text", [&] (FakeRealtime& f) { return f.auth (complete.access, "0"); }, "open,error:client_outdated,closed:1008" },
        { "build below min", [&] (FakeRealtime& f) { return f.auth (complete.access, 99); }, "open,error:client_outdated,closed:1008" },
        { "build 0 always passes", [&] (FakeRealtime& f) { return f.auth (complete.access, 0); }, "open,hello" },
    };

    for (const auto& c : cases)
    {
        // Cleared before disconnect(), so a close reported for the client's own hang-up would
        // appear as an extra entry and fail the case.
        sink.log.clear();
        world.fake->disconnect();
        openAndSend (c.message (*this));
        EXPECT_EQ (sink.log.joinIntoString (","), c.expected) << c.name;
    }

    // After these 15 minutes the access token has run out. The socket says unauthorized, where a
    // REST call with an expired token gets token_expired.
    world.scheduler.advance (900000);
    sink.log.clear();
    world.fake->disconnect();
    openAndSend (auth (complete.access));
    EXPECT_EQ (sink.log.joinIntoString (","), "open,error:unauthorized,closed:1008") << "an expired token is unauthorized";
}

TEST_F (FakeRealtime, helloCarriesSeqOneAndEventsCountOnWithoutGaps)
{
    const auto u = world.signUp ("anna");
    openAndSend (auth (u.access));
    ASSERT_EQ (sink.messages.size(), 1u);
    EXPECT_EQ (static_cast<int> (sink.messages[0]["seq"]), 1);
    EXPECT_EQ (sink.messages[0]["data"]["friends"].getArray()->size(), 5) << "the seeded friends arrive with the hello";

    world.fake->sendMessage (jsonObject ({ { "type", "subscribe" }, { "topic", "public_rooms" } }));
    // A second auth on a signed-in socket brings no hello of its own; the later hello in the log
    // answers the resync.
    world.fake->sendMessage (jsonObject ({ { "type", "auth" }, { "access_token", u.access }, { "build", 0 } }));
    world.call ("POST", "/rooms/r_seed_1/join", {}, u.access);
    world.fake->sendMessage (jsonObject ({ { "type", "resync" } }));
    world.fake->sendMessage (jsonObject ({ { "type", "ping" } }));
    world.scheduler.advance (200);

    EXPECT_EQ (sink.log.joinIntoString (","), "open,hello,room.updated,rooms.updated,hello,pong");
    int expectedSeq = 1;
    for (const auto& m : sink.messages)
        if (m.hasProperty ("seq"))
            EXPECT_EQ (static_cast<int> (m["seq"]), expectedSeq++);
}

TEST_F (FakeRealtime, eventsOfAnOldConnectionAndOfFixturesNeverArrive)
{
    const auto u = world.signUp ("anna");
    juce::StringArray observed;
    world.fake->onEvent = [&] (const juce::String& user, const juce::String& type, const juce::var&) { observed.add (user + " " + type); };

    openAndSend (auth (u.access));
    world.call ("POST", "/rooms/r_seed_1/join", {}, u.access);
    // The join's room.updated is still under way here. It must reach neither the dropped
    // connection nor the new one, which share one sink. The new one sends no auth, so it logs just
    // open.
    world.fake->disconnect();
    world.fake->connect (&sink);
    world.scheduler.advance (1000);

    EXPECT_EQ (sink.log.joinIntoString (","), "open,hello,open");
    EXPECT_TRUE (observed.contains ("u_seed_06 room.updated")) << "fixture members' events reach the hook only";
}

TEST_F (FakeRealtime, anOutageRefusesConnectsUntilItEndsAndAnOfflineUserLeavesAfter30s)
{
    const auto u = world.signUp ("anna");
    openAndSend (auth (u.access));
    world.call ("POST", "/rooms/r_seed_3/join", {}, u.access);

    world.fake->simulateRealtimeOutage (4);
    world.fake->connect (&sink);
    world.scheduler.advance (200);
    // The first closed:0 is the live socket being dropped, the second the refused connect.
    EXPECT_TRUE (sink.log.joinIntoString (",").endsWith ("closed:0,closed:0"));
    EXPECT_FALSE (world.fake->accountOf (u.id)->online);

    // 200 + 29000 ms is 29.2 s after the drop, still inside the 30 s; one more second makes 30.2 s
    // and the seat is gone.
    world.scheduler.advance (29000);
    EXPECT_NE (world.fake->roomOfUser (u.id), nullptr) << "the seat is kept for 30 s";
    world.scheduler.advance (1000);
    EXPECT_EQ (world.fake->roomOfUser (u.id), nullptr);
}

TEST_F (FakeRealtime, revokingTheSocketSessionClosesWith4001)
{
    const auto u = world.signUp ("anna");
    openAndSend (auth (u.access));
    world.call ("POST", "/auth/logout", jsonObject ({ { "refresh_token", u.refresh } }), u.access);
    world.scheduler.advance (200);
    EXPECT_EQ (sink.log[sink.log.size() - 1], "closed:4001");
    EXPECT_EQ (world.call ("GET", "/me", {}, u.access).status, 401);
}

TEST_F (FakeRealtime, restAnswersComeAfterTheLatencyAndNeverAfterTheFakeIsGone)
{
    HttpResponse got;
    world.fake->holdRequest = [] (const HttpRequest&) { return 500; };
    world.fake->extraDelay = [] (const HttpRequest&) { return -5; };
    world.fake->send ({ "GET", "/config", {}, {}, 0 }, [&] (HttpResponse r) { got = r; });
    // The answer is due at exactly 620 ms: the hold takes 500, which leaves 120 for the latency
    // and the negative extra delay together.
    world.scheduler.advance (619);
    EXPECT_EQ (got.status, 0);
    world.scheduler.advance (1);
    EXPECT_EQ (got.status, 200);

    bool called = false;
    world.fake->holdRequest = nullptr;
    world.fake->send ({ "GET", "/config", {}, {}, 0 }, [&] (HttpResponse) { called = true; });
    // The request is still waiting when the fake is destroyed, so its callback must be dropped
    // rather than run later by the scheduler.
    world.fake.reset();
    world.scheduler.advance (1000);
    EXPECT_FALSE (called);
}
