/*
 * Checks formatting and parsing of UTC times as milliseconds since 1970. Two tables hold the
 * expected pairs, and a third test sends times through both functions. These run once for each
 * locale in the list, since neither function may depend on it; the extreme values are tried once,
 * outside the fixture.
 */
#include "core/base/IsoTime.h"
#include "core/base/Text.h"

#include "support/LocaleTest.h"

#include <gtest/gtest.h>

#include <limits>

using ravu::core::text::utf8;
using ravu::core::formatIsoTime;
using ravu::core::parseIsoTime;

namespace
{
constexpr int64_t leapDay2000 = 951782400000; // 2000-02-29T00:00:00Z

struct FormatCase
{
    int64_t millis;
    const char* text;
};

// Milliseconds are dropped towards the past, not towards zero: -1 belongs to the second before
// 1970, and -1001 to the one before that.
const FormatCase formatCases[] = {
    { 0, "1970-01-01T00:00:00Z" },
    { 999, "1970-01-01T00:00:00Z" },
    { -1, "1969-12-31T23:59:59Z" },
    { -1000, "1969-12-31T23:59:59Z" },
    { -1001, "1969-12-31T23:59:58Z" },
    { leapDay2000, "2000-02-29T00:00:00Z" },
    { leapDay2000 - 1, "2000-02-28T23:59:59Z" },
    { 1709251199000, "2024-02-29T23:59:59Z" },
    { 4102444800000, "2100-01-01T00:00:00Z" },
    { -62135596800000, "0001-01-01T00:00:00Z" },
};

// No accepted row has this value, so it can mark refusal in the same field as the expected time.
constexpr int64_t unread = std::numeric_limits<int64_t>::min(); // the text does not read

struct ParseCase
{
    const char* text; // UTF-8
    int64_t millis;
};

// A field that starts with a character that is no digit reads as 0 instead of failing, where 0 is
// in range. So U+3000 before 999 gives year 0, and a Hangul syllable before 000 gives 29 February
// of year 0, which counts as a leap year. A month or day read that way would be refused.
const ParseCase parseCases[] = {
    { "2000-02-29T00:00:00Z", leapDay2000 },
    { "2000-02-29T00:00:00.5Z", leapDay2000 + 500 },
    { "2000-02-29T00:00:00.05Z", leapDay2000 + 50 },
    { "2000-02-29T00:00:00.123456Z", leapDay2000 + 123 },
    { "2000-02-29T00:00:00.Z", leapDay2000 },
    { "2000-02-29T00:00:00xZ", leapDay2000 },
    { "2000-02-29T01:02:03Z", leapDay2000 + 3723000 },
    { "1969-12-31T23:59:59Z", -1000 },
    { "1970-01-01T00:00:00Z", 0 },
    { "2000-02-29T00:00: 7Z", leapDay2000 + 7000 },
    { "2000-02-29T00:00:00", unread },
    { "2000-02-29T00:00:00+09:00", unread },
    { "2000-02-29 00:00:00Z", unread },
    { "2000/02/29T00:00:00Z", unread },
    { "2000-02-29T00:00Z", unread },
    { "", unread },
    { "2000-02-29T00:00:00z", unread },
    // Only ASCII white space is skipped before a field, whatever the locale says of U+3000.
    { "\xe3\x80\x80" "999-01-01T00:00:00Z", -62167219200000 },
    { "2000-02-29T00:00:\xc2\xa0" "7Z", leapDay2000 },
    // Positions and the fraction's three digits count characters, not bytes.
    { "2000-02-29T00:00:00.5\xed\x95\x9cZ", leapDay2000 + 5 },
    { "\xed\x95\x9c" "000-02-29T00:00:00Z", -62162121600000 },
    // Every field within its range; the day within its month, leap years counted.
    { "2000-13-01T00:00:00Z", unread },
    { "2000-00-10T00:00:00Z", unread },
    { "2000-01-00T00:00:00Z", unread },
    { "2000-01-32T00:00:00Z", unread },
    { "2000-04-31T00:00:00Z", unread },
    { "2001-02-29T00:00:00Z", unread },
    { "1900-02-29T00:00:00Z", unread },
    { "2000-02-30T00:00:00Z", unread },
    { "2000-02-29T24:00:00Z", unread },
    { "2000-02-29T00:60:00Z", unread },
    { "2000-02-29T00:00:60Z", unread },
    { "2000-02-29T-1:00:00Z", unread },
    { "2000-02-29T00:00:00.-5Z", unread },
    { "0000-13-45T99:99:99Z", unread },
    { "2000-12-31T23:59:59.999Z", 978307199999 },
    { "1900-02-28T00:00:00Z", -2203977600000 },
    { "2024-02-29T23:59:59Z", 1709251199000 },
};

class IsoTimeInLocale : public ravu::test::LocaleTest
{
};
} // namespace

TEST_P (IsoTimeInLocale, FormatsUtcTexts)
{
    for (const auto& c : formatCases)
        EXPECT_EQ (formatIsoTime (c.millis), c.text) << c.millis;
}

TEST_P (IsoTimeInLocale, ParsesTheAcceptedFormOnly)
{
    for (const auto& c : parseCases)
    {
        const auto text = utf8 (c.text);
        // Any value no row expects would do; it shows that a refused text leaves the output
        // untouched.
        int64_t millis = 42;
        EXPECT_EQ (parseIsoTime (text, millis), c.millis != unread) << c.text;
        EXPECT_EQ (millis, c.millis != unread ? c.millis : 42) << c.text;
        // This form returns 0 for a refused text, the same as for 1970-01-01T00:00:00Z.
        EXPECT_EQ (parseIsoTime (text), c.millis != unread ? c.millis : 0) << c.text;
    }
}

TEST_P (IsoTimeInLocale, ParsingAFormattedTextGivesBackTheSecond)
{
    // The remainder is made non-negative before it is taken off, because % keeps the sign. For
    // -86400001 it is -1, then 999, which gives -86401000, the start of that second.
    for (const int64_t millis : { int64_t { 1 }, int64_t { 1234567890123 }, int64_t { -86400001 }, leapDay2000 + 86399999 })
        EXPECT_EQ (parseIsoTime (formatIsoTime (millis)), millis - ((millis % 1000) + 1000) % 1000) << millis;
}

INSTANTIATE_TEST_SUITE_P (Locales, IsoTimeInLocale, ::testing::ValuesIn (ravu::test::locales), ravu::test::localeName);

TEST (IsoTime, ExtremeValuesAreFormattedWithoutFault)
{
    // Only the ending is checked, as these years lie far beyond four digits.
    EXPECT_TRUE (formatIsoTime (std::numeric_limits<int64_t>::max()).endsWith ("Z"));
    EXPECT_TRUE (formatIsoTime (std::numeric_limits<int64_t>::min()).endsWith ("Z"));
}
