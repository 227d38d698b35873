#include "core/base/UserLocale.h"

#include <cstdlib>

namespace ravu::core
{

juce::String userLanguageAndRegion()
{
    // The locale's name as the environment gives it, "ko_KR.UTF-8", read as text: asking the C
    // library would load it (setlocale switches the whole process, its printf decimal mark and so
    // every time stamp it formats, to the user's).
    juce::String name;
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (const char* value = std::getenv (variable); value != nullptr && *value != 0)
        {
            name = juce::String::fromUTF8 (value);
            break;
        }

    const auto base = name.upToFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("@", false, false);
    const auto language = base.upToFirstOccurrenceOf ("_", false, false);
    const auto region = base.fromFirstOccurrenceOf ("_", false, false);
    const bool languageOk = language.length() >= 2 && language.length() <= 3 && language.containsOnly ("abcdefghijklmnopqrstuvwxyz");
    const bool regionOk = region.length() == 2 && region.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

    return (languageOk ? language : "en") + "-" + (regionOk ? region : "US");
}

} // namespace ravu::core
