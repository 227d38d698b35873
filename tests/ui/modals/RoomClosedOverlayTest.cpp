/*
 * Sizes the overlay twice to check where its home button lands, then presses the button without
 * and with a handler.
 */
#include "ui/modals/RoomClosedOverlay.h"

#include "ui/toolkit/Fonts.h"

#include <gtest/gtest.h>

using namespace ravu::ui;

namespace
{

TEST (RoomClosedOverlay, TheButtonStaysCentredAndCallsHomeOnlyWhenSet)
{
    juce::SharedResourcePointer<theme::Fonts> fonts;
    RoomClosedOverlay overlay;
    EXPECT_TRUE (overlay.isOpaque());
    // The odd size checks the rounding: 201 / 2 + 14 puts the button at y = 114.
    for (const auto& size : { juce::Point<int> (800, 600), juce::Point<int> (321, 201) })
    {
        overlay.setSize (size.x, size.y);
        const auto b = overlay.homeButton.getBounds();
        EXPECT_EQ (b.getX(), (size.x - b.getWidth()) / 2);
        EXPECT_EQ (b.getY(), size.y / 2 + 14);
        EXPECT_EQ (b.getHeight(), 32);
    }
    // onHome is not set yet, so this press has to do nothing.
    overlay.homeButton.onPress();
    int homes = 0;
    overlay.onHome = [&] { ++homes; };
    overlay.homeButton.onPress();
    EXPECT_EQ (homes, 1);
}

} // namespace
