#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace ravu::bridge
{

/** What the bridge host needs of the program's audio device setup: switching the device
    manager to the bridge device and back, and the one-line descriptions of its log lines.
    The shell hands the host an implementation over its audio setup helpers. Message thread. */
class BridgeDeviceSwitch
{
public:
    using Setup = juce::AudioDeviceManager::AudioDeviceSetup;

    virtual ~BridgeDeviceSwitch() = default;

    /** Makes the type current, opens device with channels 0..channels-1 each way; returns the
        manager's error text (empty on success) and, in applied, the setup it applied. */
    virtual juce::String enterBridgeDevice (juce::AudioDeviceManager& manager, const juce::String& typeName,
                                            const juce::String& deviceName, int channels, Setup& applied) = 0;

    /** Returns to the remembered type and setup, adding what it did to lines; the error text. */
    virtual juce::String leaveBridgeDevice (juce::AudioDeviceManager& manager, const juce::String& typeName,
                                            const Setup& setup, juce::StringArray& lines) = 0;

    virtual juce::String describeSetup (const Setup& setup) = 0;

    /** Logs a device change under "audio": what, the setup before, the error and the result. */
    virtual void logChange (juce::AudioDeviceManager& manager, const juce::String& what,
                            const juce::String& before, const juce::String& error) = 0;
};

} // namespace ravu::bridge
