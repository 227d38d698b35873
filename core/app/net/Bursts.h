#pragma once

#include "core/app/net/Quality.h"

#include <deque>

namespace ravu::core::net
{

/** One probe round of pings to the jam server and the statistics over the last rounds.
    Pure; any thread. */
struct Burst
{
    int sent = 0;
    std::vector<float> rttMs; // answered pings' round trips, in sending order

    bool operator== (const Burst&) const = default;
};

/** What the last burst showed about the user's own connection. */
struct BurstSummary
{
    std::optional<float> jitterMs;
    std::optional<float> lossPct;
    bool unreachable = false;
};

/** The last bursts that got at least one reply, oldest first. */
using BurstHistory = std::deque<Burst>;

/** The middle value (mean of the two middle ones for an even count); 0 for no samples. */
float median (std::vector<float> samples);

/** Mean absolute difference of consecutive samples; 0 for fewer than 2. */
float meanAbsDiff (const std::vector<float>& samples);
float meanAbsDiff (const std::deque<float>& samples);

int pooledSent (const BurstHistory& history);
int pooledLost (const BurstHistory& history);
float pooledLossPct (const BurstHistory& history);
/** pooledLossPct once at least 2 pings were lost in the history, else 0. */
float usedLossPct (const BurstHistory& history);

/** Source burst: unreachable when pings went out and none came back, else median round trip,
    jitter and the history's used loss. */
Snapshot makeBurstSnapshot (const Burst& burst, const BurstHistory& history, Link link);

/** {"sent", "received", "medianMs", "jitterMs", "lossPct", "pooledSent", "pooledLost",
    "pooledLossPct", "lossPctUsed"}. */
juce::var burstJson (const Burst& burst, const BurstHistory& history);

} // namespace ravu::core::net
