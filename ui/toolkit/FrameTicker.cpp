/*
 * Thins a component's vertical-blank callbacks to one onTick per period, counted from the last one
 * let through.
 */
#include "ui/toolkit/FrameTicker.h"

namespace ravu::ui
{

FrameTicker::FrameTicker (juce::Component& component, int period, std::function<void()> fn)
    : periodMs ((juce::uint32) period), onTick (std::move (fn)), attachment (&component, [this] { frame(); })
{
}

void FrameTicker::frame()
{
    const auto now = juce::Time::getMillisecondCounter();
    // Unsigned subtraction gives the right elapsed time even when the millisecond counter wraps to
    // zero.
    if (now - last < periodMs)
        return;
    last = now;
    onTick();
}

} // namespace ravu::ui
