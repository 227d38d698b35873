#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace ravu::engine
{

/** What the desktop program lends the audio processor and the settings dialog, set once when
    the program starts and cleared when it ends; empty in the plug-in and in tests that set
    none. Message thread. */
struct ProgramServices
{
    /** The program's device manager. */
    static std::function<juce::AudioDeviceManager*()> deviceManager;
    /** The DAW bridge host's status object. */
    static std::function<juce::var()> bridgeStatus;
    /** Opens the system's microphone settings. */
    static std::function<void()> openMicSettings;
};

} // namespace ravu::engine
