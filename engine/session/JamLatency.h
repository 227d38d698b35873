#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** How long a peer's sound takes to reach the user, in whole milliseconds: the ping alone, or
    with detailed set also the network, buffering and both ends' parts. Plain value. */
struct LatencySplit
{
    int pingMs = 0;
    int netMs = 0;
    int bufferMs = 0;
    int endsMs = 0;
    bool detailed = false;

    bool operator== (const LatencySplit&) const = default;
};

/** The split of a total around a ping: the network takes half the ping, the rest is shared by
    the ends and the buffer. Nothing when the total cannot hold the network part; a negative
    total stands for "no total" and gives the ping alone. */
std::optional<LatencySplit> splitLatency (int pingMs, int totalMs);

/** The developer delay simulation's split for a member row ("good", "caution", "bad", "mix",
    a ping "30" or "ping:total"); nothing for any other text. */
std::optional<LatencySplit> parseDelaySimulation (const juce::String& text, int rowIndex);

/** The median of the last five samples, taking at most one sample a second; a missing sample
    forgets everything. Sample is a float or a triple ordered by its sum. Message thread. */
template <typename Sample>
class MedianSmoother
{
public:
    void feed (int64_t nowMs, const std::optional<Sample>& sample)
    {
        if (! sample)
        {
            *this = {};
            return;
        }
        if (count > 0 && nowMs < nextSampleAtMs)
            return;

        nextSampleAtMs = (count > 0 && nextSampleAtMs + 1000 > nowMs) ? nextSampleAtMs + 1000 : nowMs + 1000;
        ring[(size_t) next] = *sample;
        next = (next + 1) % 5;
        count = std::min (count + 1, 5);

        // Insertion sort of the filled entries: at most five.
        std::array<Sample, 5> sorted {};
        for (size_t i = 0; i < (size_t) count && i < ring.size(); ++i)
        {
            size_t j = i;
            for (; j > 0 && weight (sorted[j - 1]) > weight (ring[i]); --j)
                sorted[j] = sorted[j - 1];
            sorted[j] = ring[i];
        }
        value = sorted[(size_t) (count / 2)];
    }

    std::optional<Sample> value;

private:
    static float weight (float s) { return s; }
    static float weight (const std::array<float, 3>& s) { return s[0] + s[1] + s[2]; }

    std::array<Sample, 5> ring {};
    int count = 0;
    int next = 0;
    int64_t nextSampleAtMs = 0;
};

} // namespace ravu::core
