#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the window manager reads of the frameless main window beside the framework's own
    properties: the size limits of the window's constrainer. The framework writes the limits once
    and drops them from the size hints at every later move or resize and as it first paints the
    window, so the frame puts them back after each move and looks again on its ticks. Message
    thread only; a window without a peer is left alone. */
namespace ravu::winframe
{

/** Writes the constrainer's smallest and largest sizes into the size hints where they are missing
    or differ; the other hints stay as the framework wrote them. */
void writeSizeLimits (juce::Component& window);

} // namespace ravu::winframe
