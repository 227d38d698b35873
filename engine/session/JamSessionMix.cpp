/*
 * Holds the user's mix and audio choices and passes them to the engine. Setters limit the value,
 * keep it in jamPrefs, peerMix or a plain member, then push it to the engine; the ones that change
 * lasting preferences also save. What depends on several choices at once, such as self monitoring,
 * is worked out afresh by applyMix. The level and member readers combine this kept state with the
 * engine's live values.
 */
#include "engine/session/JamSession.h"

#include "core/base/ThreadCheck.h"
#include "core/model/DisplayName.h"

#include <cmath>

namespace ravu::core
{
namespace
{
/** Left and right gains of a pan position; the centre sits 4 dB below the sides. */
std::pair<float, float> panGains (float x)
{
    // A value that is not finite counts as centre, and the limit lets callers pass positions
    // beyond the sides, as inputLevel does.
    x = std::isfinite (x) ? juce::jlimit (-1.0f, 1.0f, x) : 0.0f;
    // The weight runs from 0.596 at the centre to 1 at either side. For x = 0.5 it is 0.798, which
    // gives left 0.399 and right 0.798.
    const float w = std::abs (x) * 0.404f + 0.596f;
    return { (x > 0.0f ? 1.0f - x : 1.0f) * w, (x < 0.0f ? 1.0f + x : 1.0f) * w };
}

juce::String seconds (double s)
{
    return juce::String (s, 1) + " s";
}
} // namespace

JamSession::PeerMix& JamSession::mixFor (const juce::String& peer)
{
    // An unknown peer gets a default entry here, so a mix can be set before that peer is heard of.
    return peerMix[peer];
}

void JamSession::save()
{
    // Without a callback nothing is written and lastSaveWorked keeps its value.
    if (config.savePrefs)
        lastSaveWorked = config.savePrefs (jamPrefs);
}

void JamSession::savePrefs()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    save();
}

void JamSession::applyMix()
{
    engine.setMasterVolumeDb (masterVolume);
    // The state is recomputed on each call since it depends on the room, the device mode and the
    // send mute; code that changes one of these has to run applyMix afterwards.
    engine.setSelfMonitor (selfMonitorState());
    engine.setSelfMonitorGainDb (jamPrefs.selfMonitorDb);
    engine.setSelfMonitorPan (jamPrefs.selfMonitorPan);
    engine.setMonitorMuted (monitorMuted);
}

void JamSession::applyInputChannels()
{
    // Plugin and VST input start at channel 0 with their own count; the chosen device range is
    // used only outside both.
    if (config.plugin || vstMode)
        engine.setInputChannels (0, jamPrefs.pluginSendChannels);
    else
        engine.setInputChannels (jamPrefs.inputChannelStart, jamPrefs.inputChannelCount);
}

void JamSession::setPeerMuted (const juce::String& peer, bool muted)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    mixFor (peer).muted = muted;
    engine.setPeerAudible (peer, ! muted);
    notify ([] (Listener& l) { l.audioStateChanged(); });
}

void JamSession::setPeerGainDb (const juce::String& peer, float dB)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto& mix = mixFor (peer);
    mix.gainDb = juce::jlimit (-60.0f, 6.0f, dB);
    engine.setPeerGainDb (peer, mix.gainDb);
}

void JamSession::setPeerPan (const juce::String& peer, int pan)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto& mix = mixFor (peer);
    mix.pan = juce::jlimit (-100, 100, pan);
    engine.setPeerPan (peer, mix.pan);
}

void JamSession::resetPeerMix (const juce::String& peer)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto& mix = mixFor (peer);
    // Only gain and pan go back to 0; a mute stays as it was.
    mix.gainDb = 0.0f;
    mix.pan = 0;
    engine.setPeerGainDb (peer, 0.0f);
    engine.setPeerPan (peer, 0);
}

float JamSession::peerLevel (const juce::String& peer, int channel)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // A muted peer reads as silent whatever the engine measures. The lookup uses find so that
    // polling a meter adds no entry to peerMix.
    if (const auto it = peerMix.find (peer); it != peerMix.end() && it->second.muted)
        return 0.0f;
    return engine.peerLevel (peer, channel);
}

void JamSession::setSendMuted (bool muted)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    engine.setSendMuted (muted);
    mutedForOtherDevice = false;
    jamPrefs.sendMuted = muted;
    // A plugin does not save at this point; the choice still sits in jamPrefs, which a later save
    // passes on whole.
    if (! config.plugin)
        save();

    if (sessionReport->active)
    {
        // Counted after the engine took the new mute state. With three connected peers of which
        // two are being sent to, the detail reads "sendingTo 2/3".
        int count = 0, sending = 0;
        for (const auto& p : engine.peers())
            if (p.connected)
            {
                ++count;
                sending += p.sendActive ? 1 : 0;
            }
        addReportEvent (muted ? "sendMuted" : "sendUnmuted",
                        "sendingTo " + juce::String (sending) + "/" + juce::String (count));
    }

    // Self monitoring goes off while sending is muted, so the mix has to follow the engine's new
    // mute state.
    applyMix();
    monitorTick();
    notify ([] (Listener& l) { l.audioStateChanged(); });
}

void JamSession::setSendGainDb (float dB)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    jamPrefs.sendGainDb = juce::jlimit (-30.0f, 10.0f, dB);
    engine.setSendGainDb (jamPrefs.sendGainDb);
    save();
}

bool JamSession::selfMonitorState()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const bool on = vstMode ? jamPrefs.selfMonitorPlugin : jamPrefs.selfMonitor;
    // All three must hold: a room, the switch of the current mode, and sending not muted.
    return currentRoomId.isNotEmpty() && on && ! engine.isSendMuted();
}

void JamSession::setSelfMonitor (bool on)
{
    // Only the switch of the current mode changes; the other mode keeps its own choice.
    RAVU_ASSERT_MESSAGE_THREAD;
    (vstMode ? jamPrefs.selfMonitorPlugin : jamPrefs.selfMonitor) = on;
    applyMix();
    save();
}

void JamSession::setSelfMonitorGainDb (float dB)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    jamPrefs.selfMonitorDb = juce::jlimit (-60.0f, 6.0f, dB);
    applyMix();
    save();
}

void JamSession::setSelfMonitorPan (int pan)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    jamPrefs.selfMonitorPan = juce::jlimit (-100, 100, pan);
    applyMix();
    save();
}

void JamSession::setMasterVolumeDb (float dB)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    masterVolume = juce::jlimit (-30.0f, 6.0f, dB);
    applyMix();
    // Unless the volume is to be kept, it lives in masterVolume alone and the stored value stays
    // untouched.
    if (jamPrefs.keepMasterVolume)
    {
        jamPrefs.masterVolumeDb = masterVolume;
        save();
    }
}

void JamSession::setMonitorMuted (bool muted)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    monitorMuted = muted;
    applyMix();
    addReportEvent (muted ? "monitorMuted" : "monitorUnmuted", {});
}

void JamSession::setEarGuardMode (int mode)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    jamPrefs.earGuard = juce::jlimit (0, 2, mode);
    engine.setEarGuardMode (jamPrefs.earGuard);
    save();
    addReportEvent ("earGuard", juce::String (jamPrefs.earGuard));
}

void JamSession::setInputChannels (int first, int count)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    jamPrefs.inputChannelStart = std::max (first, 0);
    jamPrefs.inputChannelCount = juce::jlimit (1, 2, count);
    // In VST mode the range is only remembered; it reaches the engine when setDeviceMode turns
    // that mode off.
    if (! vstMode)
        engine.setInputChannels (jamPrefs.inputChannelStart, jamPrefs.inputChannelCount);
    addReportEvent ("inputChannels", engine.inputChannelsLabel());
    save();
}

void JamSession::setPluginSendChannels (int count)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    jamPrefs.pluginSendChannels = juce::jlimit (1, 2, count);
    // Outside VST mode, a standalone session or an idle plugin only stores the count.
    if (vstMode || (config.plugin && jamState != idle))
        engine.setInputChannels (0, jamPrefs.pluginSendChannels);
    save();
}

void JamSession::setDeviceMode (bool vst)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (vst == vstMode)
        return;
    // The mode must change first, because both calls below read vstMode to pick the channels and
    // the self monitor switch.
    vstMode = vst;
    applyInputChannels();
    applyMix();
    addReportEvent (vst ? "vstMode" : "deviceMode", engine.inputChannelsLabel());
}

bool JamSession::loadFile (const juce::File& file)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Read before loading, so that a failed load can tell a file that was lost from one that was
    // never there.
    const bool hadFile = engine.isFileLoaded();
    if (! engine.loadFile (file))
    {
        // The engine drops the loaded file before it tries the new one.
        if (hadFile && ! engine.isFileLoaded())
        {
            addReportEvent ("fileClosed", {});
            notify ([] (Listener& l) { l.filePlayerChanged(); });
        }
        return false;
    }
    addReportEvent ("fileLoaded", file.getFileName() + " (" + seconds (engine.fileLengthSeconds()) + ")");
    notify ([] (Listener& l) { l.filePlayerChanged(); });
    return true;
}

void JamSession::closeFile()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (! engine.isFileLoaded())
        return;
    engine.closeFile();
    addReportEvent ("fileClosed", {});
    notify ([] (Listener& l) { l.filePlayerChanged(); });
}

void JamSession::setFilePlaying (bool play)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // A repeated request returns early and leaves no second event in the report.
    if (! engine.isFileLoaded() || play == engine.isFilePlaying())
        return;
    engine.setFilePlaying (play);
    addReportEvent (play ? "filePlay" : "fileStop", seconds (engine.filePositionSeconds()));
    notify ([] (Listener& l) { l.filePlayerChanged(); });
}

void JamSession::setKeepMasterVolume (bool keep)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    jamPrefs.keepMasterVolume = keep;
    savePrefs();
}

void JamSession::setFilePlayerShown (bool shown)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (shown == jamPrefs.filePlayerShown)
        return;
    jamPrefs.filePlayerShown = shown;
    save();
    if (! shown)
        closeFile();
    // Needed even after closeFile, which returns without notifying when no file is loaded.
    notify ([] (Listener& l) { l.filePlayerChanged(); });
}

void JamSession::earGuardFired()
{
    engine.poll();
    if (config.sharedEarGuardMode)
    {
        const int shared = config.sharedEarGuardMode();
        // A negative mode means that no other instance changed it. Comparing with the current mode
        // keeps an unchanged one from being applied and logged on each pass.
        if (shared >= 0 && shared != jamPrefs.earGuard)
        {
            // Another instance chose it and saved it already.
            jamPrefs.earGuard = shared;
            engine.setEarGuardMode (shared);
            addReportEvent ("earGuard", juce::String (shared) + " (shared)");
        }
    }
    // The timer fires once, so each pass arms the next one a second later.
    earGuardTimer = after (1000, &JamSession::earGuardFired);
}

float JamSession::inputLevel (int channel)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const int n = engine.inputChannelCount();
    const float a = engine.inputLevel (0);
    const float b = n >= 2 ? engine.inputLevel (1) : a;
    // At -60 dB, the lowest setting, the gain is exactly 0 rather than 0.001; -6 dB gives about
    // 0.5.
    const float gain = jamPrefs.selfMonitorDb <= -60.0f ? 0.0f : std::min (std::pow (10.0f, jamPrefs.selfMonitorDb * 0.05f), 4.0f);
    const float p = juce::jlimit (-1.0f, 1.0f, (float) jamPrefs.selfMonitorPan / 100.0f);

    float left = engine.filePlayerLevel (0), right = engine.filePlayerLevel (1);
    if (n < 2)
    {
        const auto [l, r] = panGains (p);
        left += l * a * gain;
        right += r * a * gain;
    }
    else
    {
        // Two channels are spread around the pan position. At p = 0 they sit at -1 and 1, so the
        // first is heard only left and the second only right; at p = 1 they become 1 and 3,
        // limited to 1, and both go right.
        const auto [l1, r1] = panGains (2.0f * p - 1.0f);
        const auto [l2, r2] = panGains (2.0f * p + 1.0f);
        left += (l1 * a + l2 * b) * gain;
        right += (r1 * a + r2 * b) * gain;
    }

    // A channel other than 0 or 1 asks for the louder side.
    return channel == 0 ? left : channel == 1 ? right : std::max (left, right);
}

std::vector<JamSession::Member> JamSession::members()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    std::vector<Member> rows;
    const auto& room = store.state().currentRoom;
    if (! room)
        return rows;

    const auto statuses = engine.peers();
    int otherIndex = 0;
    for (const auto& m : room->members)
    {
        Member row;
        row.userId = m.user.id;
        row.displayName = displayName (m.user);
        row.part = m.user.part.value_or ("other");
        row.isHost = m.isHost;
        row.isNewcomer = m.newcomer.value_or (false);
        row.isMe = row.userId == ownPeerName;

        if (row.isMe)
        {
            // The user's own row always counts as connected and carries no ping, latency or peer
            // mix.
            row.peerState = 1;
            row.channels = engine.inputChannelCount();
            rows.push_back (row);
            continue;
        }

        if (const auto t = peerTracks.find (row.userId); t != peerTracks.end())
        {
            row.peerState = t->second.state;
            row.dropCount = t->second.dropCount;
        }
        // Ping and channel count come only from a connected peer; otherwise the ping stays empty
        // and the channel count stays 1.
        for (const auto& s : statuses)
            if (s.name == row.userId && s.connected)
            {
                row.pingMs = (int) std::lround (s.pingMs);
                row.channels = std::max ((int) s.channels, 1);
            }
        // The index counts the other members in room order and skips the user's own row.
        row.latency = latencySplit (row.userId, otherIndex++);
        if (const auto mix = peerMix.find (row.userId); mix != peerMix.end())
        {
            row.mutedByMe = mix->second.muted;
            row.gainDb = mix->second.gainDb;
            row.pan = mix->second.pan;
        }
        rows.push_back (row);
    }
    return rows;
}

} // namespace ravu::core
