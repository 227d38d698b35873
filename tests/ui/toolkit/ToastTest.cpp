/*
 * Checks a toast's card height, the placement of its buttons and text, and the painting of its
 * title. Height and text edge are asked for a given card width, while button positions are read
 * after the toast has been given bounds. Those bounds are larger than the card by a shadow margin
 * on every side, so positions inside the toast include the margin and the text edge does not. The
 * title is checked by drawing it over an untitled toast and comparing the two pictures.
 */
#include "PictureCheck.h"
#include "support/Utf8.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/Toast.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

struct ToastTest : ::testing::Test
{
    juce::SharedResourcePointer<theme::Fonts> fonts;
    // Bounds that start at -m and are 2 * m larger than the card put the card's corner at (m, m)
    // inside the toast and at (0, 0) in its parent.
    const int m = SurfaceShadow::margin();
};

// A title alone needs 41, and a body or an action makes it 60. Style 0 stays at 60 however many
// lines the body has, unless multiLine is set; style 1 grows without that flag. A growing card
// takes 44 plus 16 for each line: two lines give 76, three give 92, and a single line gives the
// usual 60.
TEST_F (ToastTest, HeightsForTheCardWidth)
{
    struct Case
    {
        const char* title;
        const char* body;
        const char* action;
        int style;
        bool multiLine;
        int height;
    };
    const Case cases[] = {
        { "초대를 보냈어요", "", "", 0, false, 41 },
        { "초대를 보냈어요", "", "보기", 0, false, 60 },
        { "초대를 보냈어요", "민준님에게", "", 0, false, 60 },
        { "초대를 보냈어요", "첫째 줄\n둘째 줄\n셋째 줄", "", 0, false, 60 },
        { "초대를 보냈어요", "첫째 줄\n둘째 줄", "", 0, true, 44 + 32 },
        { "합주 요청", "첫째 줄\n둘째 줄\n셋째 줄", "수락", 1, false, 44 + 48 },
        { "합주 요청", "한 줄", "", 1, false, 60 },
        { "합주 요청", "", "", 1, false, 41 },
    };
    for (const auto& c : cases)
    {
        Toast toast (u (c.title), u (c.body), u (c.action));
        toast.style = c.style;
        toast.multiLine = c.multiLine;
        EXPECT_EQ (toast.heightFor (Toast::cardWidth), c.height) << c.body << " style " << c.style;
    }
}

TEST_F (ToastTest, TextsEndBeforeTheButtonsAndTheCloseButtonSitsAsTheStyleSays)
{
    Toast plain (u ("제목"), u ("본문"), {});
    EXPECT_EQ (plain.getActionButton(), nullptr) << "no action text, no action button";
    EXPECT_EQ (plain.textRight (280), 240);
    plain.getCloseButton().setVisible (false);
    // Hiding the close button gives its 19 px back to the text, but not the gap beside it: 240 +
    // 19 = 259.
    EXPECT_EQ (plain.textRight (280), 259);

    Toast withButtons (u ("제목"), u ("본문"), u ("수락"));
    withButtons.addSecondaryButton (u ("거절"));
    withButtons.setBounds (-m, -m, 280 + 2 * m, 60 + 2 * m);
    const auto* action = withButtons.getActionButton();
    const auto* second = withButtons.getSecondaryButton();
    // Counted from the card's right edge: 12 of inset, 19 for the close button and a gap of 9,
    // which leaves 240, the same edge the text has when there is no action.
    EXPECT_EQ (action->getRight(), m + 280 - 12 - 19 - 9);
    EXPECT_EQ (second->getRight(), action->getX() - 6);
    // The button's position includes the margin and the text edge is measured from the card, so m
    // is taken off before the gap of 9.
    EXPECT_EQ (withButtons.textRight (280), second->getX() - m - 9);
    EXPECT_EQ (action->getY(), m + (60 - 19) / 2);

    Toast accent (u ("제목"), u ("첫째 줄\n둘째 줄"), {});
    accent.style = 1;
    accent.setBounds (-m, -m, 280 + 2 * m, accent.heightFor (280) + 2 * m);
    // This card is 76 high, where a centred button would sit at (76 - 19) / 2 = 28; style 1 with
    // two lines keeps it near the top, at 11.
    EXPECT_EQ (accent.getCloseButton().getY(), m + 11);
    Toast centred (u ("제목"), u ("본문"), {});
    centred.setBounds (-m, -m, 280 + 2 * m, 60 + 2 * m);
    EXPECT_EQ (centred.getCloseButton().getY(), m + (60 - 19) / 2);
    EXPECT_EQ (centred.getCloseButton().getRight(), m + 280 - 12);

    int closes = 0;
    centred.getCloseButton().onClick(); // without onClose: nothing
    centred.onClose = [&] { ++closes; };
    centred.getCloseButton().onClick();
    EXPECT_EQ (closes, 1);
}

/** The title as the toast paints it, against the same card without a title and the title drawn
    over it in ink, font 600/13, 18 px in: on its own line the card's height, above a body 12 px
    down and 17 high. */
TEST_F (ToastTest, TheTitleIsDrawnSemiboldInInkWhereTheStyleSays)
{
    for (const char* body : { "", "민준님에게" })
    {
        Toast toast (u ("초대를 보냈어요"), u (body), {});
        Toast untitled ({}, u (body), {});
        // Both toasts get the height of the titled one, because the pictures must have the same
        // size and the card the same outline for the title to be the only difference.
        const int h = toast.heightFor (Toast::cardWidth);
        for (auto* t : { &toast, &untitled })
            t->setBounds (-m, -m, Toast::cardWidth + 2 * m, h + 2 * m);
        const auto painted = toast.createComponentSnapshot (toast.getLocalBounds(), true, 1.0f);
        auto expected = untitled.createComponentSnapshot (untitled.getLocalBounds(), true, 1.0f);
        {
            juce::Graphics g (expected);
            // The title may reach as far as the toast's own text edge, so both pictures would
            // shorten a long title at the same place.
            const float x = (float) (m + 18), w = (float) (toast.textRight (Toast::cardWidth) - 18);
            const auto area = *body == 0 ? juce::Rectangle<float> (x, (float) m, w, (float) h)
                                         : juce::Rectangle<float> (x, (float) m + 12.0f, w, 17.0f);
            theme::drawTextEllipsized (g, toast.title, theme::font (600, 13.0f), palette::ink, area, juce::Justification::centredLeft);
        }
        const auto comparison = test::comparePictures (painted, expected, { 2, 0 });
        EXPECT_EQ (comparison.differingPixels, 0) << "body \"" << body << "\", first tile " << comparison.firstTile.toString();
    }
}

} // namespace
} // namespace ravu::ui
