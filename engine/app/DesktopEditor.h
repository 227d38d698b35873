#pragma once

#include <functional>

#include <juce_audio_devices/juce_audio_devices.h>

namespace ravu::engine
{

/** The editor as the desktop program sees it: what the program hands its editor, and the
    questions it asks it. The editor implements it; the program fills the members during
    start-up and finds it on the processor's editor. Message thread. */
class DesktopEditor
{
public:
    virtual ~DesktopEditor() = default;

    std::function<juce::AudioDeviceManager*()> deviceManager;
    std::function<void()> saveDeviceSettings;
    std::function<bool()> isBridgeConnected;

    /** Asked before the program quits; false keeps it running. */
    virtual bool quitRequested() = 0;

    /** Development builds: shows the screen the options name ("screen"), for previews and
        pictures; unknown names are logged and ignored. */
    virtual void showScreenByName (const juce::StringPairArray& options) = 0;
};

} // namespace ravu::engine
