/*
 * Runs the text helpers against tables of literal cases: trimming, case mapping, natural ordering
 * and UTF-8 validation. The Text tests are parameterised, so the same expectations must hold under
 * the locales that the last statement hands in, while the Utf8 test runs once. Inputs with
 * characters beyond ASCII pass through utf8() before they reach a helper, and loops print the
 * failing row, so a broken case can be found without a debugger.
 */
#include "core/base/Text.h"

#include "support/LocaleTest.h"

#include <gtest/gtest.h>

namespace
{

using namespace ravu::core;
using ravu::core::text::utf8;
using ravu::test::LocaleTest;

class Text : public LocaleTest
{
};

TEST_P (Text, TrimsUnicodeWhiteSpaceOnly)
{
    // Only the ends are cut: the space inside "a b" has to survive. The second row strings many
    // Unicode spaces together around one x, so a single code point that trim does not know leaves
    // a residue and fails the row.
    const struct
    {
        const char *in, *out;
    } cases[] = {
        { " \t\r\n a b \v\f", "a b" },
        { "\xc2\x85\xc2\xa0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000x\u3000", "x" },
        { "\u200bx\u200b", "\u200bx\u200b" }, // a zero-width space is no white space
        { "\u3000 \u3000", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (text::trim (utf8 (c.in)), utf8 (c.out)) << c.in;

    EXPECT_TRUE (text::isBlank (utf8 ("\u3000 ")));
    EXPECT_FALSE (text::isBlank (utf8 ("\u3000.")));
}

TEST_P (Text, CaseMappingIsAsciiOrTabled)
{
    // A and K change while Ç and İ stay as they are, since the mapping must not reach beyond A to
    // Z whatever the locale says.
    EXPECT_EQ (text::toLowerAscii (utf8 ("AbÇİK")), utf8 ("abÇİk"));
    EXPECT_EQ (text::toUpperAscii (utf8 ("abçſ")), utf8 ("ABçſ"));
    EXPECT_TRUE (text::startsWithIgnoringAsciiCase ("HtTpS://x", "https://"));
    // Unicode case folding equates ſ with s; this comparison must not, or a look-alike scheme
    // would count as https.
    EXPECT_FALSE (text::startsWithIgnoringAsciiCase (utf8 ("httpſ://x"), "https://"));
    // A text shorter than the prefix is no match.
    EXPECT_FALSE (text::startsWithIgnoringAsciiCase ("http", "https://"));

    const struct
    {
        juce::juce_wchar in, out;
    } upper[] = {
        { 'a', 'A' }, { 'Z', 'Z' }, { 0xE9, 0xC9 }, { 0xF7, 0xF7 }, { 0xFF, 0x178 }, { 0x101, 0x100 }, { 0x100, 0x100 },
        { 0x13A, 0x139 }, { 0x17E, 0x17D }, { 0x131, 0x131 }, { 0x17F, 0x17F }, { 0x3C2, 0x3A3 }, { 0x3C9, 0x3A9 },
        { 0x436, 0x416 }, { 0x451, 0x401 }, { 0xFF41, 0xFF21 }, { 0xAC00, 0xAC00 },
    };
    for (const auto& c : upper)
        EXPECT_EQ (text::toUpperSimple (c.in), c.out) << std::hex << (int) c.in;
}

TEST_P (Text, NaturalOrderWithoutCase)
{
    // Digit runs compare by value, so "10" follows "2"; at equal value the one with more leading
    // zeros comes first, as "x007" before "x07". A run of white space counts as one space, and "_"
    // sorts before letters.
    const struct
    {
        const char *a, *b;
        int sign;
    } cases[] = {
        { "a", "A", 0 },        { "A", "B", -1 },     { "a", "B", -1 },     { "10", "2", 1 },
        { "Abc 10", "aBC 2", 1 }, { "Abc 1", "aBC 2", -1 }, { "x01", "x1", -1 }, { "x007", "x07", -1 },
        { "a  b", "a b", 0 },   { "a\u3000b", "a b", 0 }, { "ab", "a b", 1 }, { "_a", "a", -1 },
        { "é", "z", 1 },        { "É", "é", 0 },      { "한", "z", 1 },      { "ж", "Ж", 0 },
        { "", "a", -1 },        { "", "", 0 },
    };
    for (const auto& c : cases)
    {
        // The size of the result is left open, so both directions are reduced to -1, 0 or 1 before
        // comparing.
        const int result = text::compareNaturalIgnoringCase (utf8 (c.a), utf8 (c.b));
        EXPECT_EQ ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, which sorting relies on.
        const int reverse = text::compareNaturalIgnoringCase (utf8 (c.b), utf8 (c.a));
        EXPECT_EQ ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST (Utf8, AcceptsOnlyWellFormedShortestSequences)
{
    // The size is given apart from the bytes because a row contains a NUL. Literals such as
    // "\xed\xa0\x80" "abc" are split because a hex escape would otherwise swallow the a, b and c
    // as further digits.
    const struct
    {
        const char* bytes;
        size_t size;
        bool valid;
    } cases[] = {
        { "", 0, true },
        { "abc", 3, true },
        { "a\0b", 3, true },
        { "\x7f\xc2\x80\xdf\xbf", 5, true },
        { "\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf", 12, true },
        { "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", 8, true },
        { "\xed\x95\x9c", 3, true },                 // a Hangul syllable
        { "\xc1\x81\xc1\x82\xc1\x83", 6, false },  // "ABC" in overlong two-byte forms
        { "\xc0\x80", 2, false },                     // an overlong NUL
        { "\xe0\x9f\xbf", 3, false },                // overlong three-byte form
        { "\xf0\x8f\xbf\xbf", 4, false },           // overlong four-byte form
        { "\xed\xa0\x80" "abc", 6, false },          // a lone high surrogate
        { "\xed\xbf\xbf", 3, false },                // a lone low surrogate
        { "\xf4\x90\x80\x80", 4, false },           // above U+10FFFF
        { "\xf5\x80\x80\x80", 4, false },
        { "\xff", 1, false },
        { "\x80", 1, false },                          // a stray continuation byte
        { "\xe2\x82", 2, false },                     // cut off at the end
        { "\xe2\x82" "a", 3, false },                 // cut off before a character
        { "\xf0\x9f\x98", 3, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (text::isValidUtf8 (c.bytes, c.size), c.valid) << juce::String::toHexString (c.bytes, (int) c.size);
}

// Supplies the parameters for the TEST_P bodies above; the second argument must match the
// fixture's name.
INSTANTIATE_TEST_SUITE_P (Locales, Text, ::testing::ValuesIn (ravu::test::locales), ravu::test::localeName);

} // namespace
