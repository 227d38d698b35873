/*
 * Moves the jam preferences between a JamPrefs value and the user preferences file. Loading first
 * runs the one-time self-monitor reset, then fills each field with a default where the key is
 * missing. Saving writes the fields back, with isPlugin choosing the self-monitor key and holding
 * back the keys that only the desktop program may write.
 */
#include "core/app/JamPrefs.h"

#include "core/base/AppLog.h"
#include "core/model/UserPrefs.h"

namespace ravu::core
{

namespace
{

const char* const resetDoneKey = "selfMonitorResetQ30";
const char* const retiredKeys[] = { "homeMonitor" };

const char* selfMonitorKey (bool isPlugin) { return isPlugin ? "selfMonitorPlugin" : "selfMonitorApp"; }

// A missing key reads as 0 dB; a stored sendGainDb of 25 comes back as 10.
float readDb (const UserPrefs& p, const char* key, float low, float high)
{
    return juce::jlimit (low, high, static_cast<float> (p.getDoubleValue (key, 0.0)));
}

/** Turns both self-monitor switches off once, on the first load ever. */
void resetSelfMonitorOnce (UserPrefs& p)
{
    if (p.getBoolValue (resetDoneKey, false))
        return;

    // Read before the writes below, since the log line must tell the state that was found.
    const bool wasOn = p.getBoolValue ("selfMonitorApp", false) || p.getBoolValue ("selfMonitorPlugin", false);
    p.setValue ("selfMonitorApp", juce::String());
    p.setValue ("selfMonitorPlugin", juce::String());
    p.setValue (resetDoneKey, true);
    p.save();

    AppLog::write ("audio", wasOn ? juce::String::fromUTF8 ("셀프 모니터 설정을 한 번 끔으로 되돌렸습니다 (Q30)")
                                  : juce::String::fromUTF8 ("셀프 모니터 설정 확인: 이미 끔 (Q30)"));
}

} // namespace

JamPrefs loadJamPrefs (bool isPlugin)
{
    UserPrefs p;
    // Must come before the reads, so that the record below holds the switches as the reset left
    // them.
    resetSelfMonitorOnce (p);

    JamPrefs r;
    r.sendMuted = p.getBoolValue ("sendMuted", false);
    r.sendGainDb = readDb (p, "sendGainDb", -30.0f, 10.0f);
    r.bufferMode = 0;
    r.selfMonitor = p.getBoolValue (selfMonitorKey (isPlugin), false);
    r.selfMonitorDb = static_cast<float> (p.getDoubleValue ("selfMonitorDb", 0.0));
    r.selfMonitorPan = juce::jlimit (-100, 100, p.getIntValue ("selfMonitorPan", 0));
    r.keepMasterVolume = p.getBoolValue ("keepMasterVolume", true);
    r.masterVolumeDb = readDb (p, "masterVolumeDb", -30.0f, 6.0f);
    r.inputChannelStart = p.inputChannelStart();
    r.inputChannelCount = p.inputChannelCount();
    r.earGuard = p.earGuardMode();
    r.pluginSendChannels = juce::jlimit (1, 2, p.getIntValue ("pluginSendChannels", 2));
    // In a plug-in host this is the same key that selfMonitor was read from.
    r.selfMonitorPlugin = p.getBoolValue ("selfMonitorPlugin", false);
    r.filePlayerShown = p.getBoolValue ("filePlayerShown", true);
    return r;
}

bool saveJamPrefs (const JamPrefs& r, bool isPlugin)
{
    UserPrefs p;

    if (! isPlugin)
        p.setValue ("sendMuted", r.sendMuted);
    p.setValue ("sendGainDb", r.sendGainDb);
    // The text is fixed and r.bufferMode is not consulted, which matches the constant 0 given on
    // load.
    p.setValue ("bufferMode", "latency");
    p.setValue (selfMonitorKey (isPlugin), r.selfMonitor);
    // In a plug-in host selfMonitor has just been written to this key; without the check
    // selfMonitorPlugin would overwrite it.
    if (! isPlugin)
        p.setValue ("selfMonitorPlugin", r.selfMonitorPlugin);
    p.setValue ("selfMonitorDb", r.selfMonitorDb);
    p.setValue ("selfMonitorPan", r.selfMonitorPan);
    for (const auto* key : retiredKeys)
        p.removeValue (key);
    p.setValue ("keepMasterVolume", r.keepMasterVolume);
    p.setValue ("masterVolumeDb", r.masterVolumeDb);
    if (! isPlugin)
        p.setInputChannels (r.inputChannelStart, r.inputChannelCount);
    p.setEarGuardMode (r.earGuard);
    p.setValue ("pluginSendChannels", r.pluginSendChannels);
    p.setValue ("filePlayerShown", r.filePlayerShown);
    return p.save();
}

} // namespace ravu::core
