/*
 * Gives the shell's two hooks their storage, empty at first.
 */
#include "engine/app/ShellHooks.h"

namespace ravu::engine
{

std::function<juce::AudioDeviceManager*()> ShellHooks::deviceManager;
std::function<juce::var()> ShellHooks::bridgeStatus;

} // namespace ravu::engine
