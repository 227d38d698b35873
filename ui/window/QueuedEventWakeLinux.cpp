// The framework's display connection and its lock are needed here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/window/QueuedEventWake.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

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

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        if (XEventsQueued (display, QueuedAlready) == 0)
            return;
    }

    // The framework's reader is run straight on the queue, from the message loop rather than
    // inside this frame tick, whose window an event may close. A message sent to make the socket
    // readable again does not serve: a later listener of the same tick that waits for an answer
    // (a paint waiting for its completion) reads that message into the queue as well.
    juce::MessageManager::callAsync ([] {
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        if (auto* d = system != nullptr ? system->getDisplay() : nullptr)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (d));
    });
}

} // namespace ravu::winframe
