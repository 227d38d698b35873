#pragma once

#include "bridge/host/BridgeDeviceSwitch.h"

namespace ravu::shell
{

/** The bridge host's way into the program's audio device setup: entering and leaving the
    bridge device and the descriptions of its log lines, over the audio setup helpers.
    Message thread. */
class AudioSetupSwitch : public bridge::BridgeDeviceSwitch
{
public:
    juce::String enterBridgeDevice (juce::AudioDeviceManager&, const juce::String& typeName, const juce::String& deviceName,
                                    int channels, Setup& applied) override;
    juce::String leaveBridgeDevice (juce::AudioDeviceManager&, const juce::String& typeName, const Setup& setup,
                                    juce::StringArray& lines) override;
    juce::String describeSetup (const Setup&) override;
    void logChange (juce::AudioDeviceManager&, const juce::String& what, const juce::String& before,
                    const juce::String& error) override;
};

} // namespace ravu::shell
