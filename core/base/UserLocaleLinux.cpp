#include "core/base/UserLocale.h"

#include <langinfo.h>
#include <locale.h>

namespace ravu::core
{

juce::String userLanguageAndRegion()
{
    juce::String language, region;

    // A locale object of its own: setlocale would switch the whole process, its printf decimal
    // mark and so every time stamp it formats, to the user's.
    if (const auto user = newlocale (LC_ALL_MASK, "", locale_t {}); user != locale_t {})
    {
        language = juce::String (nl_langinfo_l (_NL_ADDRESS_LANG_AB, user));
        region = juce::String (nl_langinfo_l (_NL_ADDRESS_COUNTRY_AB2, user));
        freelocale (user);
    }

    return (language.isNotEmpty() ? language : "en") + "-" + (region.isNotEmpty() ? region : "US");
}

} // namespace ravu::core
