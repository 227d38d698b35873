#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace ravu::engine
{

/** What the desktop shell lends the audio processor, set once when the shell starts; empty
    while no shell has set them (tests). Message thread. Not ravu::ShellHooks
    (shell/app/ShellHooks.h), which the editor implements for the shell. */
struct ShellHooks
{
    /** The shell's device manager. */
    static std::function<juce::AudioDeviceManager*()> deviceManager;
    /** The DAW bridge host's status object. */
    static std::function<juce::var()> bridgeStatus;
};

} // namespace ravu::engine
