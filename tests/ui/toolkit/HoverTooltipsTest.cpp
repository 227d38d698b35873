#include "engine/MessagePump.h"
#include "ui/toolkit/HoverTooltips.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

juce::MouseEvent moveOver (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, {}, now, 0, false };
}

// The tooltip window, and the pointer polling it brings with it, lives from pointer activity over
// the tree until the pointer rests, and comes back with the next movement.
TEST (HoverTooltips, TheTooltipWindowLivesOnlyWhileThePointerIsActive)
{
    juce::Component parent, child;
    parent.addAndMakeVisible (child);
    HoverTooltips tips (parent, 500, 50);
    EXPECT_EQ (nullptr, tips.window());

    for (int round = 0; round < 2; ++round)
    {
        tips.mouseMove (moveOver (child));
        ASSERT_NE (nullptr, tips.window());
        EXPECT_EQ (&parent, tips.window()->getParentComponent());
        EXPECT_TRUE (test::pumpMessagesUntil ([&] { return tips.window() == nullptr; }, 10000));
        EXPECT_EQ (1, parent.getNumChildComponents());
    }
}

} // namespace
} // namespace ravu::ui
