/*
 * Keeps the mix settings in the units of the interface and converts them to engine factors when
 * they are sent. Most setters store the value first and then pass it to the running session, so a
 * change made without one is not lost; applySettingsTo sends the whole set. Peer settings are kept
 * by name and reach the engine through the slot the transport reports for that name. A buffer mode
 * can also find the engine's queue full, in which case it is marked pending and the timer is asked
 * to retry.
 */
#include "engine/host/CorvelEngineParts.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"

#include <cmath>

namespace ravu::engine
{
namespace
{
    // The interface's buffer modes are the sound engine's: 0 its default, 1 the alternative,
    // 2 a fixed depth for a host that wants the least delay and takes concealment instead.
    static_assert (CORVEL_BUFFER_ADAPTIVE == 0u && CORVEL_BUFFER_GROW_ONLY == 1u && CORVEL_BUFFER_FIXED == 2u);

    /** A level in dB as the engine's linear factor: 0 at or below the floor, at most the ceiling. */
    struct GainRange
    {
        float floorDb, ceiling;

        float linear (float dB) const noexcept
        {
            // Written as a negated comparison so that NaN gives 0 as well. For sendRange, -60 dB
            // is exactly 0, 0 dB is 1.0, and +20 dB would be 10 but is held at 4.
            if (! (dB > floorDb))
                return 0.0f;

            return juce::jlimit (0.0f, ceiling, std::pow (10.0f, dB / 20.0f));
        }
    };

    constexpr GainRange sendRange { -60.0f, 4.0f }, selfMonitorRange { -60.0f, 4.0f }, masterRange { -100.0f, 2.0f },
                        fileRange { -60.0f, 4.0f }, peerRange { -60.0f, 4.0f };

    float panFactor (int pan) noexcept
    {
        // -100..100 becomes -1..1: 50 gives 0.5, and a value outside the range, such as 150, gives
        // 1.
        return juce::jlimit (-1.0f, 1.0f, float (pan) / 100.0f);
    }

    uint32_t bufferModeOf (int mode) noexcept
    {
        // Any mode other than 0 and 2, negative ones included, becomes grow-only, so a strange
        // stored value still yields a mode the engine has.
        return mode == 2 ? CORVEL_BUFFER_FIXED : mode != 0 ? CORVEL_BUFFER_GROW_ONLY : CORVEL_BUFFER_ADAPTIVE;
    }

    using core::text::utf8;
}
using namespace hostparts;

void CorvelEngine::applySettings()
{
    applySettingsTo (control());
}

void CorvelEngine::applySettingsTo (CorvelControl* c)
{
    if (c == nullptr)
        return;

    // The results are ignored: a refused value stays stored and goes to the next session.
    (void) corvel_control_set_send_format (c, CORVEL_FORMAT_PCM16, uint32_t (juce::jlimit (1, 2, inputCount.load())));
    (void) corvel_control_set_send_gain (c, sendRange.linear (sendGainDb));
    (void) corvel_control_set_send_muted (c, sendMuted ? 1 : 0);
    (void) corvel_control_set_self_monitor (c, selfMonitor && ! monitorMuted ? 1 : 0);
    (void) corvel_control_set_self_monitor_gain (c, selfMonitorRange.linear (selfMonitorGainDb));
    (void) corvel_control_set_self_monitor_pan (c, panFactor (selfMonitorPan));
    (void) corvel_control_set_master_gain (c, masterRange.linear (masterVolumeDb));
    (void) corvel_control_set_monitor_muted (c, monitorMuted ? 1 : 0);
    (void) corvel_control_set_file_gain (c, fileRange.linear (fileGain));
    (void) corvel_control_set_device_latency (c, inputLatency.load(), outputLatency.load());
}

void CorvelEngine::setSendMuted (bool muted)
{
    sendMuted = muted;

    if (auto* c = control())
        (void) corvel_control_set_send_muted (c, muted ? 1 : 0);
}

void CorvelEngine::setSendGainDb (float dB)
{
    // The dB value is stored as given; the limits apply only in the conversion. +30 dB stays
    // stored as 30 while the engine gets 4.
    sendGainDb = dB;

    if (auto* c = control())
        (void) corvel_control_set_send_gain (c, sendRange.linear (dB));
}

void CorvelEngine::setSelfMonitor (bool on)
{
    selfMonitor = on;
    // The engine's self-monitor switch is derived from selfMonitor and monitorMuted together, so
    // the whole set is sent rather than this flag alone.
    applySettingsTo (control());
}

void CorvelEngine::setSelfMonitorGainDb (float dB)
{
    selfMonitorGainDb = dB;

    if (auto* c = control())
        (void) corvel_control_set_self_monitor_gain (c, selfMonitorRange.linear (dB));
}

void CorvelEngine::setSelfMonitorPan (int pan)
{
    // Unlike the gains, the pan is limited before it is stored.
    selfMonitorPan = juce::jlimit (-100, 100, pan);

    if (auto* c = control())
        (void) corvel_control_set_self_monitor_pan (c, panFactor (selfMonitorPan));
}

void CorvelEngine::setEarGuardMode (int mode)
{
    // The ear guard belongs to the host, so its mode needs no session and is not part of
    // applySettingsTo.
    earGuard.setMode (mode);
}

void CorvelEngine::setMasterVolumeDb (float dB)
{
    masterVolumeDb = dB;

    // The master has its own range: -60 dB still passes as 0.001, where the send would be silent,
    // and the ceiling of 2 is reached at about +6 dB.
    if (auto* c = control())
        (void) corvel_control_set_master_gain (c, masterRange.linear (dB));
}

void CorvelEngine::setMonitorMuted (bool muted)
{
    monitorMuted = muted;
    // Muting the monitor also switches self-monitoring off in the engine, while selfMonitor keeps
    // the user's choice for the unmute.
    applySettingsTo (control());
}

//==============================================================================
void CorvelEngine::applyPeerMix (const juce::String& name)
{
    const auto slot = transport.slotOf (name);
    auto* c = control();

    // Without a session or a slot the entry simply waits in peerSettings until a later call finds
    // both.
    if (c == nullptr || slot < 0)
        return;

    // A name not seen before gets a default entry here: audible, 0 dB, centred.
    const auto& entry = peerSettings[name];
    (void) corvel_control_set_slot_audible (c, uint32_t (slot), entry.audible ? 1 : 0);
    (void) corvel_control_set_slot_gain (c, uint32_t (slot), peerRange.linear (entry.gainDb));
    (void) corvel_control_set_slot_pan (c, uint32_t (slot), panFactor (entry.pan));
}

void CorvelEngine::setPeerAudible (const juce::String& name, bool audible)
{
    peerSettings[name].audible = audible;
    applyPeerMix (name);
}

void CorvelEngine::setPeerGainDb (const juce::String& name, float dB)
{
    peerSettings[name].gainDb = dB;
    applyPeerMix (name);
}

void CorvelEngine::setPeerPan (const juce::String& name, int pan)
{
    peerSettings[name].pan = juce::jlimit (-100, 100, pan);
    applyPeerMix (name);
}

void CorvelEngine::setPeerBufferMode (const juce::String& name, int mode)
{
    auto& entry = peerSettings[name];
    // From now on openParamsFor uses this peer's own mode instead of the default, even when the
    // mode chosen is 0.
    entry.hasBufferMode = true;
    entry.bufferMode = mode;
    applyBufferMode (name, entry);
    applyPeerMix (name);
}

// Sends the mode only when it differs from the last one the engine accepted. appliedBufferMode
// changes on success alone, so after a busy answer the two still differ and a repeated call sends
// again.
void CorvelEngine::applyBufferMode (const juce::String& name, PeerSettings& entry)
{
    const auto slot = transport.slotOf (name);
    auto* c = control();

    // Choosing the applied mode again also cancels a waiting change: with 0 applied and 2 pending,
    // going back to 0 sends nothing and clears the flag.
    if (c == nullptr || slot < 0 || entry.bufferMode == entry.appliedBufferMode)
    {
        entry.bufferModePending = false;
        return;
    }

    const auto result = corvel_control_set_slot_buffer_mode (c, uint32_t (slot), bufferModeOf (entry.bufferMode));

    if (result == CORVEL_OK)
    {
        entry.appliedBufferMode = entry.bufferMode;
        entry.bufferModePending = false;
    }
    else if (result == CORVEL_EBUSY)
    {
        // The flag is still false at the first busy answer only, so a series of retries writes one
        // log line.
        if (! entry.bufferModePending)
            core::AppLog::write ("engine", utf8 ("버퍼 모드를 미룸 (엔진 대기열이 참, ") + name + utf8 (", 칸 ")
                                               + juce::String (slot) + utf8 ("): 다시 보낸다"));

        entry.bufferModePending = true;
        pollWhileNeeded();   // retried soon, whoever asked
    }
    else
    {
        // Other errors are not retried by the timer; the chosen mode stays stored, and a later
        // call may send it.
        entry.bufferModePending = false;
    }
}

Transport::OpenParams CorvelEngine::openParamsFor (const juce::String& name) const
{
    Transport::OpenParams params;
    // Looked up with find, since operator[] would add an entry and is not available in a const
    // method.
    const auto found = peerSettings.find (name);
    params.latencyFrames = found != peerSettings.end() ? juce::jlimit (2, 64, found->second.latencyFrames) : int (sessionLatencyFrames);
    // An entry made by a gain or pan change does not count as a choice of mode; such a peer still
    // follows defaultBufferMode.
    const auto mode = found != peerSettings.end() && found->second.hasBufferMode ? found->second.bufferMode : defaultBufferMode;
    params.bufferMode = int (bufferModeOf (mode));
    return params;
}

float CorvelEngine::peerLevel (const juce::String& name, int channel)
{
    const auto slot = transport.slotOf (name);
    CorvelMeters meters {};

    // The slot indexes the meter array below, so both ends are checked before the meters are read.
    if (slot < 0 || slot >= CORVEL_SLOTS || ! readMeters (meters))
        return 0.0f;

    return pick (meters.slot[slot][0], meters.slot[slot][1], channel);
}

} // namespace ravu::engine
