#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::winframe
{

/** Keeps display events from waiting unseen. The framework reads display events when the
    connection's socket turns readable, but its own calls that wait for an answer (a finished
    paint, a round trip) read any events that came meanwhile into the display library's queue,
    where nothing looks at them until some later event makes the socket readable again. On a
    quiet display that can be never: a close request or a key press simply waits. On each frame
    tick of the component's window this looks at that queue and, when an event waits there, has
    the framework's reader take them all from the message loop.
    Message thread only; it does nothing while the component has no window. */
class QueuedEventWake
{
public:
    explicit QueuedEventWake (juce::Component& onWindow);

private:
    void check();

    juce::Component& component;
    juce::VBlankAttachment tick;
};

} // namespace ravu::winframe
