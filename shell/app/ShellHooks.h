#pragma once

#include <functional>

#include <juce_audio_devices/juce_audio_devices.h>

namespace ravu
{

/** What the desktop program's shell offers its editor, and the one question it asks it. The
    editor implements it; the shell fills the members during start-up. Message thread. Not
    ravu::engine::ShellHooks (engine/app/ShellHooks.h), which the shell lends the processor. */
class ShellHooks
{
public:
    virtual ~ShellHooks() = default;

    std::function<juce::AudioDeviceManager*()> deviceManager;
    std::function<void()> saveDeviceSettings;
    std::function<bool()> isBridgeConnected;

    /** Asked before the program quits; false keeps it running. */
    virtual bool quitRequested() = 0;

    /** Development builds: shows the screen the options name ("screen"), for previews and
        pictures; unknown names are logged and ignored. */
    virtual void showScreenByName (const juce::StringPairArray& options) = 0;
};

} // namespace ravu
