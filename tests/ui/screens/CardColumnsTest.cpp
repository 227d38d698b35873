#include "ui/screens/CardColumns.h"
#include "ui/screens/JamScreen.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

juce::String ids (const std::vector<juce::StringArray>& columns)
{
    juce::StringArray parts;
    for (const auto& c : columns)
        parts.add (c.joinIntoString (","));
    return parts.joinIntoString ("|");
}

TEST (CardColumns, Placement)
{
    CardColumns columns;
    EXPECT_EQ (ids (columns.assign ({ { "a", 100 }, { "b", 50 }, { "c", 80 } }, 3)), "a|b|c");
    // a new room goes to the shortest column, the leftmost on ties
    EXPECT_EQ (ids (columns.assign ({ { "a", 100 }, { "b", 50 }, { "c", 80 }, { "d", 10 } }, 3)), "a|b,d|c");
    // the middle column empties: the third closes up into the second, and stays there
    EXPECT_EQ (ids (columns.assign ({ { "a", 100 }, { "c", 80 } }, 3)), "a|c|");
    EXPECT_EQ (ids (columns.assign ({ { "a", 100 }, { "c", 80 }, { "e", 5 } }, 3)), "a|c|e");
    // a card keeps its column when an earlier card grows
    EXPECT_EQ (ids (columns.assign ({ { "a", 900 }, { "c", 80 }, { "e", 5 }, { "f", 1 } }, 3)), "a|c|e,f");
    // a new column count starts over
    EXPECT_EQ (ids (columns.assign ({ { "a", 900 }, { "c", 80 }, { "e", 5 }, { "f", 1 } }, 2)), "a|c,e,f");
    columns.clear();
    EXPECT_EQ (ids (columns.assign ({ { "f", 1 }, { "a", 900 } }, 2)), "f|a");
}

TEST (JamScreenPanel, ClampPanelWidth)
{
    struct Case
    {
        bool plugin;
        int available, requested, expected;
    };
    const Case cases[] = {
        { false, 1400, 100, 320 },  // below the minimum
        { false, 1400, 500, 500 },
        { false, 1400, 900, 700 },  // half of the available width
        { false, 1200, 900, 569 },  // available - 631 is the tighter limit
        { false, 600, 900, 320 },   // the maximum never drops below the minimum
        { true, 1000, 100, 240 },
        { true, 1000, 300, 300 },
        { true, 1000, 900, 369 },
        { true, 500, 400, 240 },
        { true, 1001, 900, 370 },   // round (500.5) = 501 > 370
    };
    for (const auto& c : cases)
        EXPECT_EQ (JamScreen::clampPanelWidth (c.plugin, c.available, c.requested), c.expected)
            << (c.plugin ? "plug-in " : "program ") << c.available << " " << c.requested;
}

TEST (JamScreenKeys, HangulJamoReadAsTheirLatinKeys)
{
    struct Case
    {
        juce::juce_wchar in, out;
    };
    const Case cases[] = {
        { 0x3161, 'm' }, // ㅡ
        { 0x315C, 'n' }, // ㅜ
        { 0x1173, 'm' }, // conjoining ㅡ
        { 0x116E, 'n' }, // conjoining ㅜ
        { 0x1100, 'r' }, // conjoining initial ㄱ
        { 0x11AB, 's' }, // conjoining final ㄴ
        { 0x3163, 'l' },
        { 0x3158, 0 },   // ㅘ takes two keys
        { 'M', 'm' },
        { 'x', 'x' },
    };
    for (const auto& c : cases)
        EXPECT_EQ (JamScreen::shortcutCharacter (c.in), c.out) << (int) c.in;
}

} // namespace
} // namespace ravu::ui
