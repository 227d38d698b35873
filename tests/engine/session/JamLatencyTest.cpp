/*
 * Checks the latency figures a jam session shows and reports: the text that simulates a delay, the
 * smoothing of samples, the split on the member rows and the probe's report per room. A
 * LatencySplit lists ping, internet, buffer and ends in ms, then whether those parts are known.
 * The session tests set fields on the rig's engine peer and then advance its scheduler, because
 * the session picks the values up as time passes.
 */
#include "SessionRig.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ravu;
using core::LatencySplit;

namespace
{
struct SimulationCase
{
    const char* text;
    // The member's row, which matters to "mix": 0 gives good, 1 caution, and both 5 and -1 give
    // bad, so a negative row must still yield a split.
    int row;
    std::optional<LatencySplit> split;
};

TEST (JamLatency, DelaySimulationTexts)
{
    const LatencySplit good { 5, 3, 8, 8, true }, caution { 6, 3, 14, 14, true }, bad { 12, 6, 23, 22, true };
    // In "20:15" the second number is the total without the ping: half the ping, 10, goes to the
    // internet part and the remaining 5 is shared as 3 and 2. "30:10" would leave 10 - 15 = -5,
    // hence no split. A single number sets the ping alone, capped at 999.
    const SimulationCase cases[] = {
        { "good", 0, good },
        { "좋음", 4, good },
        { "주의", 0, caution },
        { "BAD", 0, bad },
        { "  MIX ", 0, good },
        { "mix", 1, caution },
        { "mix", 5, bad },
        { "mix", -1, bad },
        { "30", 0, LatencySplit { 30, 0, 0, 0, false } },
        { "12345", 0, LatencySplit { 999, 0, 0, 0, false } },
        { "0030", 0, LatencySplit { 30, 0, 0, 0, false } },
        { "000", 0, LatencySplit { 0, 0, 0, 0, false } },
        { "20:15", 0, LatencySplit { 20, 10, 3, 2, true } },
        { "0020:0015", 0, LatencySplit { 20, 10, 3, 2, true } },
        { "30:10", 0, std::nullopt }, // the rest is negative
        { "20:", 0, std::nullopt },
        { "-5", 0, std::nullopt },
        { "off", 0, std::nullopt },
        { "", 0, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::fromUTF8 (c.text) + " row " + juce::String (c.row));
        EXPECT_EQ (core::parseDelaySimulation (core::text::utf8 (c.text), c.row), c.split);
    }
}

TEST (JamLatency, SimulationThatGivesNothingIsStoredAsOff)
{
    test::LogCapture log;
    test::SessionRig rig;
    rig.start();
    rig.session->setDelaySimulation ("30:10");
    EXPECT_EQ (log.count ("jam", "개발용 지연 흉내: off"), 1);
    rig.session->setDelaySimulation (" Mix ");
    EXPECT_EQ (log.count ("jam", "개발용 지연 흉내: mix"), 1);
    // No room is joined here: the simulated split depends on the row, not on a measured peer.
    EXPECT_EQ (rig.session->latencySplit ("bob", 2), (LatencySplit { 12, 6, 23, 22, true }));
}

// The samples kept are 50, 10, 30, 20 and 40, whose median is 30. Had the one at 400 ms counted,
// the last five would be 10, 10, 30, 20 and 40 with a median of 20, so the final check also proves
// the drop. A missing sample clears the value instead of holding the old one.
TEST (JamLatency, SmootherTakesOneSampleASecondAndTheMedianOfFive)
{
    core::MedianSmoother<float> s;
    s.feed (0, 50.0f);
    EXPECT_EQ (s.value, 50.0f); // the first value at once
    s.feed (400, 10.0f);        // dropped: within the second
    EXPECT_EQ (s.value, 50.0f);
    const float later[] = { 10.0f, 30.0f, 20.0f, 40.0f };
    for (int i = 0; i < 4; ++i)
        s.feed (1000 * (i + 1), later[i]);
    EXPECT_EQ (s.value, 30.0f);
    s.feed (5000, std::nullopt);
    EXPECT_FALSE (s.value.has_value());
}

// A connected peer whose fixed parts take 1 + 1 + 1 ms plus half the ping, 10 ms. A test picks the
// round trip to decide whether enough is left for a split.
core::Engine::PeerStatus measuredPeer (float roundtrip)
{
    core::Engine::PeerStatus p;
    p.name = "bob";
    p.connected = true;
    p.latencyValid = true;
    p.pingMs = 20.0f;
    p.roundtripMs = roundtrip;
    p.jitterBufferMs = 6.0f;
    p.bufferFloorMs = 4.0f;
    p.peerInputMs = 3.0f;
    p.roundtripPartAMs = 1.0f;
    p.roundtripPartBMs = 1.0f;
    p.roundtripPartCMs = 1.0f;
    return p;
}

TEST (JamLatency, MemberRowsShowTheSplitOrThePingAlone)
{
    test::SessionRig rig;
    rig.engine.outputLatency = 5.0f;
    rig.start();
    rig.joinRoom (test::SessionRig::room ("A"));

    rig.engine.peerList = { measuredPeer (50.0f) };
    rig.scheduler.advance (400);
    // remaining = 50 - (1 + 1 + 10 + 1) = 37; net = 37 - 3 - 6 = 28; ends = 3 + 5
    EXPECT_EQ (rig.session->members()[1].latency, (LatencySplit { 20, 28, 6, 8, true }));

    rig.engine.peerList = { measuredPeer (15.0f) }; // too short to hold half the ping and the input
    rig.scheduler.advance (1200);
    // 15 - 13 leaves 2 ms, less than the peer's 3 ms input, so the row falls back to the ping and
    // marks the split as not detailed.
    EXPECT_EQ (rig.session->members()[1].latency, (LatencySplit { 20, 0, 0, 0, false }));

    rig.session->setDeviceMode (true); // VST mode: the own end is the block
    EXPECT_EQ (rig.session->localLatencyMs(), 2.0f);
}

/** A room hosted by `host` with the host's round trip known (50 ms unless given), entered by a
    user whose own round trip is 30 ms; the host peer is connected with a 40 ms ping. */
core::Engine::PeerStatus& enterHostedRoom (test::SessionRig& rig, const char* host, int hostRttMs = 50)
{
    rig.store.setMyRtt (30);
    auto room = test::SessionRig::room ("A");
    room.hostId = host;
    room.hostPresent = true;
    room.hostRttMs = hostRttMs;
    rig.start();
    rig.joinRoom (room);
    // The peer is bob whichever host is given, so with "u-me" as host he is an ordinary member.
    auto& bob = rig.engine.peer ("bob");
    bob.connected = true;
    bob.pingMs = 40.0f;
    return bob;
}

TEST (JamLatency, ProbeReportsTheHostsMedianAfterTenSecondsOncePerRoom)
{
    // The host's round trip comes from the service: at the top of the range the sum must not wrap.
    const struct { int hostRttMs, estimatedMs; const char* event; } cases[] = {
        { 50, 56, "estimated 56 ms (my 30 + host 50), actual 40 ms" },
        { 2147483647, 1503238574, "estimated 1503238574 ms (my 30 + host 2147483647), actual 40 ms" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostRttMs);
        test::SessionRig rig;
        enterHostedRoom (rig, "bob", c.hostRttMs);
        rig.scheduler.advance (10000);
        EXPECT_TRUE (rig.latencyReports.empty());
        rig.scheduler.advance (400);
        ASSERT_EQ (rig.latencyReports.size(), 1u);
        // The estimate is 0.7 of the summed round trips, rounded: 0.7 * (30 + 50) = 56. In the
        // second case the sum is 2147483677, beyond a 32-bit int, and gives 1503238574.
        EXPECT_EQ (rig.latencyReports[0], (core::LatencyProbe::Report { "A", c.estimatedMs, 30, c.hostRttMs, 40 }));
        EXPECT_THAT (rig.reportEvents ("latencyTelemetry"), ::testing::ElementsAre (c.event));
        rig.scheduler.advance (20000);
        EXPECT_EQ (rig.latencyReports.size(), 1u);
    }
}

TEST (JamLatency, ProbeIsGivenUpWhenTheHostLeavesAndNeverRunsForTheHost)
{
    // The first case breaks the ten seconds off by the host's absence; in the second bob stays
    // connected, and nothing is reported because the user is the host.
    const struct { const char* host; bool leaves; } cases[] = { { "bob", true }, { "u-me", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.host);
        test::SessionRig rig;
        auto& bob = enterHostedRoom (rig, c.host);
        rig.scheduler.advance (9000);
        bob.connected = ! c.leaves;
        rig.scheduler.advance (1200);
        // The host's return does not start a new wait: 20 s later there is still no report.
        bob.connected = true;
        rig.scheduler.advance (20000);
        EXPECT_TRUE (rig.latencyReports.empty());
    }
}

} // namespace
