#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::winframe
{

/** Where the pointer is now, asked of the display server, in logical screen coordinates. A
    mouse event's own position is relative to its window, which is stale while the window moves
    under the pointer. Message thread only. */
juce::Point<int> pointerPosition();

} // namespace ravu::winframe
