/*
 * Builds the label from local calendar fields, with now supplying only the year to compare.
 */
#include "ui/toolkit/KoreanDate.h"

#include "core/base/Text.h"

namespace ravu::ui
{

juce::String koreanDate (juce::Time t, juce::Time now)
{
    using core::text::utf8;
    juce::String text;
    if (t.getYear() != now.getYear())
        text << t.getYear() << utf8 ("년 ");
    // getMonth() counts from 0, so May is 4 and prints as 5.
    return text + juce::String (t.getMonth() + 1) + utf8 ("월 ") + juce::String (t.getDayOfMonth()) + utf8 ("일");
}

} // namespace ravu::ui
