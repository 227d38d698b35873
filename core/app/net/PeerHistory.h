#pragma once

#include "core/app/net/Bursts.h"
#include "core/model/Engine.h"

#include <map>

namespace ravu::core::net
{

/** What one peer's link looked like since the previous window. */
struct PeerWindow
{
    juce::String user;
    bool valid = false; // enough connected, active records, frames and ping samples to trust
    int64_t frames = 0;
    int64_t missing = 0;
    int64_t late = 0;
    int pingSamples = 0;
    float jitterMs = 0.0f;
    float pingMs = 0.0f;

    bool operator== (const PeerWindow&) const = default;
};

/** The baselines of the next window per peer, fed by the jam session's monitor ticks.
    Message thread (its jam session's). */
class PeerHistory
{
public:
    struct Entry
    {
        int64_t baselineMs = 0;
        int64_t frames = 0;
        int64_t missing = 0;
        int64_t late = 0;
        bool connected = false; // connected and active at the baseline and every record since
        int records = 0;
        float lastPing = 0.0f;
        std::deque<float> pings; // samples that differed from their predecessor, oldest first
    };

    static constexpr size_t maxPings = 10;

    /** Drops peers no longer listed, makes entries for new ones and takes their ping samples. */
    void record (int64_t nowMs, const std::vector<Engine::PeerStatus>& peers);

    void clear() { entries.clear(); }

    std::map<juce::String, Entry> entries;
};

/** One window per listed peer that has an entry, each starting a new baseline. */
std::vector<PeerWindow> makePeerWindows (PeerHistory& history, int64_t nowMs,
                                         const std::vector<Engine::PeerStatus>& peers);

/** missing × 100 / (frames + missing); 0 when that sum is 0 or less. */
float windowLossPct (const PeerWindow& window);

/** The worse of the jitter grade and the loss grade (good without frames). */
Level windowLevel (const PeerWindow& window);

/** The in-room measurement: what all valid windows share is the user's own link, what one
    peer shows beyond that is the peer's problem. No valid window gives source none. */
Snapshot makeRoomSnapshot (const std::vector<PeerWindow>& windows, Link link,
                           std::optional<int> ownRttMs, const BurstSummary* lastBurst);

/** An array of {"user", "valid", "frames", "missing", "late", "lossPct", "jitterMs",
    "pingSamples", "pingMs"}. */
juce::var windowsJson (const std::vector<PeerWindow>& windows);

} // namespace ravu::core::net
