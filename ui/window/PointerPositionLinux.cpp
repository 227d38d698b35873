/*
 * Asks the X server for the pointer over a connection opened and closed within each call, then
 * converts physical to logical coordinates; when no connection opens, the framework's own position
 * serves.
 */
#include "ui/window/PointerPosition.h"

#include <X11/Xlib.h>

namespace ravu::winframe
{

juce::Point<int> pointerPosition()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return juce::Desktop::getMousePosition();
    ::Window root = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    XQueryPointer (display, DefaultRootWindow (display), &root, &child, &x, &y, &windowX, &windowY, &mask);
    XCloseDisplay (display);
    return juce::Desktop::getInstance().getDisplays().physicalToLogical (juce::Point<int> (x, y));
}

} // namespace ravu::winframe
