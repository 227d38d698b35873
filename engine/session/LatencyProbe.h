#pragma once

#include "core/model/Engine.h"

#include <optional>
#include <vector>

namespace ravu::core
{

/** Once per room entry, for a user who is not the host: the service's latency estimate for the
    host against the round trip measured to the host over the first 10 s it is connected. The
    jam session arms it on entering a room and ticks it with its monitor. Message thread. */
class LatencyProbe
{
public:
    struct Report
    {
        juce::String roomId;
        int estimatedMs = 0;
        int myRttMs = 0;
        int hostRttMs = 0;
        int actualMs = 0;

        bool operator== (const Report&) const = default;
    };

    /** Back to inactive with nothing measured. */
    void reset() { *this = {}; }

    /** Arms the probe when the room's host is someone else, present, and all three figures are
        known; the estimate is (my RTT + host RTT) x coefficient. */
    void arm (const juce::String& roomId, const juce::String& hostId, bool hostPresent, const juce::String& ownPeerName,
              std::optional<int> myRttMs, std::optional<int> hostRttMs, double coefficient);

    /** One monitor tick; the finished report when the 10 s are over and samples were taken. */
    std::optional<Report> tick (int64_t nowMs, const std::vector<Engine::PeerStatus>& peers);

    bool isActive() const { return active; }

private:
    bool active = false;
    bool started = false;
    int64_t startAtMs = 0;
    int64_t lastSampleAtMs = 0;
    std::vector<float> samples;
    Report report;
    juce::String hostId;
};

} // namespace ravu::core
