// The framework's display connection is needed here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "shell/app/QuitSignals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace ravu::shell
{

namespace
{
std::atomic<bool> lost { false };
} // namespace

void quitWhenDisplayLost()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    // Xlib calls exit(1) after the framework's handler has stopped the message loop, unless
    // this returns; its later calls on the dead connection then return at once.
    XSetIOErrorExitHandler (display, [] (::Display*, void*) { lost = true; }, nullptr);
}

bool displayLost()
{
    return lost;
}

} // namespace ravu::shell
