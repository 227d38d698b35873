/*
 * Follows peer statistics from running counters to a verdict. PeerHistory.record and
 * makePeerWindows turn counters into one window per peer, makeRoomSnapshot joins the windows with
 * the link and the last burst, and classify gives the level and its reasons. Times are plain
 * millisecond arguments, so nothing waits. In the history tests the order of calls matters,
 * because each call changes the entries that the next one compares with.
 */
#include "core/app/net/PeerHistory.h"

#include <gtest/gtest.h>

using namespace ravu::core::net;
using ravu::core::Engine;

namespace
{

PeerWindow window (const char* user, float lossPct, float jitterMs)
{
    // 10000 frames in all, of which lossPct percent were missing.
    PeerWindow w;
    w.user = user;
    w.valid = true;
    // The cast truncates, so adding 0.5 rounds to the nearest frame: 1.0 percent gives 100.5 and
    // then 100 missing, which leaves 9900 frames.
    w.missing = static_cast<int64_t> (lossPct * 100.0f + 0.5f);
    w.frames = 10000 - w.missing;
    w.jitterMs = jitterMs;
    w.pingSamples = 10;
    return w;
}

Engine::PeerStatus peer (const char* name, uint64_t frames, uint64_t missing, float pingSample, bool active = true)
{
    Engine::PeerStatus p;
    p.name = name;
    p.connected = active;
    p.peerSending = active;
    p.frameCount = frames;
    p.packetsDropped = missing;
    p.pingSampleMs = pingSample;
    p.pingMs = 12.34f;
    return p;
}

} // namespace

TEST (PeerHistory, RoomSnapshotTable)
{
    BurstSummary jittery;
    jittery.jitterMs = 6.0f;
    BurstSummary clean;
    clean.jitterMs = 1.0f;
    clean.lossPct = 0.0f;

    struct Case
    {
        const char* name;
        std::vector<PeerWindow> windows;
        Link link;
        const BurstSummary* burst;
        // The loss and jitter put down to the user's own line; both are empty when the trouble is
        // blamed on a peer instead.
        std::optional<float> ownLoss, ownJitter;
        std::vector<juce::String> peers;
        bool onePeer;
        Level level;
        juce::StringArray reasons;
    };
    // A lone poor peer is ambiguous. On a wired link, with no burst or a clean one, the peer is
    // named and no own figures are given; on wifi or after a jittery burst the same window counts
    // as the user's line. With several peers the own figures equal the smallest among them: losses
    // of 0.1, 0.2 and 3.0 give 0.1, so trouble that one peer alone has is not the user's, while
    // jitter of 8 and 9 gives 8 and is.
    const Case cases[] = {
        { "one poor peer, wired", { window ("u1", 1.0f, 2.0f) }, Link::wired, nullptr,
          {}, {}, { "u1" }, true, Level::caution, { "peer:u1", "onePeer" } },
        { "one poor peer, clean last burst", { window ("u1", 1.0f, 2.0f) }, Link::wired, &clean,
          {}, {}, { "u1" }, true, Level::caution, { "peer:u1", "onePeer" } },
        { "one poor peer on wifi is my link", { window ("u1", 1.0f, 2.0f) }, Link::wifi, nullptr,
          1.0f, 2.0f, {}, true, Level::caution, { "wifi", "loss", "onePeer" } },
        { "one poor peer after a jittery burst", { window ("u1", 1.0f, 2.0f) }, Link::wired, &jittery,
          1.0f, 2.0f, {}, true, Level::caution, { "loss", "onePeer" } },
        { "one good peer", { window ("u1", 0.1f, 1.0f) }, Link::wired, nullptr,
          0.1f, 1.0f, {}, false, Level::good, {} },
        { "three peers, one bad", { window ("a", 0.1f, 2.0f), window ("b", 0.2f, 2.5f), window ("c", 3.0f, 2.0f) },
          Link::wired, nullptr, 0.1f, 2.0f, { "c" }, false, Level::bad, { "peer:c" } },
        { "shared jitter is mine", { window ("a", 0.0f, 8.0f), window ("b", 0.0f, 9.0f) },
          Link::wired, nullptr, 0.0f, 8.0f, {}, false, Level::caution, { "jitter" } },
    };

    for (const auto& c : cases)
    {
        const auto s = makeRoomSnapshot (c.windows, c.link, 23, c.burst);
        EXPECT_EQ (s.source, Source::engine) << c.name;
        EXPECT_EQ (s.rttMs, std::optional<float> (23.0f)) << c.name;
        EXPECT_EQ (s.onePeer, c.onePeer) << c.name;
        ASSERT_EQ (s.lossPct.has_value(), c.ownLoss.has_value()) << c.name;
        // Each row sets ownLoss and ownJitter together or not at all, so this one check covers
        // both.
        if (c.ownLoss)
        {
            EXPECT_NEAR (*s.lossPct, *c.ownLoss, 1e-4) << c.name;
            EXPECT_FLOAT_EQ (*s.jitterMs, *c.ownJitter) << c.name;
        }
        std::vector<juce::String> names;
        for (const auto& p : s.peers)
            names.push_back (p.user);
        EXPECT_EQ (names, c.peers) << c.name;

        const auto v = classify (s);
        EXPECT_EQ (v.level, c.level) << c.name;
        EXPECT_EQ (v.reasons, c.reasons) << c.name;
    }

    // Loss and jitter this high on wifi would count if the window were valid; an invalid one
    // leaves the snapshot without a source.
    auto invalid = window ("u1", 5.0f, 30.0f);
    invalid.valid = false;
    EXPECT_EQ (makeRoomSnapshot ({ invalid }, Link::wifi, 23, nullptr).source, Source::none);
}

TEST (PeerHistory, WindowsNeedRecordsPingsAndTwoHundredFramesASecond)
{
    PeerHistory h;
    const int64_t t0 = 1'000'000;

    h.record (t0, { peer ("u1", 0, 0, 10.0f) });
    // 80 frames in 400 ms are exactly 200 per second, so the frame rate is not what makes this
    // window invalid.
    auto first = makePeerWindows (h, t0 + 400, { peer ("u1", 80, 0, 10.0f) });
    ASSERT_EQ (first.size(), 1u);
    EXPECT_FALSE (first[0].valid); // one record, one ping sample

    const int64_t base = t0 + 400;
    // With the 10 recorded earlier there are 13 different values once the second 11 is dropped;
    // the last ten, 13 to 22, remain.
    const float pings[] = { 11, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22 };
    int64_t t = base;
    for (auto p : pings)
        h.record (t += 400, { peer ("u1", 900, 50, p) });
    EXPECT_EQ (h.entries["u1"].pings.size(), PeerHistory::maxPings); // repeats and the oldest dropped
    EXPECT_FLOAT_EQ (h.entries["u1"].pings.front(), 13.0f);

    // 5000 ms after the baseline: 950 frames are below 200 per second.
    auto short950 = makePeerWindows (h, base + 5000, { peer ("u1", 80 + 900, 50, 22.0f) });
    // The earlier makePeerWindows call moved the baseline to 80 frames, although its window was
    // invalid. The counts here are therefore 980 - 80 = 900 and 50 - 0 = 50.
    ASSERT_EQ (short950.size(), 1u);
    EXPECT_EQ (short950[0].frames, 900);
    EXPECT_EQ (short950[0].missing, 50);
    EXPECT_EQ (short950[0].pingSamples, 10);
    EXPECT_FALSE (short950[0].valid);

    for (int i = 0; i < 2; ++i)
        h.record (base + 5000 + 400 * (i + 1), { peer ("u1", 980, 50, 22.0f) });
    auto full = makePeerWindows (h, base + 10'000, { peer ("u1", 980 + 950, 50 + 50, 22.0f) });
    ASSERT_EQ (full.size(), 1u);
    // Counted from the last window, 1930 - 980 = 950 frames arrived and 100 - 50 = 50 are missing.
    // Missing frames count towards the rate, and 1000 in 5 s just meets the limit of 200 per
    // second.
    EXPECT_EQ (full[0].frames + full[0].missing, 1000);
    EXPECT_TRUE (full[0].valid);
    EXPECT_FLOAT_EQ (full[0].jitterMs, 1.0f);
    EXPECT_FLOAT_EQ (windowLossPct (full[0]), 5.0f);
    EXPECT_EQ (windowLevel (full[0]), Level::bad);
}

TEST (PeerHistory, CountersGoingBackStartAFreshBaselineAndLeaversAreForgotten)
{
    PeerHistory h;
    h.record (0, { peer ("u1", 5000, 10, 1.0f), peer ("u2", 0, 0, 0.0f) });
    h.record (400, { peer ("u1", 5000, 10, 1.0f), peer ("u2", 0, 0, 0.0f, false) });
    EXPECT_FALSE (h.entries["u2"].connected);

    // u1 falls from 5000 to 100 frames, a difference of -4900. The window reports zeros instead,
    // and 100 becomes the new baseline with no records yet.
    auto w = makePeerWindows (h, 800, { peer ("u1", 100, 0, 1.0f), peer ("u3", 1, 1, 1.0f) });
    ASSERT_EQ (w.size(), 1u); // u3 has no entry
    EXPECT_EQ (w[0].frames, 0);
    EXPECT_EQ (w[0].missing, 0);
    EXPECT_FALSE (w[0].valid);
    EXPECT_EQ (h.entries["u1"].frames, 100);
    EXPECT_EQ (h.entries["u1"].records, 0);

    // u2 stayed in the history while it was listed as disconnected; a record that no longer lists
    // it removes the entry.
    h.record (1200, { peer ("u1", 100, 0, 1.0f) });
    EXPECT_EQ (h.entries.count ("u2"), 0u);
    EXPECT_EQ (h.entries["u1"].pings.size(), 1u); // ping samples survive the window
}

TEST (PeerHistory, WindowsJsonKeysAndRounding)
{
    PeerWindow w;
    w.user = "u1";
    w.valid = true;
    w.frames = 2999;
    w.missing = 1;
    w.late = 4;
    w.pingSamples = 7;
    w.jitterMs = 1.25f;
    w.pingMs = 12.34f;
    // Loss is 1 of 3000, 0.033 percent, written as 0.03. The four late frames are not part of it,
    // and the jitter of 1.25 rounds up to 1.3.
    EXPECT_EQ (juce::JSON::toString (windowsJson ({ w }), true),
               R"([{"user": "u1", "valid": true, "frames": 2999, "missing": 1, "late": 4, "lossPct": 0.03, )"
               R"("jitterMs": 1.3, "pingSamples": 7, "pingMs": 12.3}])");
}
