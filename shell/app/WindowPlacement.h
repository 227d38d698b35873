#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ravu::shell
{

/** Where a window without a stored state goes: its current size cut to the work area (less the
    frame) but not below the minimum size, centred in the work area with its frame inside it.
    Integer arithmetic; halves truncate toward zero. */
juce::Rectangle<int> defaultWindowBounds (int width, int height, juce::Rectangle<int> workArea, juce::BorderSize<int> frame,
                                          int minWidth, int minHeight);

} // namespace ravu::shell
