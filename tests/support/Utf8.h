#pragma once

#include <juce_core/juce_core.h>

namespace ravu::test
{

/** A string of a UTF-8 literal: the tests' Korean texts (a plain narrow literal would be read
    as Latin-1). */
inline juce::String u (const char* text) { return juce::String::fromUTF8 (text); }

} // namespace ravu::test
