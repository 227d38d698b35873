#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ravu::ui
{

/** Calls back at most every periodMs on the frame ticks of a component's window: a look at
    something that matters only while the component has a window, at no wake-up of its own,
    since the window's frames tick anyway. Nothing happens while the component has no window.
    Destroy it before the component. Message thread only. */
class FrameTicker
{
public:
    FrameTicker (juce::Component& component, int periodMs, std::function<void()> onTick);

private:
    void frame();

    const juce::uint32 periodMs;
    std::function<void()> onTick;
    juce::uint32 last = juce::Time::getMillisecondCounter();
    juce::VBlankAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE (FrameTicker)
};

} // namespace ravu::ui
