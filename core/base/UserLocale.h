#pragma once

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** The user's language and region as codes, "ko-KR": the language's ISO 639 code ("en" when the
    environment names none) and the region's ISO 3166 code ("US" when it names none), from the
    name of the locale the environment chooses (LC_ALL, else LC_MESSAGES, else LANG). The
    process's own locale and its number formats stay as they are. Any thread. */
juce::String userLanguageAndRegion();

} // namespace ravu::core
