// The framework's display connection and its lock are needed here: hints written on a connection
// of our own could reach the server before the framework's and be overwritten by them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/window/WindowManagerHints.h"

namespace ravu::winframe
{
namespace
{

struct Target
{
    ::Display* display = nullptr;
    ::Window window = 0;
};

Target targetOf (juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (peer == nullptr || display == nullptr)
        return {};
    return { display, (::Window) (juce::pointer_sized_int) peer->getNativeHandle() };
}

} // namespace

void writeSizeLimits (juce::Component& window)
{
    const auto target = targetOf (window);
    auto* constrainer = window.getPeer() != nullptr ? window.getPeer()->getConstrainer() : nullptr;
    if (target.display == nullptr || constrainer == nullptr)
        return;

    const auto factor = window.getPeer()->getPlatformScaleFactor();
    const auto scaled = [factor] (int size) { return juce::jmax (1, juce::roundToInt (factor * size)); };
    const int minWidth = scaled (constrainer->getMinimumWidth()), minHeight = scaled (constrainer->getMinimumHeight());
    const int maxWidth = scaled (constrainer->getMaximumWidth()), maxHeight = scaled (constrainer->getMaximumHeight());

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
        return;
    long supplied = 0;
    if (XGetWMNormalHints (target.display, target.window, hints, &supplied) == 0)
        hints->flags = 0;
    const bool current = (hints->flags & PMinSize) != 0 && (hints->flags & PMaxSize) != 0 && hints->min_width == minWidth
                         && hints->min_height == minHeight && hints->max_width == maxWidth && hints->max_height == maxHeight;
    if (! current)
    {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = minWidth;
        hints->min_height = minHeight;
        hints->max_width = maxWidth;
        hints->max_height = maxHeight;
        XSetWMNormalHints (target.display, target.window, hints);
        XFlush (target.display);
    }
    XFree (hints);
}

} // namespace ravu::winframe
