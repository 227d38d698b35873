#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace ravu::engine
{

/** What the desktop program lends the audio processor and the settings dialog: a field of the
    core's configuration, filled by the program when it creates the processor and empty in the
    plug-in and in tests that lend none. Each call may be made for as long as the core lives.
    Message thread. */
struct ProgramServices
{
    /** The program's device manager. */
    std::function<juce::AudioDeviceManager*()> deviceManager;
    /** The DAW bridge host's status object. */
    std::function<juce::var()> bridgeStatus;
    /** Opens the system's microphone settings. */
    std::function<void()> openMicSettings;

    /** The lent device manager, or null when none is lent. */
    juce::AudioDeviceManager* audioDeviceManager() const { return deviceManager ? deviceManager() : nullptr; }
};

} // namespace ravu::engine
