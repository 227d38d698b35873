/*
 * Checks the calculations that lead from raw pings to a level, with no network, clock or thread.
 * Burst statistics and the pooled loss go into makeBurstSnapshot, classify turns a snapshot into a
 * level with reasons, and StableVerdict keeps single readings from moving the level. StableVerdict
 * remembers earlier updates, so the order of calls matters in its tests.
 */
#include "core/app/net/Bursts.h"
#include "core/app/net/StableVerdict.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ravu::core::net;

TEST (Quality, GradeThresholds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both limits belong to caution: 5.0 is no longer good and 15.0 is not yet bad. A comparison
    // with NaN is false, so a grade that merely asked whether the value exceeds a limit would let
    // it pass as good.
    const struct { float value; Level level; } cases[] = {
        { 4.99f, Level::good }, { 5.0f, Level::caution }, { 15.0f, Level::caution },
        { 15.01f, Level::bad }, { nan, Level::bad },
    };
    for (const auto& c : cases)
        EXPECT_EQ (grade (c.value, 5.0f, 15.0f), c.level) << c.value;
}

TEST (Quality, ClassifyTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Snapshot wifiRtt45;
    wifiRtt45.source = Source::burst;
    wifiRtt45.link = Link::wifi;
    wifiRtt45.rttMs = 45.0f;
    wifiRtt45.jitterMs = 3.0f;
    wifiRtt45.lossPct = 0.0f;

    Snapshot unreachable;
    unreachable.source = Source::burst;
    unreachable.unreachable = true;
    // A round trip is set as well, to show that reasons are collected and the first one found does
    // not end the search.
    unreachable.rttMs = 90.0f;

    Snapshot peers;
    peers.source = Source::engine;
    peers.link = Link::wired;
    // The worst peer sets the level, and u3 goes unnamed because its own level is good.
    peers.peers = { { "u1", Level::caution, 1.0f, 2.0f }, { "u2", Level::bad, 3.0f, 2.0f }, { "u3", Level::good, 0.0f, 0.0f } };

    Snapshot lossOnePeer;
    lossOnePeer.source = Source::engine;
    lossOnePeer.lossPct = 0.5f;
    lossOnePeer.onePeer = true;

    Snapshot nanJitter;
    nanJitter.source = Source::engine;
    nanJitter.jitterMs = nan;

    // The link and the unreachable flag are set on purpose: without a source they must add neither
    // a level nor a reason.
    Snapshot none;
    none.link = Link::wifi;
    none.unreachable = true;

    const struct { const char* name; Snapshot snapshot; Level level; juce::StringArray reasons; } cases[] = {
        { "wifi, round trip 45", wifiRtt45, Level::caution, { "wifi", "highRtt" } },
        { "unreachable, 90 ms", unreachable, Level::bad, { "unreachable", "highRtt" } },
        { "two poor peers", peers, Level::bad, { "peer:u1", "peer:u2" } },
        { "loss at the edge, one peer", lossOnePeer, Level::caution, { "loss", "onePeer" } },
        { "jitter not a number", nanJitter, Level::bad, { "jitter" } },
        { "no source", none, Level::unknown, {} },
    };
    for (const auto& c : cases)
    {
        const auto v = classify (c.snapshot);
        EXPECT_EQ (v.level, c.level) << c.name;
        EXPECT_EQ (v.reasons, c.reasons) << c.name;
    }
}

// The level moves after two verdicts that are both worse, or both better, than the present one,
// and it takes whichever of the two lies nearer to it. From unknown, the milder of the first two
// is taken.
TEST (Quality, StableVerdictTable)
{
    using L = Level;
    // Each confirmed entry is the level after the verdict at the same index. In the third row bad
    // and then caution are both worse than good, so caution is taken, and the last bad is only a
    // new candidate. In the fifth, the unknown between two goods neither counts nor drops the
    // candidate.
    const struct { const char* name; std::vector<L> verdicts; std::vector<L> confirmed; } cases[] = {
        { "first level takes two, the milder", { L::bad, L::caution, L::caution }, { L::unknown, L::caution, L::caution } },
        { "a single deviation never counts", { L::good, L::good, L::bad, L::good, L::bad }, { L::unknown, L::good, L::good, L::good, L::good } },
        { "alternating never moves", { L::good, L::good, L::bad, L::caution, L::bad }, { L::unknown, L::good, L::good, L::caution, L::caution } },
        { "better takes two, the higher", { L::bad, L::bad, L::good, L::caution }, { L::unknown, L::bad, L::bad, L::caution } },
        { "unknown changes nothing", { L::good, L::unknown, L::good }, { L::unknown, L::unknown, L::good } },
        { "up then down drops the candidate", { L::good, L::good, L::bad, L::good, L::bad }, { L::unknown, L::good, L::good, L::good, L::good } },
    };
    for (const auto& c : cases)
    {
        // A new object for each row, so that each starts at unknown with no candidate.
        StableVerdict s;
        for (size_t i = 0; i < c.verdicts.size(); ++i)
        {
            s.update ({ c.verdicts[i], {} });
            EXPECT_EQ (s.level, c.confirmed[i]) << c.name << " step " << i;
        }
    }
}

TEST (Quality, StableVerdictReasonsAndChangeFlag)
{
    StableVerdict s;
    EXPECT_FALSE (s.update ({ Level::bad, { "loss" } }));
    EXPECT_TRUE (s.update ({ Level::caution, { "jitter" } }));
    EXPECT_EQ (s.reasons, juce::StringArray ("jitter")); // the level taken brings its reasons
    EXPECT_FALSE (s.update ({ Level::caution, { "jitter" } }));
    // New reasons at an unchanged level take effect at once, without a second verdict to confirm
    // them.
    EXPECT_TRUE (s.update ({ Level::caution, { "wifi", "jitter" } })); // same level, new reasons
    EXPECT_FALSE (s.pending.has_value());

    EXPECT_FALSE (s.update ({ Level::bad, { "loss" } }));
    // Both verdicts say bad, and the later one supplies the reasons.
    EXPECT_TRUE (s.update ({ Level::bad, { "unreachable" } }));
    EXPECT_EQ (s.reasons, juce::StringArray ("unreachable"));
}

TEST (Quality, MedianAndMeanAbsDiff)
{
    // The values come unsorted; the middle two are 20 and 30, which gives 25.
    EXPECT_FLOAT_EQ (median ({ 30, 10, 20, 40 }), 25.0f);
    EXPECT_FLOAT_EQ (median ({ 5 }), 5.0f);
    EXPECT_FLOAT_EQ (median ({}), 0.0f);
    // Differences are taken in order of arrival: 4 and 3 give 3.5. Sorting first would give 1 and
    // 3, hence 2.
    EXPECT_FLOAT_EQ (meanAbsDiff (std::vector<float> { 10, 14, 11 }), 3.5f);
    EXPECT_FLOAT_EQ (meanAbsDiff (std::vector<float> { 7 }), 0.0f);
}

TEST (Quality, PooledBurstStatisticsIgnoreOneLostPing)
{
    auto burst = [] (int sent, int back) { return Burst { sent, std::vector<float> (static_cast<size_t> (back), 20.0f) }; };
    BurstHistory h { burst (20, 19), burst (20, 20) };
    EXPECT_EQ (pooledLost (h), 1);
    // One ping lost among 40 is forgiven and used as no loss.
    EXPECT_FLOAT_EQ (usedLossPct (h), 0.0f);

    h.push_back (burst (20, 18));
    EXPECT_EQ (pooledLost (h), 3);
    EXPECT_EQ (pooledSent (h), 60);
    // Once more than one is lost they all count: 3 of 60 is 5 percent, not 2 of 60.
    EXPECT_FLOAT_EQ (usedLossPct (h), 5.0f);

    // Unclamped, this burst would add 2 - 5 = -3 and cancel the three real losses.
    h.push_back (burst (2, 5)); // more replies than pings counts as no loss, never negative
    EXPECT_EQ (pooledLost (h), 3);
    EXPECT_FLOAT_EQ (pooledLossPct ({}), 0.0f);
}

TEST (Quality, BurstSnapshotAndJson)
{
    const Burst lostAll { 5, {} };
    const auto u = makeBurstSnapshot (lostAll, {}, Link::wired);
    EXPECT_TRUE (u.unreachable);
    // With nothing received the figures stay absent, so they cannot be mistaken for measured
    // zeros.
    EXPECT_FALSE (u.rttMs.has_value() || u.jitterMs.has_value() || u.lossPct.has_value());

    const Burst b { 4, { 20.0f, 24.0f, 21.0f } };
    const BurstHistory h { Burst { 10, { 1, 2, 3, 4, 5, 6, 7, 8 } }, b };
    const auto s = makeBurstSnapshot (b, h, Link::wifi);
    EXPECT_EQ (s.source, Source::burst);
    EXPECT_EQ (s.link, Link::wifi);
    EXPECT_FLOAT_EQ (*s.rttMs, 21.0f);
    EXPECT_FLOAT_EQ (*s.jitterMs, 3.5f);
    // The pool includes the current burst: 2 of 10 and 1 of 4 were lost, so 3 of 14.
    EXPECT_NEAR (*s.lossPct, 300.0f / 14.0f, 1e-4);

    // lossPct is this burst alone, 1 of 4, while lossPctUsed is the pooled 3 of 14.
    EXPECT_EQ (juce::JSON::toString (burstJson (b, h), true),
               R"({"sent": 4, "received": 3, "medianMs": 21.0, "jitterMs": 3.5, "lossPct": 25.0, )"
               R"("pooledSent": 14, "pooledLost": 3, "pooledLossPct": 21.4, "lossPctUsed": 21.4})");
    EXPECT_EQ (juce::JSON::toString (verdictJson ({ Level::caution, { "wifi", "loss" } }), true),
               R"({"level": "caution", "reasons": ["wifi", "loss"]})");
}

TEST (Quality, RoundingIsHalfAwayFromZero)
{
    // 2.25 and 0.125 are exact in binary, so these are true halves; rounding to even would give
    // 2.2 and 0.12.
    EXPECT_DOUBLE_EQ (roundTo (2.25, 1), 2.3);
    EXPECT_DOUBLE_EQ (roundTo (-2.25, 1), -2.3);
    EXPECT_DOUBLE_EQ (roundTo (0.125, 2), 0.13);
}
