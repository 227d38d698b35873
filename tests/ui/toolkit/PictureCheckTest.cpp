/*
 * Draws a small card in memory and feeds pairs of such drawings to comparePictures. Two drawings
 * of the same state must match with no differing pixel, while a card with one field changed must
 * not match the unchanged one. The last test gives the comparison an area to leave out and shows
 * that a difference outside it still counts.
 */
#include "ui/toolkit/PictureCheck.h"

#include "core/base/Text.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Logo.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

using namespace ravu;
using core::text::utf8;
namespace palette = ui::palette;

namespace
{
/** What a card of the lobby holds: the logo, a title row, a line in secondary ink and a small
    tertiary line, drawn with the program's fonts; each field is one planted change away. */
struct CardDrawing
{
    bool withDescription = true;
    juce::Colour descriptionInk = palette::inkSecondary;
    float logoX = 24.0f;

    juce::Image draw() const
    {
        juce::Image image (juce::Image::ARGB, 640, 400, true);
        juce::Graphics g (image);
        g.fillAll (palette::surface);
        ui::theme::drawLogo (g, { logoX, 20.0f, 120.0f, 32.0f }, 22.0f, palette::ink, juce::Justification::centredLeft, 0);
        ui::theme::drawTextBlock (g, utf8 ("인디 밴드 모집"), ui::theme::font (600, 15.0f), palette::ink, { 24.0f, 80.0f, 400.0f, 22.0f },
                                  22.0f, juce::Justification::topLeft);
        if (withDescription)
            ui::theme::drawTextBlock (g, utf8 ("합 맞춰 볼 멤버 찾아요"), ui::theme::font (400, 13.0f), descriptionInk,
                                      { 24.0f, 108.0f, 400.0f, 20.0f }, 20.0f, juce::Justification::topLeft);
        ui::theme::drawTextBlock (g, utf8 ("4 / 5"), ui::theme::font (400, 12.0f), palette::inkTertiary, { 24.0f, 140.0f, 400.0f, 18.0f },
                                  18.0f, juce::Justification::topLeft);
        return image;
    }
};

struct PictureCheck : ::testing::Test
{
    // JUCE creates the shared object with the first pointer to it and deletes it with the last, so
    // this member keeps the fonts alive from before a test's first drawing until the test is over.
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
};
} // namespace

TEST_F (PictureCheck, TheSameStateDrawnTwiceMatches)
{
    const CardDrawing card;
    const auto comparison = test::comparePictures (card.draw(), card.draw());
    EXPECT_TRUE (comparison.matches());
    EXPECT_EQ (comparison.differingPixels, 0);
}

TEST_F (PictureCheck, AMissingLineACloseGreyAndAOnePixelMoveEachFail)
{
    const auto reference = CardDrawing().draw();
    // Each case changes a single field of the default card, so a case that wrongly matches points
    // to the one kind of difference that was overlooked.
    const struct
    {
        const char* what;
        CardDrawing card;
    } cases[] = {
        { "the description row is gone", { .withDescription = false } },
        { "secondary ink drawn in muted ink", { .descriptionInk = palette::inkMuted } },
        { "the logo one pixel to the right", { .logoX = 25.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto comparison = test::comparePictures (c.card.draw(), reference);
        EXPECT_FALSE (comparison.matches()) << comparison.differingPixels << " pixels differ";
    }
}

TEST_F (PictureCheck, ALeftOutAreaHidesOnlyWhatIsInsideIt)
{
    const auto reference = CardDrawing().draw();
    const auto changed = CardDrawing { .withDescription = false }.draw();
    // This is the rectangle draw() gives the description. The two must stay equal, or part of the
    // row falls outside the area and the first check fails.
    const juce::Rectangle<int> description { 24, 108, 400, 20 };
    EXPECT_TRUE (test::comparePictures (changed, reference, { .leftOut = description }).matches());
    // Trimming 8 rows leaves out only y 116 to 127, so rows 108 to 115 are compared and the
    // missing text must show there.
    EXPECT_FALSE (test::comparePictures (changed, reference, { .leftOut = description.withTrimmedTop (8) }).matches())
        << "the row's upper part is still compared";
}
