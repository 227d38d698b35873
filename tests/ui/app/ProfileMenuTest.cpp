/*
 * Checks the profile menu's geometry and its response to mouse releases. Each menu is built with a
 * notification count and given a fixed place in an 800 by 600 area, so positions can be computed
 * from its bounds. Releases are handed straight to mouseUp, and the callbacks they choose arrive
 * later through the message loop.
 */
#include "ui/app/ProfileMenu.h"

#include "engine/MessagePump.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

struct MenuTest : ::testing::Test
{
    // Sets menuBounds by hand: the top is at 600 - 167 = 433 and the bottom at 433 + 112 = 545.
    std::unique_ptr<ProfileMenu> make (int count)
    {
        auto menu = std::make_unique<ProfileMenu> (count);
        menu->setBounds (0, 0, 800, 600);
        menu->menuBounds = { 9, 600 - 167, 222, 112 };
        return menu;
    }

    juce::SharedResourcePointer<theme::Fonts> fonts;
};

TEST_F (MenuTest, TheBadgeGrowsWithItsNumber)
{
    // Zero and negative counts both give empty bounds, meaning no badge.
    EXPECT_TRUE (make (0)->badgeBounds().isEmpty());
    EXPECT_TRUE (make (-2)->badgeBounds().isEmpty());
    const auto three = make (3)->badgeBounds();
    EXPECT_EQ (three.getWidth(), 16.0f);
    EXPECT_EQ (three.getHeight(), 16.0f);
    const auto entry = make (3)->itemBounds (1);
    // The badge hangs from the right edge of the second entry, 7 px in and 8 px down, so a wider
    // number can only extend leftwards.
    EXPECT_EQ (three.getRight(), (float) entry.getRight() - 7.0f);
    EXPECT_EQ (three.getY(), (float) entry.getY() + 8.0f);
    const auto twelve = make (12)->badgeBounds(), many = make (120)->badgeBounds();
    EXPECT_GE (twelve.getWidth(), 16.0f);
    EXPECT_GT (many.getWidth(), twelve.getWidth());
    EXPECT_LT (many.getWidth(), 30.0f);
    EXPECT_EQ (many.getRight(), three.getRight()) << "it widens to the left";
}

TEST_F (MenuTest, EntriesFillTheMenuAndReleasesChooseByPosition)
{
    auto menu = make (0);
    const auto m = menu->menuBounds;
    // With the menu at 9, 433 the 6 px padding puts the first entry at 15, 439.
    EXPECT_EQ (menu->itemBounds (0), juce::Rectangle<int> (m.getX() + 6, m.getY() + 6, 210, 32));
    EXPECT_EQ (menu->itemBounds (2).getBottom(), m.getBottom() - 6);

    juce::StringArray chosen;
    menu->onProfile = [&] { chosen.add ("profile"); };
    menu->onNotifications = [&] { chosen.add ("notifications"); };
    menu->onSettings = [&] { chosen.add ("settings"); };
    menu->onDismiss = [&] { chosen.add ("dismiss"); };

    struct Case
    {
        juce::Point<float> at;
        const char* expected;
    };
    // One pixel below the first entry, at y 472, the release is inside the menu but on no entry,
    // so it must neither choose nor dismiss.
    const auto gap = (float) menu->itemBounds (0).getBottom() + 1.0f;
    const Case cases[] = {
        { menu->itemBounds (0).getCentre().toFloat(), "profile" },
        { menu->itemBounds (1).getCentre().toFloat(), "notifications" },
        { menu->itemBounds (2).getCentre().toFloat(), "settings" },
        { { (float) m.getCentreX(), gap }, "" },
        { { (float) m.getX() + 3.0f, (float) m.getCentreY() }, "" },
        { { 500.0f, 100.0f }, "dismiss" },
    };
    for (const auto& c : cases)
    {
        chosen.clear();
        // No press comes first: the position of the release alone decides.
        menu->mouseUp (test::mouseAt (*menu, c.at));
        EXPECT_TRUE (chosen.isEmpty()) << "the choice is posted";
        // Runs the full 30 ms, so the cases that expect nothing would also catch a late callback.
        test::pumpMessagesUntil ([] { return false; }, 30);
        EXPECT_EQ (chosen.joinIntoString (","), c.expected) << c.at.toString();
    }
}

} // namespace
} // namespace ravu::ui
