#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace ravu::core::net
{

/** The values and the judgement of the network quality: one measurement (Snapshot) becomes a
    level with reasons (classify). Pure; any thread. */

enum class Link : int { unknown = 0, wired = 1, wifi = 2 };

/** Higher is worse. */
enum class Level : int { unknown = 0, good = 1, caution = 2, bad = 3 };

/** Where a snapshot's figures came from. */
enum class Source : int { none = 0, burst = 1, engine = 2, simulated = 3 };

/** A peer whose own link looks worse than the user's. */
struct PeerProblem
{
    juce::String user;
    Level level = Level::caution;
    float lossPct = 0.0f;
    float jitterMs = 0.0f;

    bool operator== (const PeerProblem&) const = default;
};

/** One measurement; source none carries nothing and is ignored. */
struct Snapshot
{
    Source source = Source::none;
    Link link = Link::unknown;
    std::optional<float> rttMs;
    std::optional<float> jitterMs;
    std::optional<float> lossPct;
    bool unreachable = false;
    std::vector<PeerProblem> peers;
    bool onePeer = false; // exactly one peer to judge, and it looked poor

    bool operator== (const Snapshot&) const = default;
};

/** A level with its reasons in the order they were found: "wifi", "unreachable", "jitter",
    "loss", "highRtt", "peer:" + name, "onePeer". */
struct QualityVerdict
{
    Level level = Level::unknown;
    juce::StringArray reasons;

    bool operator== (const QualityVerdict&) const = default;
};

/** The published quality the application store holds. */
struct Quality
{
    Link link = Link::unknown;
    Level level = Level::unknown;
    juce::StringArray reasons;
    Source source = Source::none;
    std::optional<float> rttMs;
    std::optional<float> jitterMs;
    std::optional<float> lossPct;

    bool operator== (const Quality&) const = default;
};

const char* linkName (Link);   // "unknown", "wired", "wifi"
const char* levelName (Level); // "unknown", "good", "caution", "bad"

Level worse (Level a, Level b);

/** Good below low, caution from low to high, bad above high; NaN is bad. */
Level grade (float value, float low, float high);

Level lossGrade (float lossPct);   // grade (loss, 0.5, 2)
Level jitterGrade (float jitterMs); // grade (jitter, 5, 15)

QualityVerdict classify (const Snapshot& snapshot);

/** {"level": name, "reasons": [...]}. */
juce::var verdictJson (const QualityVerdict& verdict);

/** The value times 10^decimals rounded half away from zero, divided back. */
double roundTo (double value, int decimals);

} // namespace ravu::core::net
