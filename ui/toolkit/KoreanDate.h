#pragma once

#include <juce_core/juce_core.h>

namespace ravu::ui
{

/** "5월 3일", with "2025년 " in front when the year differs from now's; local time. Any thread. */
juce::String koreanDate (juce::Time t, juce::Time now);

} // namespace ravu::ui
