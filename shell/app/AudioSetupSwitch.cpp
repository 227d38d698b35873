/*
 * Forwards the bridge host's device switching, setup descriptions and change logging to the audio
 * setup helpers, keeping no state of its own.
 */
#include "shell/app/AudioSetupSwitch.h"

#include "engine/host/AudioDeviceSetup.h"

namespace ravu::shell
{

namespace audiosetup = core::audiosetup;

juce::String AudioSetupSwitch::enterBridgeDevice (juce::AudioDeviceManager& manager, const juce::String& typeName,
                                                  const juce::String& deviceName, int channels, Setup& applied)
{
    // The namespace qualifier is essential in these methods: the helpers share the members' names,
    // so an unqualified call would find the member itself and recurse without end. The caller's
    // reference arguments go straight through.
    return audiosetup::enterBridgeDevice (manager, typeName, deviceName, channels, applied);
}

juce::String AudioSetupSwitch::leaveBridgeDevice (juce::AudioDeviceManager& manager, const juce::String& typeName,
                                                  const Setup& setup, juce::StringArray& lines)
{
    return audiosetup::leaveBridgeDevice (manager, typeName, setup, lines);
}

juce::String AudioSetupSwitch::describeSetup (const Setup& setup)
{
    return audiosetup::describeSetup (setup);
}

void AudioSetupSwitch::logChange (juce::AudioDeviceManager& manager, const juce::String& what, const juce::String& before,
                                  const juce::String& error)
{
    audiosetup::logChange (manager, what, before, error);
}

} // namespace ravu::shell
