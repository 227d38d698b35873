/*
 * Definitions of three std::function callbacks, each empty until something is assigned to it.
 */
#include "engine/app/ProgramServices.h"

namespace ravu::engine
{

std::function<juce::AudioDeviceManager*()> ProgramServices::deviceManager;
std::function<juce::var()> ProgramServices::bridgeStatus;
std::function<void()> ProgramServices::openMicSettings;

} // namespace ravu::engine
