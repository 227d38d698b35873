/*
 * Asks the look and feel directly for typefaces, combo box layout, popup options, tooltip bounds,
 * scrollbars and cursors, with no window on the display. Plain framework components are set beside
 * ones that carry the program's own extras, to show that the extras change the result and that
 * their absence leaves the ordinary one.
 */
#include "ui/toolkit/LookAndFeel.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

namespace
{

namespace ui = ravu::ui;
using ravu::test::inkOf;
using ravu::test::paintImage;

// The look and feel is handed this as a plain juce::ComboBox and has to find the icon interface on
// it by itself.
class IconCombo : public juce::ComboBox, public ui::ComboItemIcons
{
public:
    bool icons = true;
    int minWidth = 0;
    bool hasItemIcons() const override { return icons; }
    void drawItemIcon (juce::Graphics&, int, juce::Rectangle<float>) override {}
    int popupMinWidth() const override { return minWidth; }
};

class LookAndFeelTest : public ::testing::Test
{
protected:
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::LookAndFeel lookAndFeel;
};

TEST_F (LookAndFeelTest, FontsOfOtherFamiliesGoToTheBase)
{
    // A font that names no family gets the program's typeface, with bold mapped to weight 700; a
    // foreign family name must not be replaced by it.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f, juce::Font::bold)), fonts->typefaceFor (700));
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font ("Pretendard", 14.0f, juce::Font::plain)), fonts->typefaceFor (400));
    EXPECT_NE (lookAndFeel.getTypefaceForFont (juce::Font ("DejaVu Serif", 14.0f, juce::Font::plain)), fonts->typefaceFor (400));
}

TEST_F (LookAndFeelTest, ComboTextPlacement)
{
    juce::ComboBox plain;
    IconCombo withIcons;
    IconCombo iconsOff;
    iconsOff.icons = false;
    // Icons move the text 21 px to the right but not its end: 12 + 160 and 33 + 139 both stop at
    // 172. A box that has the interface but reports no icons is laid out like a plain one.
    const struct { juce::ComboBox* box; int left; int narrower; } rows[] = {
        { &plain, 12, 40 }, { &withIcons, 33, 61 }, { &iconsOff, 12, 40 },
    };
    for (const auto& row : rows)
    {
        row.box->setBounds (0, 0, 200, 32);
        juce::Label label;
        lookAndFeel.positionComboBoxText (*row.box, label);
        EXPECT_EQ (label.getX(), row.left);
        EXPECT_EQ (label.getWidth(), 200 - row.narrower);
    }
}

TEST_F (LookAndFeelTest, PopupWidensOnlyToTheMinimum)
{
    IconCombo box;
    box.setBounds (0, 0, 150, 32);
    juce::Label label;
    EXPECT_EQ (lookAndFeel.getOptionsForComboBoxPopupMenu (box, label).getMinimumWidth(), 150); // the box's own
    // The larger of the two widths wins, here 200 over the box's 150.
    box.minWidth = 200;
    EXPECT_EQ (lookAndFeel.getOptionsForComboBoxPopupMenu (box, label).getMinimumWidth(), 200);
}

TEST_F (LookAndFeelTest, TooltipsStayInsideTheirArea)
{
    const juce::Rectangle<int> parent (0, 0, 300, 200);
    // So close to the corner the tip would stick out to the left and above, so it is pushed back
    // to 0, 0.
    const auto near = lookAndFeel.getTooltipBounds ("tip", { 2, 10 }, parent);
    EXPECT_EQ (near.getX(), 0);
    EXPECT_EQ (near.getY(), 0);
    EXPECT_EQ (near.getHeight(), 20);
    const auto wide = lookAndFeel.getTooltipBounds (juce::String::repeatedString ("wide ", 40), { 150, 100 }, parent);
    EXPECT_EQ (wide.getWidth(), 300);
}

TEST_F (LookAndFeelTest, ScrollbarsAndCursors)
{
    juce::ScrollBar vertical (true), horizontal (false);
    horizontal.getProperties().set ("ravuChatBar", true);
    EXPECT_EQ (inkOf (paintImage (8, 100, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawScrollbar (g, vertical, 0, 0, 8, 100, true, 10, 0, false, false);
    })).pixels, 0);
    // The thumb starts at 10 and is 30 long; it is drawn 4 px thick in the middle of the 8 px bar,
    // hence y 2. The vertical bar above has a thumb of length 0 and leaves no ink.
    EXPECT_EQ (inkOf (paintImage (100, 8, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawScrollbar (g, horizontal, 0, 0, 100, 8, false, 10, 30, false, false);
    })).bounds, juce::Rectangle<int> (10, 2, 30, 4));

    juce::TextButton button;
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button.setEnabled (false);
    // Being disabled outweighs the hand cursor set on the button itself.
    EXPECT_EQ (lookAndFeel.getMouseCursorFor (button), juce::MouseCursor::NormalCursor);
}

} // namespace
