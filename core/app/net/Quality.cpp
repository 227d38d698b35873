/*
 * Turns one network measurement into a level with reasons, and both into names and JSON. classify
 * takes the figures through the threshold table and then goes over the peers, and from good
 * onwards the level can only get worse on the way. Nothing is kept between calls, so steadying the
 * level over time is up to the caller.
 */
#include "core/app/net/Quality.h"

#include <cmath>

namespace ravu::core::net
{

namespace
{

/** The figures of a snapshot that are graded against two thresholds, in judgement order. */
struct Threshold
{
    std::optional<float> Snapshot::*figure;
    float low;
    float high;
    const char* reason;
};

// The jitter and loss limits are the same numbers that jitterGrade and lossGrade use; change both
// places together, or the two ways of grading will disagree.
constexpr Threshold thresholds[] = {
    { &Snapshot::jitterMs, 5.0f, 15.0f, "jitter" },
    { &Snapshot::lossPct, 0.5f, 2.0f, "loss" },
    { &Snapshot::rttMs, 40.0f, 80.0f, "highRtt" },
};

} // namespace

const char* linkName (Link link)
{
    switch (link)
    {
        case Link::wired: return "wired";
        case Link::wifi:  return "wifi";
        case Link::unknown: break;
    }
    return "unknown";
}

const char* levelName (Level level)
{
    switch (level)
    {
        case Level::good:    return "good";
        case Level::caution: return "caution";
        case Level::bad:     return "bad";
        case Level::unknown: break;
    }
    return "unknown";
}

Level worse (Level a, Level b)
{
    // Relies on the enum numbers rising from unknown to bad.
    return static_cast<int> (a) >= static_cast<int> (b) ? a : b;
}

Level grade (float value, float low, float high)
{
    if (value < low)
        return Level::good;
    if (value <= high) // NaN fails both tests
        return Level::caution;
    return Level::bad;
}

Level lossGrade (float lossPct) { return grade (lossPct, 0.5f, 2.0f); }
Level jitterGrade (float jitterMs) { return grade (jitterMs, 5.0f, 15.0f); }

QualityVerdict classify (const Snapshot& snapshot)
{
    QualityVerdict verdict;
    if (snapshot.source == Source::none)
        return verdict;

    verdict.level = Level::good;

    // Wi-Fi is a reason only: a good level stays good with it.
    if (snapshot.link == Link::wifi)
        verdict.reasons.add ("wifi");

    if (snapshot.unreachable)
    {
        verdict.level = Level::bad;
        verdict.reasons.add ("unreachable");
    }

    for (const auto& t : thresholds)
    {
        const auto& value = snapshot.*(t.figure);
        // The negated test lets NaN in, to be graded bad; an absent figure is skipped.
        if (value.has_value() && ! (*value < t.low))
        {
            verdict.level = worse (verdict.level, grade (*value, t.low, t.high));
            verdict.reasons.add (t.reason);
        }
    }

    for (const auto& peer : snapshot.peers)
        if (peer.level == Level::caution || peer.level == Level::bad)
        {
            verdict.level = worse (verdict.level, peer.level);
            verdict.reasons.add ("peer:" + peer.user);
        }

    if (snapshot.onePeer)
        verdict.reasons.add ("onePeer");

    return verdict;
}

juce::var verdictJson (const QualityVerdict& verdict)
{
    juce::Array<juce::var> reasons;
    for (const auto& r : verdict.reasons)
        reasons.add (r);

    auto* object = new juce::DynamicObject();
    object->setProperty ("level", levelName (verdict.level));
    object->setProperty ("reasons", reasons);
    return juce::var (object);
}

double roundTo (double value, int decimals)
{
    const double scale = std::pow (10.0, decimals);
    // 2.375 with two decimals becomes 237.5, then 238, then 2.38.
    return std::round (value * scale) / scale; // std::round rounds half away from zero
}

} // namespace ravu::core::net
