/*
 * Checks the theme's fonts and text helpers: which typeface a weight picks, how text is measured,
 * cut and drawn, and where characters come from that the embedded face lacks. The first test needs
 * the shared font registry to be absent; the others hold it through a fixture. Many checks paint
 * two versions of a text into small images and compare the bounds and pixel counts of their ink,
 * so no reference pictures have to be stored. Others ask the typeface directly for glyphs, offsets
 * and outlines.
 */
#include "ui/toolkit/Fonts.h"

#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

namespace theme = ravu::ui::theme;
using ravu::test::inkOf;
using ravu::test::paintImage;

const juce::String ellipsis = juce::String::charToString (0x2026);

TEST (FontsTest, WithoutRegistryTheDefaultFontStandsIn)
{
    // instance() is null while no pointer to the registry lives, so this test cannot use the
    // fixture below. A failure ends the test here, because with a registry the values that follow
    // would come from another face.
    ASSERT_EQ (theme::Fonts::instance(), nullptr);
    const auto plain = theme::font (599, 13.0f);
    // The fallback height is 1.2 times the requested size: 13 gives 15.6, and 10 gives 12 for the
    // emoji font below. Bold starts at 600, so 599 and 600 stand on either side of the switch.
    EXPECT_FLOAT_EQ (plain.getHeight(), 15.6f);
    EXPECT_FALSE (plain.isBold());
    EXPECT_TRUE (theme::font (600, 13.0f).isBold());
    EXPECT_FLOAT_EQ (theme::emojiFont (700, 10.0f).getHeight(), 12.0f);
}

class WithFonts : public ::testing::Test
{
protected:
    // JUCE creates the shared registry with the first such pointer and destroys it with the last,
    // so a test in this fixture leaves none behind unless something else still holds it.
    juce::SharedResourcePointer<theme::Fonts> fonts;
};

TEST_F (WithFonts, WeightBandsPickTheEmbeddedFaces)
{
    ASSERT_EQ (theme::Fonts::instance(), &*fonts);
    // Each row pairs a weight at the edge of a band with another weight from the same band.
    // Together they mark four bands: up to 499, 500 to 599, 600 to 699, and 700 upward.
    const struct { int weight; int same; } bands[] = { { 499, 400 }, { 500, 599 }, { 699, 600 }, { 700, 900 } };
    for (const auto& band : bands)
    {
        ASSERT_NE (fonts->typefaceFor (band.weight), nullptr) << band.weight;
        EXPECT_EQ (fonts->typefaceFor (band.weight), fonts->typefaceFor (band.same)) << band.weight;
        // Pointers are compared, so theme::font has to hand out the registry's own typeface and
        // not an equal copy.
        EXPECT_EQ (theme::font (band.weight, 13.0f).getTypefacePtr(), fonts->typefaceFor (band.weight));
    }
    EXPECT_NE (fonts->typefaceFor (400), fonts->typefaceFor (500));
    EXPECT_NE (fonts->typefaceFor (600), fonts->typefaceFor (700));
    EXPECT_TRUE (fonts->typefaceFor (400)->getName().contains ("Pretendard"));
    // The size argument is in points, so asking the finished font for its point height has to
    // bring back 13.
    EXPECT_FLOAT_EQ (theme::font (400, 13.0f).getHeightInPoints(), 13.0f);
}

TEST_F (WithFonts, KoreanTextDrawsWithTheEmbeddedFace)
{
    const auto image = paintImage (120, 30, [] (juce::Graphics& g)
    {
        theme::drawTextBlock (g, juce::String::fromUTF8 ("안녕하세요"), theme::font (400, 16.0f), juce::Colours::black,
                              { 0, 0, 120, 30 }, 20.0f, juce::Justification::topLeft);
    });
    EXPECT_GT (inkOf (image).pixels, 100);
}

TEST_F (WithFonts, EllipsisCutsAtTheLongestFittingPrefix)
{
    const auto font = theme::font (400, 13.0f);
    // Limits are built from measured text plus a small margin, so the rows hold whatever advances
    // the face has.
    const auto width = [&] (const juce::String& text) { return theme::textBlockWidth (text, font); };
    const juce::String text ("Ravu rehearsal room");
    // Each row gives the room available and the text that should appear in it. In the third, "Ravu
    // r" and the ellipsis fit, but one more letter would not. In the last, one pixel of room still
    // shows the whole ellipsis, which then runs past the area.
    const struct { float area; juce::String shown; } rows[] = {
        { width (text) + 1.0f, text },                       // fits: unchanged
        { width ("Ravu" + ellipsis) + 0.5f, "Ravu" + ellipsis }, // the space before the cut is dropped
        { width ("Ravu r" + ellipsis) + 0.5f, "Ravu r" + ellipsis },
        { 1.0f, ellipsis },                                  // not even the ellipsis fits
    };
    for (const auto& row : rows)
    {
        // Draws the expected string with 300 pixels of room, where nothing needs cutting, as the
        // reference for the narrow drawing.
        const auto drawn = [&] (const juce::String& shown)
        {
            return paintImage (300, 20, [&] (juce::Graphics& g)
            {
                theme::drawTextEllipsized (g, shown, font, juce::Colours::black, { 0, 0, 300, 20 }, juce::Justification::left);
            });
        };
        const auto cut = paintImage (300, 20, [&] (juce::Graphics& g)
        {
            theme::drawTextEllipsized (g, text, font, juce::Colours::black, { 0, 0, row.area, 20 }, juce::Justification::left);
        });
        const auto expected = drawn (row.shown);
        EXPECT_EQ (inkOf (cut).bounds, inkOf (expected).bounds) << row.shown;
        EXPECT_EQ (inkOf (cut).pixels, inkOf (expected).pixels) << row.shown;
    }

    // Text drawn on a single line has no place for a break, so the line feed must take the same
    // room as a space.
    const auto withBreak = paintImage (300, 20, [&] (juce::Graphics& g)
    {
        theme::drawTextEllipsized (g, "a\nb", font, juce::Colours::black, { 0, 0, 300, 20 }, juce::Justification::left);
    });
    const auto withSpace = paintImage (300, 20, [&] (juce::Graphics& g)
    {
        theme::drawTextEllipsized (g, "a b", font, juce::Colours::black, { 0, 0, 300, 20 }, juce::Justification::left);
    });
    EXPECT_EQ (inkOf (withBreak).bounds, inkOf (withSpace).bounds);
}

TEST_F (WithFonts, TextWithEmojiMeasuresAsItIsDrawn)
{
    const auto text = juce::String::fromUTF8 ("새벽 재즈 잼 🎷");
    // The text mixes Hangul, spaces and an emoji, and both the plain and the emoji-aware font must
    // measure it just as they draw it.
    for (const auto& font : { theme::font (400, 12.0f), theme::emojiFont (400, 12.0f) })
    {
        const float width = theme::stringWidth (font, text);
        EXPECT_FLOAT_EQ (width, theme::textBlockWidth (text, font));
        // What follows a text starts after its trailing space, as the chat places an emoji.
        EXPECT_FLOAT_EQ (theme::stringWidth (font, "fails "), theme::stringWidth (font, "fails") + font.getStringWidthFloat (" "));
        const auto drawnIn = [&] (float areaWidth)
        {
            return paintImage (300, 20, [&] (juce::Graphics& g)
            {
                theme::drawTextEllipsized (g, text, font, juce::Colours::black, { 0, 0, areaWidth, 20 },
                                           juce::Justification::left);
            });
        };
        // The narrow area is the measured width rounded up, plus one pixel. If measuring came out
        // clearly smaller than drawing, the text would be cut here and its ink would differ from
        // that in the 300 pixel area.
        const auto fitted = inkOf (drawnIn (std::ceil (width) + 1.0f)), whole = inkOf (drawnIn (300.0f));
        EXPECT_EQ (fitted.bounds, whole.bounds) << "not cut in its own measure";
        EXPECT_EQ (fitted.pixels, whole.pixels);
    }
}

TEST_F (WithFonts, KoreanInConjoiningJamoDrawsAsItsSyllables)
{
    // Decomposed text, as file names and pasted text from other systems arrive, beside its syllables.
    const struct { const char* decomposed; const char* composed; } cases[] = {
        { "\xe1\x84\x87\xe1\x85\xa1\xe1\x86\xab\xe1\x84\x8c\xe1\x85\xae.wav", "반주.wav" },
        { "B\xe1\x84\x8f\xe1\x85\xb5 \xea\xb0\x80\xe1\x86\xa8", "B키 각" },
        { "\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xb8\xe1\x84\x8c\xe1\x85\xae \xf0\x9f\x8e\xb7", "합주 🎷" },
    };
    for (const auto& c : cases)
        for (const auto& font : { theme::font (400, 13.0f), theme::font (600, 14.0f), theme::emojiFont (400, 13.0f) })
        {
            const auto decomposed = juce::String::fromUTF8 (c.decomposed), composed = juce::String::fromUTF8 (c.composed);
            // Equal ink would not reveal a wrong advance after the last syllable, so the width is
            // checked on its own.
            EXPECT_FLOAT_EQ (font.getStringWidthFloat (decomposed), font.getStringWidthFloat (composed)) << c.composed;
            const auto drawn = [&] (const juce::String& text)
            {
                // Two routes draw the text: the theme's block layout, and g.drawText, which is
                // given nothing but the font. Since the second must match as well, composing the
                // syllables cannot be left to drawTextBlock alone.
                const auto block = inkOf (paintImage (200, 24, [&] (juce::Graphics& g)
                {
                    theme::drawTextBlock (g, text, font, juce::Colours::black, { 0, 0, 200, 24 }, 20.0f,
                                          juce::Justification::topLeft);
                }));
                const auto line = inkOf (paintImage (200, 24, [&] (juce::Graphics& g)
                {
                    g.setFont (font);
                    g.setColour (juce::Colours::black);
                    g.drawText (text, 0, 0, 200, 24, juce::Justification::centredLeft);
                }));
                return std::make_pair (block, line);
            };
            const auto [decomposedBlock, decomposedLine] = drawn (decomposed);
            const auto [composedBlock, composedLine] = drawn (composed);
            EXPECT_EQ (decomposedBlock.bounds, composedBlock.bounds) << c.composed;
            EXPECT_EQ (decomposedBlock.pixels, composedBlock.pixels) << c.composed;
            EXPECT_EQ (decomposedLine.bounds, composedLine.bounds) << c.composed;
            EXPECT_EQ (decomposedLine.pixels, composedLine.pixels) << c.composed;
        }
}

TEST_F (WithFonts, CharactersTheFaceLacksDrawFromTheSystemSans)
{
    // Pretendard has no musical signs; it would draw its box for them.
    const auto outlineOf = [] (const juce::Font& font, const juce::String& character)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        // Offsets are for a typeface of height 1, with the first at the start of the text. For a
        // single character offsets[1] is therefore its advance as a fraction of the font height.
        font.getTypefacePtr()->getGlyphPositions (character, glyphs, offsets);
        juce::Path outline;
        font.getTypefacePtr()->getOutlineForGlyph (glyphs[0], outline);
        return std::make_pair (outline, offsets[1]);
    };
    // U+FFFF is a noncharacter that fonts do not map, so its outline is the face's box for missing
    // glyphs.
    const juce::String lacked = juce::String::charToString (0xFFFF);
    for (const auto weight : { 400, 500, 600, 700 })
    {
        const auto font = theme::font (weight, 16.0f);
        const juce::Font sans ("DejaVu Sans", weight >= 600 ? "Bold" : "Book", 16.0f);
        for (const juce::juce_wchar sign : { 0x266D, 0x266F, 0x2669 })
        {
            const auto character = juce::String::charToString (sign);
            SCOPED_TRACE (juce::String (weight) + " " + character);
            const auto [outline, advance] = outlineOf (font, character);
            EXPECT_TRUE (outline != outlineOf (font, lacked).first) << "the face's box";
            // Both outlines are taken at unit height, so equality means the sign keeps the system
            // face's own shape and proportions and is not rescaled to suit the embedded face.
            EXPECT_TRUE (outline == outlineOf (sans, character).first) << "the system face's sign";
            EXPECT_FLOAT_EQ (advance, outlineOf (sans, character).second);

            // Around it, the face's own letters stand where the face alone puts them.
            const auto word = "B" + character + juce::String::fromUTF8 (" 합주");
            juce::Array<int> glyphs, alone;
            juce::Array<float> offsets, aloneOffsets;
            font.getTypefacePtr()->getGlyphPositions (word, glyphs, offsets);
            font.getTypefacePtr()->getGlyphPositions ("B", alone, aloneOffsets);
            // One glyph for B, one for the sign, and three for the space and the two syllables.
            // Stopping here on a mismatch keeps the index checks below within the array.
            ASSERT_EQ (glyphs.size(), 5);
            EXPECT_EQ (glyphs[0], alone[0]);
            EXPECT_FLOAT_EQ (offsets[1], aloneOffsets[1]);
            // The sign starts where B ends, and the next character starts one sign advance later,
            // so a borrowed glyph shifts what follows by its own width.
            EXPECT_FLOAT_EQ (offsets[2], aloneOffsets[1] + advance);
            // The parts add up to the whole, so no room is gained or lost where the two faces
            // meet.
            EXPECT_FLOAT_EQ (font.getStringWidthFloat (word), font.getStringWidthFloat ("B") + font.getStringWidthFloat (character)
                                                                 + font.getStringWidthFloat (juce::String::fromUTF8 (" 합주")));
        }
    }

    // In user-written text's emoji-aware layout no emoji face has the sign: it is the system
    // face's at the text's height, not a box and not a blank.
    const auto quarterNote = juce::String::charToString (0x2669);
    const auto font = theme::emojiFont (400, 16.0f);
    const auto ink = [] (const std::function<void (juce::Graphics&)>& paint) { return inkOf (paintImage (60, 30, paint)); };
    const auto block = ink ([&] (juce::Graphics& g)
    {
        theme::drawTextBlock (g, quarterNote, font, juce::Colours::black, { 0, 0, 60, 30 }, 20.0f, juce::Justification::topLeft);
    });
    const auto sign = ink ([&] (juce::Graphics& g)
    {
        // Uses the emoji font's height, so that both drawings are made at the same size.
        g.setFont (juce::Font ("DejaVu Sans", "Book", font.getHeight()));
        g.drawText (quarterNote, 0, 0, 60, 30, juce::Justification::centredLeft);
    });
    // Without ink in the reference, two empty rectangles would match and prove nothing. Sizes are
    // compared, not positions, because one text is placed at the top left and the other is centred
    // vertically; one pixel allows for rounding.
    ASSERT_GT (sign.pixels, 0);
    EXPECT_NEAR (block.bounds.getWidth(), sign.bounds.getWidth(), 1);
    EXPECT_NEAR (block.bounds.getHeight(), sign.bounds.getHeight(), 1);
}

TEST_F (WithFonts, MeasuresOfEmptyAndTrackedText)
{
    const auto font = theme::font (600, 14.0f);
    // Empty text still takes one line. The first line counts as the font height and a further line
    // adds the line height, so "a\nb" measures the font height plus 30.
    EXPECT_FLOAT_EQ (theme::textBlockHeight ({}, font, 100.0f, 30.0f), font.getHeight());
    EXPECT_FLOAT_EQ (theme::textBlockHeight ("a\nb", font, 100.0f, 30.0f), font.getHeight() + 30.0f);
    EXPECT_FLOAT_EQ (theme::textBlockWidth ({}, font), 0.0f);
    // Tracking is the size times the last argument, 14 × 1/7 = 2 pixels, and goes between letters:
    // empty text and "A" get none, "AB" gets one gap.
    EXPECT_FLOAT_EQ (theme::trackedTextWidth ({}, font, 14.0f, 1.0f / 7.0f), 0.0f);
    EXPECT_FLOAT_EQ (theme::trackedTextWidth ("A", font, 14.0f, 1.0f / 7.0f), font.getStringWidthFloat ("A"));
    EXPECT_FLOAT_EQ (theme::trackedTextWidth ("AB", font, 14.0f, 1.0f / 7.0f),
                     font.getStringWidthFloat ("A") + font.getStringWidthFloat ("B") + 2.0f);
    // -1 means no link at the point: it lies near the start of the text, but the list of ranges is
    // empty. With the range { 0, 4 } the next call returns 0, the index of that range in the list.
    EXPECT_EQ (theme::linkAt ("link", font, { 0, 0, 100, 20 }, 20.0f, juce::Justification::topLeft, {}, { 1, 1 }), -1);
    EXPECT_EQ (theme::linkAt ("link here", font, { 0, 0, 200, 20 }, 20.0f, juce::Justification::topLeft,
                              { { 0, 4 } }, { 2, 5 }), 0);
}

} // namespace
