#pragma once

#include <juce_core/juce_core.h>

namespace ravu::core::fakeseeds
{

/** The two worlds compiled into the program (JSON texts): the default one of every
    development run and the showcase one for captures. Pure; any thread. */
juce::String defaultSeedText();
juce::String showcaseSeedText();

} // namespace ravu::core::fakeseeds
