/*
 * Turns the round trips of one ping burst and a history of earlier bursts into the figures for a
 * quality snapshot and for JSON. Round trip and jitter come from the single burst, while the loss
 * that is used is pooled over the history, where one stray ping weighs less. Both outputs draw on
 * the same small functions, so their figures agree.
 */
#include "core/app/net/Bursts.h"

#include "core/base/Json.h"

#include <algorithm>
#include <cmath>

namespace ravu::core::net
{

namespace
{

template <typename Samples>
float meanAbsDiffOf (const Samples& samples)
{
    if (samples.size() < 2)
        return 0.0f;

    double sum = 0.0;
    // Samples 10, 14, 11 give (4 + 3) / 2 = 3.5. Order matters here, so the samples must not be
    // sorted first.
    for (size_t i = 1; i < samples.size(); ++i)
        sum += std::abs (static_cast<double> (samples[i]) - static_cast<double> (samples[i - 1]));
    return static_cast<float> (sum / static_cast<double> (samples.size() - 1));
}

int lostOf (const Burst& burst)
{
    // The clamp keeps a burst with more replies than sent pings from lowering the pooled loss.
    return std::max (0, burst.sent - static_cast<int> (burst.rttMs.size()));
}

} // namespace

float median (std::vector<float> samples)
{
    if (samples.empty())
        return 0.0f;

    // Sorts the by-value copy, so the caller's samples stay in sending order for meanAbsDiff().
    // For 10, 20, 30, 40 the result is (20 + 30) / 2 = 25.
    std::sort (samples.begin(), samples.end());
    const auto n = samples.size();
    return n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2.0f;
}

float meanAbsDiff (const std::vector<float>& samples) { return meanAbsDiffOf (samples); }
float meanAbsDiff (const std::deque<float>& samples) { return meanAbsDiffOf (samples); }

int pooledSent (const BurstHistory& history)
{
    int sum = 0;
    for (const auto& b : history)
        sum += b.sent;
    return sum;
}

int pooledLost (const BurstHistory& history)
{
    int sum = 0;
    for (const auto& b : history)
        sum += lostOf (b);
    return sum;
}

float pooledLossPct (const BurstHistory& history)
{
    const int sent = pooledSent (history);
    return sent > 0 ? static_cast<float> (pooledLost (history)) * 100.0f / static_cast<float> (sent) : 0.0f;
}

float usedLossPct (const BurstHistory& history)
{
    // One lost ping out of 60 counts as 0 %; two out of 60 count as 3.3 %.
    return pooledLost (history) < 2 ? 0.0f : pooledLossPct (history);
}

Snapshot makeBurstSnapshot (const Burst& burst, const BurstHistory& history, Link link)
{
    Snapshot s;
    s.source = Source::burst;
    s.link = link;

    // Without a reply there is nothing to take a median of, and a round trip of 0 would look like
    // a perfect link, so the figures stay unset.
    if (burst.sent > 0 && burst.rttMs.empty())
    {
        s.unreachable = true;
        return s;
    }

    s.rttMs = median (burst.rttMs);
    s.jitterMs = meanAbsDiff (burst.rttMs);
    // Losses of this burst count only if the caller has already put it into the history.
    s.lossPct = usedLossPct (history);
    return s;
}

juce::var burstJson (const Burst& burst, const BurstHistory& history)
{
    const int received = static_cast<int> (burst.rttMs.size());
    // This burst's own loss, without the two-ping threshold; the pooled and the used figures are
    // listed beside it.
    const double lossPct = burst.sent < 1 ? 0.0 : lostOf (burst) * 100.0 / burst.sent;

    return jsonObject ({
        { "sent", burst.sent },
        { "received", received },
        { "medianMs", roundTo (median (burst.rttMs), 1) },
        { "jitterMs", roundTo (meanAbsDiff (burst.rttMs), 1) },
        { "lossPct", roundTo (lossPct, 1) },
        { "pooledSent", pooledSent (history) },
        { "pooledLost", pooledLost (history) },
        { "pooledLossPct", roundTo (pooledLossPct (history), 1) },
        { "lossPctUsed", roundTo (usedLossPct (history), 1) },
    });
}

} // namespace ravu::core::net
