/*
 * Checks how text is split into emoji clusters, laid out as lines of runs, measured, and drawn as
 * images. The cluster test compares a table of character ranges. The wrapping tests measure
 * strings with the real font and derive their narrow limits from those measures, so the break
 * points do not rest on hard-coded pixel widths. A fixture keeps the shared font registry alive
 * while layouts are made. The colour test needs an installed emoji font, while the last test runs
 * in a child process whose font configuration is empty.
 */
#include "ui/toolkit/Emoji.h"

#include "ui/toolkit/EmojiRenderer.h"
#include "ui/toolkit/Fonts.h"

#include "support/TempFolder.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

namespace emoji = ravu::emoji;

using ravu::test::u;

TEST (EmojiTest, ClusterRule)
{
    using Spans = std::vector<std::pair<int, int>>;
    // Spans are half-open ranges counted in characters, not bytes: the family is three people and
    // two joiners, so { 0, 5 }. An empty list means the text holds no emoji. A person followed by
    // a lone joiner gives two clusters, since a joiner with nothing after it does not extend the
    // one before. In the last row the thumb is at 2 and its tone at 3, giving { 2, 4 }; the heart
    // is at 6 and the keycap covers 9 to 11.
    const struct { const char* text; Spans clusters; } rows[] = {
        { "\U0001F44D\U0001F3FD", { { 0, 2 } } },                          // skin tone
        { "\U0001F1F0\U0001F1F7", { { 0, 2 } } },                          // a flag pair
        { "\U0001F1F0\U0001F1F7\U0001F1EF\U0001F1F5", { { 0, 2 }, { 2, 4 } } }, // two flags in a row
        { "\U0001F1F0", { { 0, 1 } } },                                    // a lone indicator
        { "1\uFE0F\u20E3", { { 0, 3 } } },                                 // keycap
        { "1", {} },                                                       // a digit alone
        { "\U0001F468\u200D\U0001F469\u200D\U0001F467", { { 0, 5 } } },    // joined family
        { "\U0001F468\u200D", { { 0, 1 }, { 1, 2 } } },                     // a joiner at the end stays out
        { "\u2764", { { 0, 1 } } },                                         // dingbat heart alone
        { "\u00A9", {} },
        { "\u00A9\uFE0F", { { 0, 2 } } },
        { "\U00020000", {} },                                               // supplementary ideograph: text
        { "ab", {} },
        { "\uAC00 \U0001F44D\U0001F3FD \uB098\u2764\uB2E4 1\uFE0F\u20E3", { { 2, 4 }, { 6, 7 }, { 9, 12 } } }, // amid Hangul
    };
    for (const auto& row : rows)
    {
        const auto text = u (row.text);
        Spans found;
        for (const auto& cluster : emoji::clustersOf (text))
        {
            found.emplace_back (cluster.begin, cluster.end);
            // The stored text must equal the slice that begin and end name, so a caller can rely
            // on either.
            EXPECT_EQ (cluster.text, text.substring (cluster.begin, cluster.end)) << row.text;
        }
        EXPECT_EQ (found, row.clusters) << row.text;
    }
}

class EmojiLayoutTest : public ::testing::Test
{
protected:
    // Must stay above font: members are initialised in declaration order, and theme::font falls
    // back to the default font while no registry exists.
    juce::SharedResourcePointer<ravu::ui::theme::Fonts> fonts;
    juce::Font font = ravu::ui::theme::font (400, 13.0f);

    // Joins the runs of each line, so wrapping can be compared without depending on how a line is
    // divided into runs.
    std::vector<juce::String> lineTexts (const emoji::Layout& layout)
    {
        std::vector<juce::String> out;
        for (const auto& line : layout.lines)
        {
            juce::String text;
            for (const auto& run : line.runs)
                text += run.text;
            out.push_back (text);
        }
        return out;
    }
};

TEST_F (EmojiLayoutTest, KoreanWrapsAtSpacesAndBreaksAWordOnlyWhenItAloneIsTooWide)
{
    // The file player's hint at a width where the last word once lost its last syllable.
    const auto hint = u ("파일을 열면 내 소리와 섞여 모두에게 들려요");
    // Room for all but the final syllable, with half a pixel to spare for rounding. Breaking by
    // syllable would leave 요 alone on the second line; instead the whole last word has to move
    // down.
    const float upToLastWord = font.getStringWidthFloat (u ("파일을 열면 내 소리와 섞여 모두에게 들려")) + 0.5f;
    EXPECT_EQ (lineTexts (emoji::layoutText (hint, font, upToLastWord)),
               (std::vector<juce::String> { u ("파일을 열면 내 소리와 섞여 모두에게"), u ("들려요") }));

    // This word is wider than the line even on its own, so it splits by syllable: five syllables
    // at two per line give 2, 2 and 1.
    const float twoSyllables = font.getStringWidthFloat (u ("가나")) + 0.5f;
    EXPECT_EQ (lineTexts (emoji::layoutText (u ("가나다라마"), font, twoSyllables)),
               (std::vector<juce::String> { u ("가나"), u ("다라"), u ("마") }));
    // The limit has room for 웃 after the space, yet the break falls at the space, so words next to
    // single jamo letters are kept whole too.
    EXPECT_EQ (lineTexts (emoji::layoutText (u ("ㅋㅋㅋ 웃겨"), font, font.getStringWidthFloat (u ("ㅋㅋㅋ 웃")) + 0.5f)),
               (std::vector<juce::String> { u ("ㅋㅋㅋ"), u ("웃겨") }));

    // Ideographs still break between any two characters.
    const float twoIdeographs = font.getStringWidthFloat (u ("漢字")) + 0.5f;
    EXPECT_EQ (lineTexts (emoji::layoutText (u ("漢字漢字"), font, twoIdeographs)).size(), 2u);
}

TEST_F (EmojiLayoutTest, LongWordsBreakAnywhereAndSpacesFollowTheRules)
{
    const auto word = emoji::layoutText ("mmmmmmmmmm", font, font.getStringWidthFloat ("mmm") + 0.5f);
    EXPECT_EQ (lineTexts (word), (std::vector<juce::String> { "mmm", "mmm", "mmm", "m" }));

    // The limit fits "one two" but not the space after it. That space neither pushes "two" down
    // nor starts the next line.
    const float limit = font.getStringWidthFloat ("one two") + 0.5f;
    const auto soft = emoji::layoutText ("one two three", font, limit);
    EXPECT_EQ (lineTexts (soft), (std::vector<juce::String> { "one two", "three" })); // leading space dropped
    EXPECT_FLOAT_EQ (soft.lines[0].width, font.getStringWidthFloat ("one two"));     // trailing space not counted

    // 500 is far wider than the text, so the line feed causes the only break.
    const auto hard = emoji::layoutText ("one\n  two", font, 500.0f);
    EXPECT_EQ (lineTexts (hard), (std::vector<juce::String> { "one", "  two" }));     // kept after a line feed

    // A limit of 0 turns wrapping off: one line comes back and the line feed becomes a space.
    const auto single = emoji::layoutText ("a\nb", font, 0.0f);
    EXPECT_EQ (lineTexts (single), (std::vector<juce::String> { "a b" }));
}

TEST_F (EmojiLayoutTest, EmojiTakeTheirFixedAdvance)
{
    const auto layout = emoji::layoutText (u ("hi \U0001F44D\U0001F3FD!"), font, 0.0f);
    ASSERT_EQ (layout.lines.size(), 1u);
    const auto& runs = layout.lines[0].runs;
    // Two runs cover the three characters before the thumb, which therefore starts at 3. The thumb
    // and its skin tone share one run, and the exclamation mark is the fourth.
    ASSERT_EQ (runs.size(), 4u);
    EXPECT_TRUE (runs[2].isEmoji);
    EXPECT_EQ (runs[2].start, 3);
    // The width follows from the text size alone: at 13 points it is 15.6.
    EXPECT_FLOAT_EQ (runs[2].width, 1.2f * font.getHeightInPoints());

    auto face = emoji::makeEmojiAware (fonts->typefaceFor (400));
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face->getGlyphPositions (u ("a\U0001F44D\U0001F3FD"), glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 3);
    EXPECT_EQ (glyphs[1], 0x7FFF0001);
    EXPECT_EQ (glyphs[2], 0x7FFF0002);
    // offsets has one more entry than glyphs, so offsets[3] is the end of the text and the
    // difference is the joint advance of both emoji characters. A typeface reports offsets for a
    // height of 1, hence the points factor in place of a font size.
    EXPECT_FLOAT_EQ (offsets[3] - offsets[1], 1.2f * face->getHeightToPointsFactor());
    EXPECT_EQ (emoji::makeEmojiAware (nullptr), nullptr);
}

TEST (EmojiRenderTest, ThumbWithSkinToneIsAColouredImage)
{
    const auto image = emoji::clusterImage (u ("\U0001F44D\U0001F3FD"), 48);
    ASSERT_TRUE (image.isValid());
    EXPECT_LE (image.getWidth(), 4 * 48);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int coloured = 0;
    // Counts pixels that are more than half opaque and clearly saturated. A glyph drawn in black
    // or grey has no saturation and would add nothing, and faint edge pixels are left out.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = pixels.getPixelColour (x, y); c.getAlpha() > 128 && c.getSaturation() > 0.3f)
                ++coloured;
    EXPECT_GT (coloured, 200);
    EXPECT_FALSE (emoji::clusterImage (u ("\U000F0000"), 48).isValid()); // no glyph: null, cached
}

// A fontconfig that knows no fonts, in a fresh process so the renderer looks the font up anew.
TEST (EmojiRenderDeathTest, MissingEmojiFontGivesNullImages)
{
    // The threadsafe style starts the test program again for the child. A plain fork would inherit
    // a font that an earlier test had already looked up, and the empty configuration would come
    // too late.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The environment change stays in the child, and the result comes back as its exit code, 0 for
    // a null image. FONTCONFIG_FILE has to be set before the first render, because that is when
    // the font is looked up.
    EXPECT_EXIT (
        {
            const auto folder = ravu::test::uniqueTempFolder ("ravu-fontconfig");
            folder.createDirectory();
            const auto config = folder.getChildFile ("fonts.conf");
            config.replaceWithText ("<?xml version=\"1.0\"?><fontconfig><cachedir>" + folder.getFullPathName()
                                    + "</cachedir></fontconfig>");
            ::setenv ("FONTCONFIG_FILE", config.getFullPathName().toRawUTF8(), 1);
            const bool blank = ! emoji::EmojiRenderer::render (u ("\U0001F44D"), 32).isValid();
            folder.deleteRecursively();
            std::exit (blank ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}

} // namespace
