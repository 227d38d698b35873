#pragma once

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** The jam audio preferences that survive a restart, kept in the user preferences file. Values
    are written as given and clamped when read. Plain value; loadJamPrefs and saveJamPrefs run
    on the message thread and open the file for their own duration. */
struct JamPrefs
{
    bool sendMuted = false;
    float sendGainDb = 0.0f;      // -30..10
    int bufferMode = 0;           // always 0 ("latency") when loaded
    bool selfMonitor = false;     // "selfMonitorApp", or "selfMonitorPlugin" inside a plug-in host
    float selfMonitorDb = 0.0f;
    int selfMonitorPan = 0;       // -100..100
    bool keepMasterVolume = true;
    float masterVolumeDb = 0.0f;  // -30..6
    int inputChannelStart = 0;
    int inputChannelCount = 1;    // 1..2
    int earGuard = 1;             // 0 off, 1 normal, 2 strong
    int pluginSendChannels = 2;   // 1..2
    bool selfMonitorPlugin = false; // the desktop program's self-monitor switch for VST mode
    bool filePlayerShown = true;

    bool operator== (const JamPrefs&) const = default;
};

/** Reads the record with defaults and clamps. The first load ever turns both self-monitor
    switches off once and logs it. */
JamPrefs loadJamPrefs (bool isPlugin);

/** Writes the record; inside a plug-in host the desktop program's own keys (send mute, its
    self-monitor switch, input channels) are left alone. Drops retired keys. Returns whether the
    file took it. */
bool saveJamPrefs (const JamPrefs& prefs, bool isPlugin);

} // namespace ravu::core
