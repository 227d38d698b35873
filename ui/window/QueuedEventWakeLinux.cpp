// The framework's display connection and its lock are needed here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/window/QueuedEventWake.h"

namespace ravu::winframe
{

QueuedEventWake::QueuedEventWake (juce::Component& onWindow)
    : component (onWindow), tick (&onWindow, [this] { check(); })
{
}

void QueuedEventWake::check()
{
    auto* peer = component.getPeer();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (peer == nullptr || display == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (XEventsQueued (display, QueuedAlready) == 0)
        return;

    // A message type nobody else uses: the framework reads it with the waiting events and drops it.
    static const Atom wake = XInternAtom (display, "RAVU_QUEUE_WAKE", False);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) (juce::pointer_sized_int) peer->getNativeHandle();
    event.xclient.message_type = wake;
    event.xclient.format = 32;
    XSendEvent (display, event.xclient.window, False, NoEventMask, &event);
    XFlush (display);
}

} // namespace ravu::winframe
