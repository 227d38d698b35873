#pragma once

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** The user's language and region as codes, "ko-KR": the language's ISO 639 code ("en" when the
    environment names none) and the region's ISO 3166 code ("US" when it names none). Reads the
    locale the environment chooses without making it the process's: the process's number
    formats stay as they are. Any thread. */
juce::String userLanguageAndRegion();

} // namespace ravu::core
