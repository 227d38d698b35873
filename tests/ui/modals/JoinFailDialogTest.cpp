/*
 * Builds the failure card by itself for several kinds and checks its title, its size, where its
 * buttons sit and which callback each button reaches.
 */
#include "ui/modals/JoinFailDialog.h"

#include "support/Utf8.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

TEST (JoinFailDialog, KindsAndGeometry)
{
    struct Case
    {
        int kind;
        const char* title;
        bool update;
    };
    // 99 stands for a kind the card does not know, which gets the general title and no update
    // button.
    const Case cases[] = {
        { 0, "방이 가득 찼어요", false }, { 4, "앱 버전이 달라요", true },
        { 7, "이미 방에 있어요", false }, { 99, "들어가지 못했어요", false },
    };
    for (const auto& c : cases)
    {
        JoinFailDialog d;
        int closes = 0, updates = 0;
        d.onClose = [&] { ++closes; };
        d.onUpdate = [&] { ++updates; };
        d.setKind (c.kind);
        EXPECT_EQ (d.getTitle(), u (c.title)) << c.kind;
        EXPECT_EQ (d.updateAppButton.isVisible(), c.update) << c.kind;
        // The card sizes itself to its body text, plus 104 with the update button or 73 without
        // it.
        EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (0, 0, 380, d.bodyHeight() + (c.update ? 104 : 73))) << c.kind;
        EXPECT_EQ (d.closeButton.getBounds(), juce::Rectangle<int> (338, 12, 24, 24));
        if (c.update)
        {
            const auto b = d.updateAppButton.getBounds();
            // 362 is also the close button's right edge, 338 + 24.
            EXPECT_EQ (b.getRight(), 362);
            EXPECT_EQ (b.getBottom(), d.getHeight() - 12);
            d.updateAppButton.clicked();
        }
        d.closeButton.onClick();
        // Still one after the update button was clicked: that click reaches onUpdate alone, and
        // closing is left to the owner.
        EXPECT_EQ (closes, 1);
        EXPECT_EQ (updates, c.update ? 1 : 0);
    }
}

} // namespace
} // namespace ravu::ui
