#include "shell/app/ProcessHooks.h"

namespace ravu::shell
{

std::function<juce::AudioDeviceManager*()>& deviceManagerHook()
{
    static std::function<juce::AudioDeviceManager*()> hook;
    return hook;
}

std::function<juce::var()>& bridgeStatusHook()
{
    static std::function<juce::var()> hook;
    return hook;
}

std::function<void()>& micSettingsHook()
{
    static std::function<void()> hook;
    return hook;
}

juce::AudioDeviceManager* deviceManager()
{
    const auto& hook = deviceManagerHook();
    return hook ? hook() : nullptr;
}

juce::var bridgeStatus()
{
    const auto& hook = bridgeStatusHook();
    return hook ? hook() : juce::var();
}

} // namespace ravu::shell
