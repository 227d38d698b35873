#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace ravu::engine
{

/** What the desktop shell lends the audio processor, set once when the shell starts; empty
    while no shell has set them (the plug-in, tests). Message thread. */
struct ShellHooks
{
    /** The shell's device manager. */
    static std::function<juce::AudioDeviceManager*()> deviceManager;
    /** The DAW bridge host's status object. */
    static std::function<juce::var()> bridgeStatus;
};

} // namespace ravu::engine
