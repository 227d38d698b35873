/*
 * Measures the real ping to the room's host and pairs it with the estimate made on entry. arm
 * stores the estimate, tick collects at most one ping per second once the host is connected, and
 * the tick that finds 10 s elapsed returns the median and deactivates the probe.
 */
#include "engine/session/LatencyProbe.h"

#include "core/model/RoomFilter.h"

#include <algorithm>
#include <cmath>

namespace ravu::core
{

void LatencyProbe::arm (const juce::String& roomId, const juce::String& host, bool hostPresent,
                        const juce::String& ownPeerName, std::optional<int> myRttMs,
                        std::optional<int> hostRttMs, double coefficient)
{
    reset();
    const auto estimate = estimatedLatencyMs (hostRttMs, myRttMs, coefficient);
    // The early return leaves the probe reset. The dereferences below rely on an estimate existing
    // only when both RTTs do.
    if (host.isEmpty() || host == ownPeerName || ! hostPresent || ! estimate)
        return;

    active = true;
    hostId = host;
    report.roomId = roomId;
    report.estimatedMs = *estimate;
    report.myRttMs = *myRttMs;
    report.hostRttMs = *hostRttMs;
}

std::optional<LatencyProbe::Report> LatencyProbe::tick (int64_t nowMs, const std::vector<Engine::PeerStatus>& peers)
{
    if (! active)
        return std::nullopt;

    const auto host = std::find_if (peers.begin(), peers.end(), [this] (const auto& p) { return p.name == hostId; });
    const bool connected = host != peers.end() && host->connected;
    const float sample = host != peers.end() ? host->pingMs : 0.0f;

    // A host that has not connected yet keeps the probe armed, without a time limit.
    if (! connected)
    {
        // The host went away during the measurement: no telemetry for this room.
        if (started)
            reset();
        return std::nullopt;
    }

    if (! started)
    {
        started = true;
        startAtMs = nowMs;
        // Backdated by one second so that this first tick can already take a sample.
        lastSampleAtMs = nowMs - 1000;
    }

    if (nowMs - lastSampleAtMs >= 1000 && sample > 0.0f)
    {
        samples.push_back (sample);
        lastSampleAtMs = nowMs;
    }

    if (nowMs - startAtMs < 10000)
        return std::nullopt;

    active = false;
    if (samples.empty())
        return std::nullopt;

    auto sorted = samples;
    std::sort (sorted.begin(), sorted.end());
    const auto n = sorted.size();
    // An even count averages the middle two: 20, 22, 30 and 90 give 26, so one spike hardly
    // matters.
    const double median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + (double) sorted[n / 2]) / 2.0;
    auto done = report;
    done.actualMs = (int) std::lround (median);
    return done;
}

} // namespace ravu::core
