/*
 * Turns the engine's running counters per peer into windows and judges from them whether trouble
 * lies with the user or with single peers. record() is called repeatedly to follow activity and
 * collect ping samples; makePeerWindows() then takes the difference to each entry's baseline and
 * moves the baseline to now. makeRoomSnapshot() uses only the valid windows. The shared state is
 * the history's entries, keyed by peer name.
 */
#include "core/app/net/PeerHistory.h"

#include "core/base/Json.h"

#include <algorithm>

namespace ravu::core::net
{

namespace
{

bool isActive (const Engine::PeerStatus& peer) { return peer.connected && peer.peerSending; }

const Engine::PeerStatus* findPeer (const std::vector<Engine::PeerStatus>& peers, const juce::String& name)
{
    for (const auto& p : peers)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Starts a new window at the present counter values. The collected pings and the last sample are
// left alone, so jitter can draw on samples from before the window.
void setBaseline (PeerHistory::Entry& entry, int64_t nowMs, const Engine::PeerStatus& peer)
{
    entry.baselineMs = nowMs;
    entry.frames = static_cast<int64_t> (peer.frameCount);
    entry.missing = static_cast<int64_t> (peer.packetsDropped);
    entry.late = static_cast<int64_t> (peer.lateCount);
    entry.connected = isActive (peer);
    entry.records = 0;
}

Level windowLossGrade (const PeerWindow& w)
{
    // A window without packets has no loss to grade and counts as good.
    return w.frames + w.missing <= 0 ? Level::good : lossGrade (windowLossPct (w));
}

bool showsOwnProblem (const BurstSummary& s)
{
    // The negated comparisons count exactly 5 ms or 0.5 % as a problem, and a NaN too.
    return s.unreachable || (s.jitterMs.has_value() && ! (*s.jitterMs < 5.0f))
        || (s.lossPct.has_value() && ! (*s.lossPct < 0.5f));
}

PeerProblem problemOf (const PeerWindow& w, Level level)
{
    return { w.user, level, windowLossPct (w), w.jitterMs };
}

} // namespace

void PeerHistory::record (int64_t nowMs, const std::vector<Engine::PeerStatus>& peers)
{
    // Peers no longer listed lose their entry, so one who returns starts with a fresh baseline.
    for (auto it = entries.begin(); it != entries.end();)
        it = findPeer (peers, it->first) == nullptr ? entries.erase (it) : std::next (it);

    for (const auto& peer : peers)
    {
        auto [it, made] = entries.try_emplace (peer.name);
        auto& entry = it->second;
        if (made)
            setBaseline (entry, nowMs, peer);

        // Only ever cleared here, and set again by the next baseline: one inactive moment spoils
        // the whole window, even if the peer is back at its end.
        if (! isActive (peer))
            entry.connected = false;

        ++entry.records;

        // The engine's latest sample can be seen in several calls, so an unchanged value is taken
        // as the same sample. Two successive measurements with equal values therefore count once.
        if (peer.pingSampleMs > 0.0f && peer.pingSampleMs != entry.lastPing)
        {
            entry.lastPing = peer.pingSampleMs;
            entry.pings.push_back (peer.pingSampleMs);
            while (entry.pings.size() > maxPings)
                entry.pings.pop_front();
        }
    }
}

std::vector<PeerWindow> makePeerWindows (PeerHistory& history, int64_t nowMs,
                                         const std::vector<Engine::PeerStatus>& peers)
{
    std::vector<PeerWindow> windows;

    for (const auto& peer : peers)
    {
        const auto found = history.entries.find (peer.name);
        // A peer that record() has not seen yet has no baseline to compare with and gets no
        // window.
        if (found == history.entries.end())
            continue;

        auto& entry = found->second;
        PeerWindow w;
        w.user = peer.name;
        w.frames = static_cast<int64_t> (peer.frameCount) - entry.frames;
        w.missing = static_cast<int64_t> (peer.packetsDropped) - entry.missing;
        w.late = static_cast<int64_t> (peer.lateCount) - entry.late;
        w.pingSamples = static_cast<int> (entry.pings.size());
        w.jitterMs = meanAbsDiff (entry.pings);
        w.pingMs = peer.pingMs;

        // A counter below its baseline has started over, for example 500 after 9000, and the
        // difference means nothing. The window is reported as invalid with zeros, and the new
        // baseline below lets the next one work again.
        if (w.frames < 0 || w.missing < 0 || w.late < 0)
        {
            w.frames = w.missing = w.late = 0;
            w.valid = false;
        }
        else
        {
            // Too few packets for the elapsed time also make a window invalid: after 10 s, frames
            // and missing together must reach 2000. The records and ping minimums keep out windows
            // that were hardly observed or have too few samples for jitter.
            const double elapsedSeconds = static_cast<double> (nowMs - entry.baselineMs) / 1000.0;
            w.valid = entry.connected && isActive (peer) && entry.records >= 2
                   && static_cast<double> (w.frames + w.missing) >= 200.0 * elapsedSeconds
                   && w.pingSamples >= 4;
        }

        windows.push_back (w);
        // Done for invalid windows as well, so every call uses up the window and a second call
        // right after it finds next to nothing.
        setBaseline (entry, nowMs, peer);
    }

    return windows;
}

float windowLossPct (const PeerWindow& w)
{
    const auto total = w.frames + w.missing;
    // With 990 frames received and 10 missing this is 10 * 100 / 1000 = 1 %.
    return total <= 0 ? 0.0f : static_cast<float> (static_cast<double> (w.missing) * 100.0 / static_cast<double> (total));
}

Level windowLevel (const PeerWindow& w)
{
    return worse (jitterGrade (w.jitterMs), windowLossGrade (w));
}

Snapshot makeRoomSnapshot (const std::vector<PeerWindow>& windows, Link link,
                           std::optional<int> ownRttMs, const BurstSummary* lastBurst)
{
    std::vector<const PeerWindow*> valid;
    for (const auto& w : windows)
        if (w.valid)
            valid.push_back (&w);

    // Without a valid window even the link and the own round trip are left out, and the caller
    // gets a default snapshot.
    if (valid.empty())
        return {};

    Snapshot s;
    s.source = Source::engine;
    s.link = link;
    if (ownRttMs.has_value())
        s.rttMs = static_cast<float> (*ownRttMs);

    // With a single peer there is no second path to compare with, so the figures alone cannot show
    // which end is at fault.
    if (valid.size() == 1)
    {
        const auto& w = *valid.front();
        const auto level = windowLevel (w);

        if (level == Level::good)
        {
            s.lossPct = windowLossPct (w);
            s.jitterMs = w.jitterMs;
            return s;
        }

        s.onePeer = true;
        // Wi-Fi or a poor last burst points to the user's own side, so the figures go into the
        // snapshot itself. Otherwise the problem is listed under the peer and the snapshot's loss
        // and jitter stay unset.
        if (link == Link::wifi || (lastBurst != nullptr && showsOwnProblem (*lastBurst)))
        {
            s.lossPct = windowLossPct (w);
            s.jitterMs = w.jitterMs;
        }
        else
        {
            s.peers.push_back (problemOf (w, level));
        }
        return s;
    }

    // The user's own connection is part of every path, so the lowest value is the most that can be
    // put down to it. Losses of 1, 1 and 6 % give the snapshot 1 %. Loss and jitter may come from
    // different peers.
    float lowestLoss = windowLossPct (*valid.front());
    float lowestJitter = valid.front()->jitterMs;
    for (const auto* w : valid)
    {
        lowestLoss = std::min (lowestLoss, windowLossPct (*w));
        lowestJitter = std::min (lowestJitter, w->jitterMs);
    }
    s.lossPct = lowestLoss;
    s.jitterMs = lowestJitter;

    // The comparison is between grades, not raw values, so a peer slightly above the lowest but in
    // the same grade is not listed. The casts rely on Level's values rising with severity.
    const auto baseLoss = static_cast<int> (lossGrade (lowestLoss));
    const auto baseJitter = static_cast<int> (jitterGrade (lowestJitter));

    for (const auto* w : valid)
    {
        // Only a measure whose grade exceeds the shared one counts against the peer; if both do,
        // the worse decides.
        auto level = Level::good;
        const auto loss = windowLossGrade (*w);
        const auto jitter = jitterGrade (w->jitterMs);
        if (static_cast<int> (loss) > baseLoss)
            level = loss;
        if (static_cast<int> (jitter) > baseJitter)
            level = worse (level, jitter);
        if (level == Level::caution || level == Level::bad)
            s.peers.push_back (problemOf (*w, level));
    }

    return s;
}

juce::var windowsJson (const std::vector<PeerWindow>& windows)
{
    // Invalid windows are listed too, marked by their flag. The casts are there because int64_t
    // can be a different type from juce::int64, the one juce::var accepts.
    juce::Array<juce::var> array;
    for (const auto& w : windows)
        array.add (jsonObject ({
            { "user", w.user },
            { "valid", w.valid },
            { "frames", static_cast<juce::int64> (w.frames) },
            { "missing", static_cast<juce::int64> (w.missing) },
            { "late", static_cast<juce::int64> (w.late) },
            { "lossPct", roundTo (windowLossPct (w), 2) },
            { "jitterMs", roundTo (w.jitterMs, 1) },
            { "pingSamples", w.pingSamples },
            { "pingMs", roundTo (w.pingMs, 1) },
        }));
    return array;
}

} // namespace ravu::core::net
