/*
 * Converts between milliseconds since 1970 in UTC and text such as 2024-02-29T12:30:05Z, with
 * integer arithmetic alone. Both directions pass through a day number, for which daysFromCivil and
 * civilFromDays are each other's inverse. Parsing keeps a fraction to the millisecond but
 * formatting writes whole seconds, so a round trip through text drops the milliseconds.
 */
#include "core/base/IsoTime.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace ravu::core
{
namespace
{
// Rounds down where C++ division rounds towards zero. Times before 1970 need this: -1 ms becomes
// second -1, then day -1 and second 86399, which is 1969-12-31T23:59:59Z.
int64_t floorDiv (int64_t a, int64_t b) noexcept
{
    const auto q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Proleptic Gregorian calendar over 400-year eras of 146097 days; day 0 is 1970-01-01.
int64_t daysFromCivil (int64_t y, int64_t m, int64_t d) noexcept
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2 ? 1 : 0;
    const auto era = floorDiv (y, 400);
    const auto yoe = y - era * 400;
    const auto doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const auto doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 2000-03-01 the era is 5 and doe is 0, so the result is 730485 - 719468 = 11017.
    return era * 146097 + doe - 719468;
}

bool isLeapYear (int64_t y) noexcept
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int64_t daysInMonth (int64_t year, int64_t month) noexcept
{
    constexpr int64_t days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // The month must be 1 to 12, as it indexes the table.
    return month == 2 && isLeapYear (year) ? 29 : days[month - 1];
}

struct CivilDate
{
    int64_t year;
    int month;
    int day;
};

CivilDate civilFromDays (int64_t z) noexcept
{
    z += 719468;
    const auto era = floorDiv (z, 146097);
    const auto doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. On an era's last day, 146096 - 100 + 4 - 1 =
    // 145999 gives year 399; without the last term it would give 400.
    const auto yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const auto doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const auto mp = (5 * doy + 2) / 153;
    const auto day = static_cast<int> (doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March as 0, so 10 and 11 are January and February, which fall in the
    // next calendar year.
    const auto month = static_cast<int> (mp < 10 ? mp + 3 : mp - 9);
    return { yoe + era * 400 + (month <= 2 ? 1 : 0), month, day };
}

bool isAsciiSpace (char32_t c) noexcept
{
    return c == U' ' || (c >= U'\t' && c <= U'\r');
}

// A leading integer as the C library's atol reads one in the "C" locale: ASCII white space,
// an optional sign, then digits. Callers pass at most a few characters, so nothing overflows.
int64_t leadingInteger (const std::u32string_view field) noexcept
{
    size_t i = 0;
    while (i < field.size() && isAsciiSpace (field[i]))
        ++i;

    bool negative = false;
    if (i < field.size() && (field[i] == U'+' || field[i] == U'-'))
        negative = field[i++] == U'-';

    int64_t value = 0;
    for (; i < field.size() && field[i] >= U'0' && field[i] <= U'9'; ++i)
        value = value * 10 + (field[i] - U'0');

    return negative ? -value : value;
}
} // namespace

juce::String formatIsoTime (int64_t millisSinceEpoch)
{
    const auto seconds = floorDiv (millisSinceEpoch, 1000);
    const auto days = floorDiv (seconds, 86400);
    const auto secondOfDay = static_cast<int> (seconds - days * 86400);
    const auto date = civilFromDays (days);

    char text[64];
    std::snprintf (text, sizeof (text), "%04lld-%02d-%02dT%02d:%02d:%02dZ",
                   static_cast<long long> (date.year), date.month, date.day,
                   secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return juce::String (text);
}

bool parseIsoTime (const juce::String& text, int64_t& millis)
{
    std::u32string chars;
    // Unpacked into code points so that the fixed positions below count characters, not bytes.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        chars.push_back (static_cast<char32_t> (p.getAndAdvance()));

    // 20 characters is the form without a fraction, so index 19 exists once this passes.
    if (chars.size() < 20 || chars[4] != U'-' || chars[7] != U'-' || chars[10] != U'T'
        || chars[13] != U':' || chars[16] != U':' || chars.back() != U'Z')
        return false;

    const std::u32string_view view (chars);
    const auto field = [&] (size_t from, size_t count) { return leadingInteger (view.substr (from, count)); };

    int64_t fraction = 0;
    if (chars[19] == U'.')
    {
        // The padding makes three digits certain: ".5Z" reads as 500, and ".123456Z" is cut to
        // 123.
        auto digits = std::u32string (view.substr (20, view.find (U'Z', 20) - 20)) + U"000";
        fraction = leadingInteger (std::u32string_view (digits).substr (0, 3));
    }

    const auto year = field (0, 4), month = field (5, 2), day = field (8, 2);
    const auto hour = field (11, 2), minute = field (14, 2), second = field (17, 2);
    // leadingInteger accepts a sign, hence the lower bounds. The month is tested before
    // daysInMonth uses it as an index.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth (year, month)
        || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || fraction < 0)
        return false;

    // Written only on success; a refused text leaves the caller's value as it was.
    millis = daysFromCivil (year, month, day) * 86400000
           + hour * 3600000 + minute * 60000 + second * 1000 + fraction;
    return true;
}

int64_t parseIsoTime (const juce::String& text)
{
    int64_t millis = 0;
    // A refused text and the epoch itself both give 0; the other overload tells them apart.
    return parseIsoTime (text, millis) ? millis : 0;
}

} // namespace ravu::core
