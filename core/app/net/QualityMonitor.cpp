/*
 * Turns link reports, bursts and in-room windows into one published network quality. Bursts and
 * windows each become a snapshot, and applySnapshot classifies it, feeds the verdict to the
 * confirmed one, publishes to the store and decides whether a log line is due. A link report skips
 * that path and is published at once. The link, the last snapshot and the confirmed verdict are
 * shared by both routes, so they must be stored before publish or logChange reads them.
 */
#include "core/app/net/QualityMonitor.h"

#include "core/app/net/LinkDetector.h"
#include "core/base/AppLog.h"
#include "core/base/Json.h"
#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"

#include <cmath>

namespace ravu::core::net
{

namespace
{

using text::utf8;

constexpr size_t maxHistory = 5;
constexpr int64_t logIntervalMs = 60000;

juce::String linkLabel (Link l)
{
    switch (l)
    {
        case Link::wired: return utf8 ("유선");
        case Link::wifi:  return utf8 ("와이파이");
        default:          return utf8 ("모름");
    }
}

juce::String levelLabel (Level l)
{
    switch (l)
    {
        case Level::good:    return utf8 ("좋음");
        case Level::caution: return utf8 ("주의");
        case Level::bad:     return utf8 ("나쁨");
        default:             return utf8 ("모름");
    }
}

juce::String sourceLabel (Source s)
{
    switch (s)
    {
        case Source::burst:     return utf8 ("방 밖 묶음 측정");
        case Source::engine:    return utf8 ("방 안 엔진 통계");
        case Source::simulated: return utf8 ("개발용 흉내");
        default:                return "-";
    }
}

// An absent figure becomes a void value, which keeps "not measured" apart from a measured 0.
juce::var roundedOrNull (const std::optional<float>& value)
{
    return value ? juce::var (roundTo (*value, 2)) : juce::var();
}

} // namespace

juce::String describe (const Snapshot& s)
{
    juce::StringArray parts;
    if (s.unreachable)
        parts.add (utf8 ("서버 답 없음"));
    if (s.jitterMs)
        parts.add (utf8 ("흔들림 ") + juce::String (*s.jitterMs, 1) + " ms");
    if (s.lossPct)
        parts.add (utf8 ("손실 ") + juce::String (*s.lossPct, 2) + "%");
    if (s.rttMs)
        parts.add (utf8 ("서버 왕복 ") + juce::String (juce::roundToInt (*s.rttMs)) + " ms");
    if (! s.peers.empty())
        parts.add (utf8 ("상대 쪽 문제 ") + juce::String ((int) s.peers.size()) + utf8 ("명"));

    return parts.joinIntoString (", ") + " (" + sourceLabel (s.source)
           + (s.onePeer ? utf8 (", 상대 한 명") : juce::String()) + ")";
}

QualityMonitor::QualityMonitor (AppStore& s, Scheduler& sch, PostFunction postFunction)
    : log ([] (const juce::String& text) { AppLog::write ("net", text); }),
      store (s),
      scheduler (sch),
      post (std::move (postFunction))
{
}

QualityMonitor::~QualityMonitor()
{
    // Members are destroyed in reverse order of declaration, so without this line the history and
    // the verdict would go before the probe, whose callbacks capture this.
    probe.reset();
}

void QualityMonitor::startProbe (const juce::String& host, int port)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (probe == nullptr)
        probe = std::make_unique<NetProbe> ([this] (Link l) { linkChanged (l); },
                                            [this] (const Burst& b) { burstMeasured (b); },
                                            [] { return detectLink(); }, post);
    // Set before start, so that a probe created while the user is in a room already has its pause
    // when it starts.
    probe->setPaused (inRoom);
    probe->start (host, port);
}

void QualityMonitor::stopProbe()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    probe.reset();
}

void QualityMonitor::setInRoom (bool nowInRoom)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    inRoom = nowInRoom;
    if (probe != nullptr)
        probe->setPaused (nowInRoom);
}

void QualityMonitor::linkChanged (Link newLink)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // linkKnown tells the first report from a change: a first report of unknown equals the initial
    // value and is still logged, without the "changed" suffix.
    if (! linkKnown || newLink != link)
        log (utf8 ("연결 종류: ") + linkLabel (newLink) + (linkKnown ? utf8 (" (바뀜)") : juce::String()));
    link = newLink;
    linkKnown = true;
    publish();
}

void QualityMonitor::burstMeasured (const Burst& burst)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    lastBurst = burst;
    // A burst that got no reply stays out of the history, so one outage does not weigh on the loss
    // figures of later bursts.
    if (burst.sent > 0 && ! burst.rttMs.empty())
    {
        history.push_back (burst);
        while (history.size() > maxHistory)
            history.pop_front();
    }

    BurstSummary summary;
    if (burst.sent > 0 && burst.rttMs.empty())
        summary.unreachable = true;
    else
    {
        summary.jitterMs = meanAbsDiff (burst.rttMs);
        // The loss comes from the history, which by now includes this burst if it was answered,
        // while the jitter comes from this burst alone.
        summary.lossPct = usedLossPct (history);
    }
    lastBurstSummary = summary;

    applySnapshot (makeBurstSnapshot (burst, history, link));
}

juce::var QualityMonitor::headJson() const
{
    return jsonObject ({ { "link", linkName (link) },
                         { "level", levelName (published.level) },
                         { "reasons", toJson (published.reasons) } });
}

juce::var QualityMonitor::assessInRoom (const std::vector<PeerWindow>& windows)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto snapshot = makeRoomSnapshot (windows, link, store.state().myRttMs,
                                            lastBurstSummary ? &*lastBurstSummary : nullptr);
    // Must run before headJson, which reads the confirmed level that this call may change.
    const auto verdict = applySnapshot (snapshot);

    auto result = headJson();
    auto* object = result.getDynamicObject();
    // "now" is the verdict of this measurement alone and can differ from the confirmed "level":
    // after one bad measurement on a good link, "level" is still good and "now" says bad.
    object->setProperty ("now", snapshot.source != Source::none ? verdictJson (verdict) : juce::var());
    object->setProperty ("used", jsonObject ({ { "rttMs", roundedOrNull (snapshot.rttMs) },
                                               { "jitterMs", roundedOrNull (snapshot.jitterMs) },
                                               { "lossPct", roundedOrNull (snapshot.lossPct) },
                                               { "onePeer", snapshot.onePeer } }));
    object->setProperty ("peers", windowsJson (windows));
    return result;
}

juce::var QualityMonitor::lastBurstJson() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto result = headJson();
    result.getDynamicObject()->setProperty ("lastBurst", lastBurst ? burstJson (*lastBurst, history) : juce::var());
    return result;
}

QualityVerdict QualityMonitor::applySnapshot (const Snapshot& snapshot)
{
    const auto verdict = classify (snapshot);
    // A snapshot without a source leaves the confirmed verdict, the store and the log as they
    // were.
    if (snapshot.source == Source::none)
        return verdict;

    lastSnapshot = snapshot;
    const auto before = published.level;
    published.update (verdict);
    publish();

    const auto now = scheduler.now();
    // A negative lastLogMs means that no line was written yet, so the first change is logged at
    // once. After a line at 10000 ms, a change at 69999 is only counted and one at 70000 is
    // written.
    const bool withinMinute = lastLogMs >= 0 && now - lastLogMs < logIntervalMs;
    if (published.level != before)
    {
        if (withinMinute)
            ++suppressedChanges;
        else
            logChange (before, 0);
    }
    else if (suppressedChanges > 0 && ! withinMinute)
        logChange (lastLoggedLevel, suppressedChanges);

    return verdict;
}

void QualityMonitor::publish()
{
    Quality q;
    q.link = link;
    q.level = published.level;
    q.reasons = published.reasons;
    // Until a first level is confirmed, the figures stay empty and the source none. Afterwards
    // they are those of the newest snapshot, even while its own verdict still waits for
    // confirmation.
    if (q.level != Level::unknown)
    {
        q.source = lastSnapshot.source;
        q.rttMs = lastSnapshot.rttMs;
        q.jitterMs = lastSnapshot.jitterMs;
        q.lossPct = lastSnapshot.lossPct;
    }
    store.setNetQuality (q);
}

void QualityMonitor::logChange (Level from, int count)
{
    auto line = utf8 ("연결 상태: ") + levelLabel (from) + utf8 (" → ") + levelLabel (published.level);
    if (! published.reasons.isEmpty())
        line << utf8 (" · 이유 ") << published.reasons.joinIntoString (", ");
    line << utf8 (" · ") << describe (lastSnapshot);
    if (count > 0)
        line << utf8 (" (그사이 ") << count << utf8 ("번 더 바뀜)");
    log (line);

    // Starts the next quiet minute, and the level written here is where a later catch-up line
    // begins.
    lastLogMs = scheduler.now();
    lastLoggedLevel = published.level;
    suppressedChanges = 0;
}

} // namespace ravu::core::net
