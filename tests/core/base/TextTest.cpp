#include "core/base/Text.h"

#include "support/LocaleTest.h"

#include <gtest/gtest.h>

namespace
{

using namespace ravu::core;
using ravu::test::LocaleTest;

juce::String u8 (const char* text) { return juce::String::fromUTF8 (text); }

class Text : public LocaleTest
{
};

TEST_P (Text, TrimsUnicodeWhiteSpaceOnly)
{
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
        EXPECT_EQ (text::trim (u8 (c.in)), u8 (c.out)) << c.in;

    EXPECT_TRUE (text::isBlank (u8 ("\u3000 ")));
    EXPECT_FALSE (text::isBlank (u8 ("\u3000.")));
}

TEST_P (Text, CaseMappingIsAsciiOrTabled)
{
    EXPECT_EQ (text::toLowerAscii (u8 ("AbÇİK")), u8 ("abÇİk"));
    EXPECT_EQ (text::toUpperAscii (u8 ("abçſ")), u8 ("ABçſ"));
    EXPECT_TRUE (text::startsWithIgnoringAsciiCase ("HtTpS://x", "https://"));
    EXPECT_FALSE (text::startsWithIgnoringAsciiCase (u8 ("httpſ://x"), "https://"));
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
        const int result = text::compareNaturalIgnoringCase (u8 (c.a), u8 (c.b));
        EXPECT_EQ ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
        const int reverse = text::compareNaturalIgnoringCase (u8 (c.b), u8 (c.a));
        EXPECT_EQ ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

INSTANTIATE_TEST_SUITE_P (Locales, Text, ::testing::ValuesIn (ravu::test::locales), ravu::test::localeName);

} // namespace
