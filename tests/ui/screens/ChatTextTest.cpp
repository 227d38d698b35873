/*
 * Checks the text side of the chat against tables of inputs and expected results: finding links,
 * turning them into URLs, finding where an emoji ends, wrapping lines and writing the time.
 * Wrapping is measured with a fake font of 10 px per character, so the expected breaks can be
 * worked out by hand. The layout tests use real fonts and feed the links found in a text into the
 * layout, then read the result back from run colours or drawn pixels. Positions count code points,
 * not bytes.
 */
#include "ui/screens/ChatText.h"

#include "support/Utf8.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

using namespace ravu::ui;

namespace
{

using ravu::test::u;

std::vector<juce::String> linkTexts (const juce::String& text)
{
    std::vector<juce::String> out;
    for (const auto& link : findChatLinks (text))
        out.push_back (text.substring (link.start, link.end));
    return out;
}

struct LinkCase
{
    const char* text;
    std::vector<const char*> links;
};

TEST (ChatLinks, FindsLinksByTheirEdgeRules)
{
    // The edges matter as much as the middle: a closing bracket stays when its partner is inside
    // the link and goes when it is not, and sentence punctuation at the end is dropped. A www
    // start counts only when no letter, digit, slash or dot stands right before it.
    const LinkCase cases[] = {
        { "see https://a.example/x(y) now", { "https://a.example/x(y)" } },
        { "(https://a.example/x).", { "https://a.example/x" } },
        { "go to www.example.com.", { "www.example.com" } },
        { "awww.example.com", {} },
        { "1www.example.com /www.example.com .www.example.com", {} },
        { "www.example", {} },
        { "www.", {} },
        { "https://", {} },
        { "HTTPS://A.EXAMPLE/Q?x=1", { "HTTPS://A.EXAMPLE/Q?x=1" } },
        { "http://a.example\xF0\x9F\x98\x80 after", { "http://a.example" } },
        { "<https://a.example/b>\"https://c.example\"", { "https://a.example/b", "https://c.example" } },
        { "https://a.example/x!?;:' and http://b.example\xE2\x80\xA6", { "https://a.example/x", "http://b.example" } },
        { "https://a.example/%ED%95%9C https://b.example/\xED\x95\x9C", { "https://a.example/%ED%95%9C", "https://b.example/\xED\x95\x9C" } },
        { "ftp://a.example mailto:x@y.example", {} },
    };
    for (const auto& c : cases)
    {
        std::vector<juce::String> expected;
        for (auto* l : c.links)
            expected.push_back (u (l));
        EXPECT_EQ (linkTexts (u (c.text)), expected) << c.text;
    }
}

TEST (ChatLinks, UrlsGetOneSchemeAndEscapes)
{
    const std::pair<const char*, const char*> cases[] = {
        { "HTTP://A.example/x", "HTTP://A.example/x" },
        { "www.example.com/a b", "https://www.example.com/a%20b" },
        { "https://a.example/\xC3\xBC", "https://a.example/%C3%BC" },
        { "https://a.example/%41?q=[1]&r=~", "https://a.example/%41?q=[1]&r=~" },
        { "javascript:alert(1)", "https://javascript:alert(1)" },
    };
    for (const auto& [text, url] : cases)
        EXPECT_EQ (linkUrl (u (text)), u (url)) << text;
}

TEST (ChatLinks, EmojiClustersEndWhereTheyShould)
{
    struct Case { const char* text; int index; int end; };
    // The end is exclusive, and a result equal to the index means that no emoji starts there. The
    // thumb with its skin tone gives 2, leaving out the exclamation mark after it.
    const Case cases[] = {
        { "a", 0, 0 },
        { "\xF0\x9F\x87\xB0\xF0\x9F\x87\xB7", 0, 2 },                          // flag: two regional indicators
        { "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 0, 5 }, // family joined with ZWJ
        { "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", 0, 2 },                          // skin tone modifier
        { "1\xEF\xB8\x8F\xE2\x83\xA3", 0, 3 },                                   // keycap
        { "\xE2\x9D\xA4", 0, 1 },                                                // U+2764 alone
        { "x\xF0\x9F\x98\x80", 1, 2 },
        { "", 0, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (emojiClusterEnd (u (c.text), c.index), c.end) << c.text;
}

/** Every code point is 10 px wide. */
float tenEach (const juce::String& s) { return 10.0f * (float) s.length(); }

TEST (ChatWrap, WrapsWordsAndNeverSplitsClusters)
{
    struct Case { const char* text; float width; const char* wrapped; };
    // The odd pixel in the widths keeps the limit off an exact multiple of 10. With 61, "aa bb"
    // takes 50 and fits, while adding " cc" makes 80 and breaks. In the flag case "abc" takes 30
    // and the flag's two code points 20 more, which is over 41, so the whole flag moves down.
    const Case cases[] = {
        { "aa bb cc", 61.0f, "aa bb\ncc" },
        { "aa   bb", 51.0f, "aa\nbb" },
        { "aa\n  bb", 100.0f, "aa\n  bb" },
        { "abcdefgh", 41.0f, "abcd\nefgh" },
        { "ab cdefghij", 41.0f, "ab c\ndefg\nhij" },
        { "abc\xF0\x9F\x87\xB0\xF0\x9F\x87\xB7" "def", 41.0f, "abc\n\xF0\x9F\x87\xB0\xF0\x9F\x87\xB7" "de\nf" },
        { "a\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9" "bcdefghi", 61.0f, "a\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9" "bc\ndefghi" },
    };
    for (const auto& c : cases)
    {
        const auto r = chatWrap (u (c.text), tenEach, c.width, {});
        EXPECT_EQ (r.text, u (c.wrapped)) << c.text;
        // The map has one entry per source position plus one for the end, so an end of text can be
        // mapped as well.
        EXPECT_EQ ((int) r.indexMap.size(), u (c.text).length() + 1);
        EXPECT_EQ (r.indexMap.back(), r.text.length());
    }
}

TEST (ChatWrap, ALongWordWrapsCharacterByCharacter)
{
    const auto word = juce::String::repeatedString ("x", 300);
    const auto r = chatWrap (word, tenEach, 101.0f, {});
    const auto lines = juce::StringArray::fromLines (r.text);
    ASSERT_EQ (lines.size(), 30);
    for (const auto& line : lines)
        EXPECT_EQ (line.length(), 10);
    // The map has to step over the inserted breaks: source index 10 is the first x of the second
    // line and sits at 11, after the newline at 10.
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ (r.text[r.indexMap[(size_t) i]], 'x');
}

TEST (ChatWrap, LinkEdgesAreBreakPoints)
{
    const auto text = u ("abhttps://x.y");
    // The text is 13 characters, 130 px, and the link alone 110. Without the edge at 2 as a break
    // point, the first line would take 12 characters and cut the link.
    const auto r = chatWrap (text, tenEach, 121.0f, { 2, text.length() });
    EXPECT_EQ (r.text, u ("ab\nhttps://x.y"));
    EXPECT_EQ (r.indexMap[2], 3);
}

struct ChatLayoutTest : ::testing::Test
{
    juce::SharedResourcePointer<theme::Fonts> fonts;
};

TEST_F (ChatLayoutTest, OnlyTheFirst64LinksAreTagged)
{
    juce::String text;
    // More links than can be tagged; the finder still has to return all 70, as the limit belongs
    // to the layout.
    for (int i = 0; i < 70; ++i)
        text << "https://e" << i << ".example ";
    const auto links = findChatLinks (text);
    ASSERT_EQ (links.size(), 70u);
    const auto layout = chatTextLayout (text, 300.0f, palette::ink, 15.0f, 400, links, juce::Justification::topLeft, 0.0f);
    // A set, because a link broken over lines can have several runs with the same tag.
    std::set<int> tags;
    for (int li = 0; li < layout.getNumLines(); ++li)
        for (auto* run : layout.getLine (li).runs)
            if (linkTagOf (run->colour) >= 0)
                tags.insert (linkTagOf (run->colour));
    EXPECT_EQ ((int) tags.size(), maxTaggedLinks);
    EXPECT_EQ (*tags.rbegin(), maxTaggedLinks - 1);
    EXPECT_EQ (linkTagOf (palette::ink), -1);
}

TEST_F (ChatLayoutTest, ASignNoEmojiFaceHasIsDrawnAsTextInItsRunsColour)
{
    // A flat after a link: the sign takes the colour of the ordinary text it stands in.
    const auto text = u ("https://e.example E\xE2\x99\xAD");
    const auto links = findChatLinks (text);
    juce::String wrapped;
    const auto layout = chatTextLayout (text, 300.0f, juce::Colours::red, 15.0f, 400, links, juce::Justification::topLeft, 0.0f, &wrapped);
    juce::Image image (juce::Image::ARGB, 300, 30, true);
    {
        juce::Graphics g (image);
        // Blue is a decoy: a sign drawn in the current colour instead of its run's would be
        // counted under other.
        g.setColour (juce::Colours::blue);
        drawChatEmoji (g, layout, wrapped, theme::emojiFont (400, 15.0f), { 0, 0, 300, 30 });
    }
    int red = 0, other = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 0)
                ++(c.getRed() > 0 && c.getGreen() == 0 && c.getBlue() == 0 ? red : other);
    EXPECT_GT (red, 5);
    EXPECT_EQ (other, 0);
}

TEST (ChatTime, TwelveHourClockWithMorningAndAfternoon)
{
    struct Case { int hour; int minute; const char* text; };
    const Case cases[] = {
        { 0, 0, "오전 12:00" }, { 0, 5, "오전 12:05" }, { 9, 30, "오전 9:30" },
        { 11, 59, "오전 11:59" }, { 12, 0, "오후 12:00" }, { 13, 7, "오후 1:07" }, { 23, 59, "오후 11:59" },
    };
    for (const auto& c : cases)
    {
        // Months count from 0, so this is 2 January, and the last argument makes it local time,
        // the clock the text is expected to show.
        const juce::Time t (2026, 0, 2, c.hour, c.minute, 0, 0, true);
        EXPECT_EQ (chatTimeText (t.toMilliseconds()), u (c.text));
    }
}

} // namespace
