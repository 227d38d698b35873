#pragma once

#include <juce_core/juce_core.h>

namespace ravu::test
{

/** A folder name under the system's temporary folder that no other test process picks, even
    one starting in the same instant (test cases run as parallel processes). Not created. */
inline juce::File uniqueTempFolder (const juce::String& prefix)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile (prefix + "-" + juce::Uuid().toString());
}

} // namespace ravu::test
