#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ravu::shell
{

/** Where a window without a stored state goes: its current size cut to the work area (less the
    frame) but not below the minimum size, centred in the work area with its frame inside it.
    Integer arithmetic; halves truncate toward zero. */
juce::Rectangle<int> defaultWindowBounds (int width, int height, juce::Rectangle<int> workArea, juce::BorderSize<int> frame,
                                          int minWidth, int minHeight);

/** Where a window placed from a stored state goes so that all of it can be seen: where it is
    when the work areas (the primary display's first) hold it and its frame whole; else cut to
    the work area it overlaps most (the primary one when it overlaps none), less the frame but
    not below the minimum size, and moved inside it. */
juce::Rectangle<int> onScreenWindowBounds (juce::Rectangle<int> bounds, const juce::Array<juce::Rectangle<int>>& workAreas,
                                           juce::BorderSize<int> frame, int minWidth, int minHeight);

} // namespace ravu::shell
