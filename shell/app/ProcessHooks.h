#pragma once

#include <functional>

#include <juce_audio_devices/juce_audio_devices.h>

namespace ravu::shell
{

/** Process-wide hooks that the desktop program fills during its start-up and empties during
    its shutdown; they stay empty in the plug-in. Message thread. Readers go through the
    accessors below, which treat an empty hook as absent. */
std::function<juce::AudioDeviceManager*()>& deviceManagerHook();
std::function<juce::var()>& bridgeStatusHook();
std::function<void()>& micSettingsHook();

/** The program's device manager, or null when no shell set one. */
juce::AudioDeviceManager* deviceManager();

/** The DAW bridge's status, or a void value when no shell set one. */
juce::var bridgeStatus();

} // namespace ravu::shell
