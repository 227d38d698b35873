/*
 * Hands link changes and bursts to QualityMonitor directly and checks its two outputs, the quality
 * published in the AppStore and the lines it logs. A new level is published once two bursts agree,
 * while its log line may be held back, so the tests look at both separately. ManualScheduler
 * supplies the time, which lets a minute pass without waiting.
 */
#include "core/app/net/QualityMonitor.h"

#include "core/base/Json.h"
#include "core/base/Text.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace ravu::core::net;
using ravu::core::AppStore;
using ravu::core::text::utf8;
using ravu::test::ManualScheduler;

namespace
{

// The store and the scheduler are declared before the monitor because its constructor takes them,
// and members are initialised in order of declaration.
struct Rig
{
    Rig() { monitor.log = [this] (const juce::String& line) { lines.add (line); }; }

    const Quality& published() const { return store.state().netQuality; }

    AppStore store;
    ManualScheduler scheduler;
    QualityMonitor monitor { store, scheduler, [] (std::function<void()>) {} };
    juce::StringArray lines;
};

/** 20 pings, all answered, alternating between two round trips. */
Burst answered (float a, float b)
{
    // Ten replies of each value in turn make the median the mean of a and b, and the jitter their
    // distance.
    Burst burst { 20, {} };
    for (int i = 0; i < 20; ++i)
        burst.rttMs.push_back (i % 2 == 0 ? a : b);
    return burst;
}

Burst clean() { return answered (22.5f, 24.3f); } // median 23.4, jitter 1.8
// No reply at all makes the snapshot unreachable, with no figures, rather than a loss of 100
// percent.
Burst lost() { return { 20, {} }; }
Burst slow() { return answered (60.0f, 60.0f); } // caution: highRtt
Burst verySlow() { return answered (100.0f, 100.0f); } // bad: highRtt

} // namespace

TEST (QualityMonitor, ALevelNeedsTwoAgreeingBursts)
{
    Rig rig;
    rig.monitor.linkChanged (Link::wired);
    rig.monitor.burstMeasured (clean());
    // The link is published at once, but a first burst leaves the level unknown.
    EXPECT_EQ (Level::unknown, rig.published().level);
    EXPECT_EQ (Link::wired, rig.published().link);
    EXPECT_TRUE (rig.lines[0] == utf8 ("연결 종류: 유선"));

    rig.monitor.burstMeasured (clean());
    EXPECT_EQ (Level::good, rig.published().level);
    EXPECT_TRUE (rig.published().reasons.isEmpty());
    EXPECT_EQ (Source::burst, rig.published().source);
    EXPECT_FLOAT_EQ (23.4f, *rig.published().rttMs);
    EXPECT_FLOAT_EQ (0.0f, *rig.published().lossPct);
    ASSERT_EQ (2, rig.lines.size());
    EXPECT_TRUE (rig.lines[1].startsWith (utf8 ("연결 상태: 모름 → 좋음 · "))) << rig.lines[1];
    // The line gives the round trip in whole milliseconds, so the published 23.4 appears as 23.
    EXPECT_TRUE (rig.lines[1].endsWith (utf8 ("서버 왕복 23 ms (방 밖 묶음 측정)"))) << rig.lines[1];

    // One lost burst is only a candidate; the clean one after it drops it.
    rig.monitor.burstMeasured (lost());
    EXPECT_EQ (Level::good, rig.published().level);
    // The figures follow the newest burst even while the level holds, so a lost burst clears the
    // round trip straight away.
    EXPECT_FALSE (rig.published().rttMs.has_value());
    rig.monitor.burstMeasured (clean());
    EXPECT_EQ (Level::good, rig.published().level);

    rig.monitor.burstMeasured (lost());
    rig.monitor.burstMeasured (lost());
    EXPECT_EQ (Level::bad, rig.published().level);
    EXPECT_EQ (juce::StringArray ("unreachable"), rig.published().reasons);
}

TEST (QualityMonitor, LevelLinesAtMostOnceAMinuteWithTheSkippedCount)
{
    Rig rig;
    rig.monitor.linkChanged (Link::wired);
    rig.monitor.burstMeasured (clean());
    rig.monitor.burstMeasured (clean()); // good, written
    rig.lines.clear();

    // The minute runs from the line just written for the good level, which is time zero for the
    // steps below.
    rig.scheduler.advance (20000);
    rig.monitor.burstMeasured (slow());
    rig.monitor.burstMeasured (slow()); // caution at 20 s: counted
    rig.scheduler.advance (20000);
    rig.monitor.burstMeasured (verySlow());
    rig.monitor.burstMeasured (verySlow()); // bad at 40 s: counted
    EXPECT_TRUE (rig.lines.isEmpty());
    // The published level moves on without delay; the limit holds back just the log line.
    EXPECT_EQ (Level::bad, rig.published().level);

    // 20000 + 20000 + 19999 is 59999 ms, one short of the minute. The next advance completes it,
    // and the burst after that brings the line although the level has not changed again.
    rig.scheduler.advance (19999);
    rig.monitor.burstMeasured (verySlow());
    EXPECT_TRUE (rig.lines.isEmpty());
    rig.scheduler.advance (1);
    rig.monitor.burstMeasured (verySlow());
    ASSERT_EQ (1, rig.lines.size());
    // The line goes from the last level written to the present one, so the caution in between is
    // not named. The ending counts the two changes held back, to caution and to bad.
    EXPECT_TRUE (rig.lines[0].startsWith (utf8 ("연결 상태: 좋음 → 나쁨 · 이유 highRtt · "))) << rig.lines[0];
    EXPECT_TRUE (rig.lines[0].endsWith (utf8 (" (그사이 2번 더 바뀜)"))) << rig.lines[0];
}

TEST (QualityMonitor, LinkLinesOnlyOnChange)
{
    Rig rig;
    for (auto l : { Link::wired, Link::wired, Link::wifi })
        rig.monitor.linkChanged (l);
    // The second wired report changes nothing and adds no line. The first link known carries no
    // mark of a change, unlike the later switch to wifi.
    EXPECT_EQ (juce::StringArray (utf8 ("연결 종류: 유선"), utf8 ("연결 종류: 와이파이 (바뀜)")), rig.lines);
    EXPECT_EQ (Link::wifi, rig.published().link);
}

TEST (QualityMonitor, EmptyRoomAssessmentTouchesNothing)
{
    Rig rig;
    int changes = 0;
    struct Counter : AppStore::Listener
    {
        int& n;
        explicit Counter (int& c) : n (c) {}
        void storeChanged (AppStore::Change) override { ++n; }
    } counter (changes);
    rig.store.addListener (&counter);

    EXPECT_EQ (R"({"link": "unknown", "level": "unknown", "reasons": [], "now": null, )"
               R"("used": {"rttMs": null, "jitterMs": null, "lossPct": null, "onePeer": false}, "peers": []})",
               juce::JSON::toString (rig.monitor.assessInRoom ({}), true));
    EXPECT_EQ (0, changes);
    EXPECT_EQ (R"({"link": "unknown", "level": "unknown", "reasons": [], "lastBurst": null})",
               juce::JSON::toString (rig.monitor.lastBurstJson(), true));
    // The counter is destroyed before the rig, so it has to leave the store's listeners first.
    rig.store.removeListener (&counter);
}

TEST (QualityMonitor, InRoomPausesTheProbeAndStopKeepsThePublishedValue)
{
    Rig rig;
    rig.monitor.setInRoom (true);
    // The room was entered before there was a probe, so the new probe has to begin paused. Port 0
    // cannot be pinged in any case, which leaves the bursts below as the sole input.
    rig.monitor.startProbe ("127.0.0.1", 0);
    EXPECT_TRUE (rig.monitor.hasProbe());
    EXPECT_TRUE (rig.monitor.probePaused());
    // Bursts handed over directly are accepted even while the probe is paused.
    rig.monitor.burstMeasured (clean());
    rig.monitor.burstMeasured (clean());
    rig.monitor.stopProbe();
    EXPECT_FALSE (rig.monitor.hasProbe());
    EXPECT_EQ (Level::good, rig.published().level);
    EXPECT_TRUE (rig.monitor.lastBurstJson()["lastBurst"].isObject());
}
