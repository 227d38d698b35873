#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct _XDisplay;

namespace ravu::winframe
{

/** What the window manager reads of the frameless main window beside the framework's own
    properties: the size limits of the window's constrainer, the program's mark as its icon, its
    name in UTF-8 and the normal window type. The framework writes the limits once and drops them
    from the size hints at every later move or resize and as it first paints the window, so the
    frame puts them back after each move and looks again on its ticks. Reads go through a display
    connection of its own: a reply on the framework's would draw its pending events into a queue
    its event loop does not watch. Writes go through the framework's, in order with its own.
    Message thread only; a window without a peer is left alone. */
class WindowManagerHints
{
public:
    /** The sizes, in pixels, the icon is given in. */
    static constexpr int iconSizes[] = { 16, 32, 48, 64, 128 };

    explicit WindowManagerHints (juce::Component& window);
    ~WindowManagerHints();

    /** Writes the constrainer's smallest and largest sizes into the size hints where they are
        missing or differ; the other hints stay as the framework wrote them. */
    void writeSizeLimits();

    /** Writes the icon in every size of iconSizes, the window's name as the UTF-8 window name,
        and the window type list with the normal type first and the framework's own after it. */
    void writeIdentity();

private:
    juce::Component& window;
    _XDisplay* reader = nullptr;

    JUCE_DECLARE_NON_COPYABLE (WindowManagerHints)
};

} // namespace ravu::winframe
