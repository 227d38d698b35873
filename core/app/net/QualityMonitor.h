#pragma once

#include "core/app/AppStore.h"
#include "core/app/net/NetProbe.h"
#include "core/app/net/PeerHistory.h"
#include "core/app/net/StableVerdict.h"
#include "core/service/Scheduler.h"

#include <memory>

namespace ravu::core::net
{

/** Decides how good the user's network is for jamming and publishes it as the store's
    netQuality. Outside rooms its probe measures bursts towards the jam server; inside a room
    the jam session hands it per-peer windows every few seconds. A level change is published
    only after two measurements agree; level changes go to the run log ("net") at most once a
    minute, with a count of the changes left unwritten.

    Message thread only; the probe's thread reaches it only through posted calls, which do
    nothing once the probe is gone. */
class QualityMonitor
{
public:
    /** post: how the probe's reports reach the message thread (empty: the framework's queue). */
    QualityMonitor (AppStore& store, Scheduler& scheduler, PostFunction post = {});
    ~QualityMonitor();

    /** Creates the probe on the first call; every call sets its pause from inRoom and its target. */
    void startProbe (const juce::String& host, int port);
    /** Deletes the probe (joining its thread); the published value stays. */
    void stopProbe();
    void setInRoom (bool);

    /** One in-room measurement; returns what the statistics sample keeps under "net". */
    juce::var assessInRoom (const std::vector<PeerWindow>& windows);
    /** Link, level, reasons and the last burst (null before any) for the session report. */
    juce::var lastBurstJson() const;

    /** The probe's reports. */
    void linkChanged (Link);
    void burstMeasured (const Burst&);

    bool hasProbe() const { return probe != nullptr; }
    bool probePaused() const { return inRoom; }

    /** Where the lines go; the run log under "net" unless a test replaces it. */
    std::function<void (const juce::String&)> log;

private:
    QualityVerdict applySnapshot (const Snapshot&);
    void publish();
    void logChange (Level from, int count);
    juce::var headJson() const;

    AppStore& store;
    Scheduler& scheduler;
    PostFunction post;
    std::unique_ptr<NetProbe> probe;
    bool inRoom = false;
    Link link = Link::unknown;
    bool linkKnown = false;
    BurstHistory history;
    std::optional<Burst> lastBurst;
    std::optional<BurstSummary> lastBurstSummary;
    StableVerdict published;
    Snapshot lastSnapshot;
    int64_t lastLogMs = -1;
    Level lastLoggedLevel = Level::unknown;
    int suppressedChanges = 0;

    JUCE_DECLARE_NON_COPYABLE (QualityMonitor)
};

/** The run-log text of a measurement: its figures, then its source in parentheses. */
juce::String describe (const Snapshot&);

} // namespace ravu::core::net
