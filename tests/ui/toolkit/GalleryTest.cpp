/*
 * Paints logos, part icons, interface icons, three kinds of text, a tooltip and the sprout mark
 * into one 360 by 240 image and compares it with a stored picture. All of it sits at fixed
 * coordinates in a single paint callback, so one comparison covers the lot.
 */
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Logo.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/Parts.h"

#include "ui/toolkit/PictureCheck.h"
#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

namespace
{

namespace ui = ravu::ui;
namespace theme = ravu::ui::theme;

TEST (GalleryTest, GroundFloorLooksAsCommitted)
{
    // Keeps the shared fonts alive until the picture has been painted.
    juce::SharedResourcePointer<theme::Fonts> fonts;
    ui::LookAndFeel lookAndFeel;
    // The blend is no argument of drawLogo, so it is fixed here before painting starts.
    theme::setLogoBlend (0.0f);

    const auto image = ravu::test::paintImage (360, 240, [&] (juce::Graphics& g)
    {
        g.fillAll (ui::palette::canvas);
        theme::drawLogo (g, { 12, 12, 200, 24 }, 24.0f, ui::palette::ink, juce::Justification::left, 0);
        theme::drawLogo (g, { 300, 8, 40, 32 }, 32.0f, ui::palette::ink, juce::Justification::centred, 1);

        for (int i = 0; i < ravu::parts::count; ++i)
            ravu::parts::drawIcon (g, { 12.0f + 32.0f * (float) i, 48, 28, 28 }, 24.0f, i, ui::palette::ink, i % 2 == 1);
        // Seventeen icons to a row, 20 px apart: id 18 lands in column 1 of row 1, at x 32, y 104.
        // An icon added after alert would not be drawn.
        for (int id = 0; id <= (int) ui::Icon::alert; ++id)
            ui::drawIcon (g, (ui::Icon) id, { 12.0f + 20.0f * (float) (id % 17), 84.0f + 20.0f * (float) (id / 17), 16, 16 },
                          id % 3 == 0 ? ui::palette::danger : ui::palette::ink);

        theme::drawTextBlock (g, juce::String::fromUTF8 ("함께 합주해요 \U0001F3B8\U0001F941 Ravu"), theme::emojiFont (500, 14.0f),
                              ui::palette::ink, { 12, 168, 200, 40 }, 18.0f, juce::Justification::topLeft);
        theme::drawTextEllipsized (g, juce::String::fromUTF8 ("아주 긴 방 이름은 줄임표로 끝나요"), theme::font (400, 13.0f),
                                   ui::palette::inkSecondary, { 12, 196, 150, 18 }, juce::Justification::left);
        theme::drawTrackedText (g, "AB12CD", theme::font (600, 14.0f), 14.0f, 1.0f / 7.0f, ui::palette::ink,
                                { 12, 216, 150, 18 }, juce::Justification::left);
        {
            // Undoes the origin shift at the end of the block; the sprout mark below would
            // otherwise land at x 520, outside the image.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (280, 200);
            lookAndFeel.drawTooltip (g, juce::String::fromUTF8 ("설정"), 60, 20);
        }
        ui::drawSproutMark (g, { 240, 200, 24, 24 });
    });
    ravu::test::expectMatchesPicture (image, "ui/toolkit/references/gallery");
}

} // namespace
