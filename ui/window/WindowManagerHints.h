#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the window manager reads of the frameless main window beside the framework's own
    properties: the size limits of the window's constrainer, the program's mark as its icon, its
    name in UTF-8 and the normal window type. The framework writes the limits once and drops them
    from the size hints at every later move or resize and as it first paints the window, so the
    frame puts them back after each move and looks again on its ticks. Message thread only; a
    window without a peer is left alone. */
namespace ravu::winframe
{

/** The sizes, in pixels, the icon is given in. */
constexpr int windowIconSizes[] = { 16, 32, 48, 64, 128 };

/** Writes the constrainer's smallest and largest sizes into the size hints where they are missing
    or differ; the other hints stay as the framework wrote them. */
void writeSizeLimits (juce::Component& window);

/** Writes the icon in every size of windowIconSizes, the window's name as the UTF-8 window name,
    and the window type list with the normal type first and the framework's own after it. */
void writeIdentity (juce::Component& window);

} // namespace ravu::winframe
