/*
 * Follows a FrameTicker through its component's time on the desktop: no calls before it has a
 * window, three once it is shown, none after removal.
 */
#include "engine/MessagePump.h"
#include "ui/toolkit/FrameTicker.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using test::pumpMessagesUntil;

TEST (FrameTicker, CallsBackAtItsPeriodOnlyWhileTheComponentHasAWindow)
{
    juce::Component component;
    component.setBounds (100, 100, 200, 100);
    int ticks = 0;
    const auto start = juce::Time::getMillisecondCounter();
    FrameTicker ticker (component, 100, [&] { ++ticks; });
    // The condition never holds, so messages run for the full 300 ms, room for about three ticks
    // at the 100 ms period.
    pumpMessagesUntil ([] { return false; }, 300);
    EXPECT_EQ (0, ticks);

    component.addToDesktop (0);
    component.setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ticks == 3; }, 5000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 300u);

    component.removeFromDesktop();
    const int shown = ticks;
    pumpMessagesUntil ([] { return false; }, 300);
    EXPECT_EQ (shown, ticks);
}

} // namespace
} // namespace ravu::ui
