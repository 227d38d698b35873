/*
 * Classifies, folds, trims and compares text by fixed code point tables and arithmetic, so no
 * answer depends on the locale. The string walkers need no length, because the terminator counts
 * as neither space, digit nor letter and ends their loops; isValidUtf8 works on raw bytes of a
 * given size instead. compareNaturalIgnoringCase brings the parts together: it skips space, hands
 * digit runs to one of two comparers, and settles other characters with toUpperSimple and
 * isLetterOrDigit.
 */
#include "core/base/Text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace ravu::core::text
{

namespace
{

struct Range
{
    juce::juce_wchar first, last;
};

// Code points from U+00C0 up that are no letter or digit: symbols, punctuation, white space,
// fillers, private use, variation selectors, emoji and tags.
constexpr Range nonLetterRanges[] = {
    { 0x00D7, 0x00D7 }, { 0x00F7, 0x00F7 }, { 0x115F, 0x1160 }, { 0x1680, 0x1680 },
    { 0x2000, 0x2BFF }, { 0x2E00, 0x2E7F }, { 0x3000, 0x3004 }, { 0x3008, 0x3020 },
    { 0x3030, 0x3030 }, { 0x303D, 0x303D }, { 0x3164, 0x3164 }, { 0xE000, 0xF8FF },
    { 0xFE00, 0xFE0F }, { 0xFE10, 0xFE6F }, { 0xFEFF, 0xFEFF }, { 0xFF01, 0xFF0F },
    { 0xFF1A, 0xFF20 }, { 0xFF3B, 0xFF40 }, { 0xFF5B, 0xFF65 }, { 0xFFA0, 0xFFA0 },
    { 0xFFF0, 0xFFFF }, { 0x1F000, 0x1FAFF }, { 0xE0000, 0xE007F },
};

bool isAsciiDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

using Ptr = juce::String::CharPointerType;

Ptr skipSpace (Ptr p) noexcept
{
    while (isSpace (*p))
        ++p;
    return p;
}

// Digit runs without leading zero: the longer run is the larger number, else the first difference.
int compareDigitRuns (Ptr a, Ptr b) noexcept
{
    // bias keeps the first difference until the lengths are known. For 19 against 23 it becomes -1
    // at the first digit and stands, since both runs end together; for 100 against 23 it is also
    // -1, but the second run ends first and the answer is 1.
    for (int bias = 0;;)
    {
        const auto ca = a.getAndAdvance();
        const auto cb = b.getAndAdvance();
        const bool da = isAsciiDigit (ca), db = isAsciiDigit (cb);

        if (! da && ! db) return bias;
        if (! da)         return -1;
        if (! db)         return 1;
        if (ca != cb && bias == 0)
            bias = ca < cb ? -1 : 1;
    }
}

// Digit runs with a leading zero compare digit by digit, like fractions.
int compareDigitsLeftAligned (Ptr a, Ptr b) noexcept
{
    // The first difference decides, and length counts only when one run is the start of the other:
    // 05 comes before 1, and 0 before 00.
    for (;;)
    {
        const auto ca = a.getAndAdvance();
        const auto cb = b.getAndAdvance();
        const bool da = isAsciiDigit (ca), db = isAsciiDigit (cb);

        if (! da && ! db) return 0;
        if (! da)         return -1;
        if (! db)         return 1;
        if (ca != cb)     return ca < cb ? -1 : 1;
    }
}

template <typename Map>
juce::String mapChars (const juce::String& text, Map map)
{
    juce::String out;
    // Both ASCII maps keep a character's byte count, so the size of the source is enough.
    out.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        out += map (p.getAndAdvance());
    return out;
}

} // namespace

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

bool isValidUtf8 (const char* data, size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    for (size_t i = 0; i < size;)
    {
        const auto lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The lead byte gives the length and the lowest code point that needs it.
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        // A stray continuation byte, 0x80-0xBF, has length 0. Subtracting from size, with i below
        // it, cannot wrap, while i + length could near the top of size_t.
        if (length == 0 || lead > 0xF4 || size - i < length)
            return false;

        // The mask drops the length bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC
        // starts as 0x2, then becomes 0x82 and 0x20AC.
        uint32_t point = lead & (0x7Fu >> length);
        for (size_t k = 1; k < length; ++k)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (bytes[i + k] & 0x3Fu);
        }

        // Indexed by length. C0 80 decodes to 0, below 0x80, and is refused as a longer spelling
        // of NUL.
        constexpr uint32_t shortest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (point < shortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;

        i += length;
    }
    return true;
}

bool isSpace (juce::juce_wchar c) noexcept
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F
        || c == 0x205F || c == 0x3000;
}

juce::String trim (const juce::String& text)
{
    auto start = text.getCharPointer();
    while (isSpace (*start))
        ++start;

    auto end = start.findTerminatingNull();
    while (end > start)
    {
        auto previous = end;
        --previous;
        if (! isSpace (*previous))
            break;
        end = previous;
    }
    return juce::String (start, end);
}

bool isBlank (const juce::String& text)
{
    return *skipSpace (text.getCharPointer()) == 0;
}

bool containsAny (const juce::String& text, bool (*test) (juce::juce_wchar))
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (test (p.getAndAdvance()))
            return true;
    return false;
}

juce::juce_wchar toLowerAscii (juce::juce_wchar c) noexcept { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
juce::juce_wchar toUpperAscii (juce::juce_wchar c) noexcept { return c >= 'a' && c <= 'z' ? c - 32 : c; }

juce::String toLowerAscii (const juce::String& text) { return mapChars (text, [] (juce::juce_wchar c) { return toLowerAscii (c); }); }
juce::String toUpperAscii (const juce::String& text) { return mapChars (text, [] (juce::juce_wchar c) { return toUpperAscii (c); }); }

bool startsWithIgnoringAsciiCase (const juce::String& text, const char* asciiPrefix)
{
    auto p = text.getCharPointer();
    // A text shorter than the prefix yields its terminator, which matches no prefix character, so
    // the loop returns before reading past the end.
    for (; *asciiPrefix != 0; ++asciiPrefix)
        if (toLowerAscii (p.getAndAdvance()) != toLowerAscii ((juce::juce_wchar) (unsigned char) *asciiPrefix))
            return false;
    return true;
}

bool isLetterOrDigit (juce::juce_wchar c) noexcept
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isAsciiDigit (c);
    if (c < 0xC0)
        return c == 0xAA || c == 0xB5 || c == 0xBA;
    if (c > 0x10FFFF)
        return false;
    return std::none_of (std::begin (nonLetterRanges), std::end (nonLetterRanges),
                         [c] (const Range& r) { return c >= r.first && c <= r.last; });
}

juce::juce_wchar toUpperSimple (juce::juce_wchar c) noexcept
{
    if (c < 0x80)
        return toUpperAscii (c);
    // U+00F7 is the division sign, and U+03C2, the final sigma, has no capital 0x20 below it.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        || (c >= 0x430 && c <= 0x44F) || (c >= 0xFF41 && c <= 0xFF5A))
        return c - 0x20;
    if (c == 0xFF)  return 0x178;
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    // Latin Extended-A pairs: upper case on even code points, except 0x139-0x148 and
    // 0x179-0x17E, where it is on odd ones. U+0130, U+0131, U+0138, U+0149, U+017F stay.
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    const bool evenUpper = (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137)
                        || (c >= 0x14A && c <= 0x177);
    // U+0101 is odd in an even-upper range and gives U+0100; U+013A is even in an odd-upper one
    // and gives U+0139.
    if ((evenUpper && (c & 1) != 0) || (oddUpper && (c & 1) == 0))
        return c - 1;
    return c;
}

int compareNaturalIgnoringCase (const juce::String& first, const juce::String& second) noexcept
{
    auto a = first.getCharPointer();
    auto b = second.getCharPointer();

    for (bool firstLoop = true;; firstLoop = false)
    {
        const bool spaceA = isSpace (*a), spaceB = isSpace (*b);

        // White space at the very start is ignored, so the first pass skips this test. Later a
        // space sorts before any other character, "a b" before "ab", but a text that has ended
        // comes before both.
        if (! firstLoop && spaceA != spaceB)
        {
            if (a.isEmpty()) return -1;
            if (b.isEmpty()) return 1;
            return spaceB ? 1 : -1;
        }

        a = skipSpace (a);
        b = skipSpace (b);

        // Runs that compare equal are identical digit for digit, so on 0 the loop may walk on
        // through them one character at a time.
        if (isAsciiDigit (*a) && isAsciiDigit (*b))
        {
            const int byDigits = (*a == '0' || *b == '0') ? compareDigitsLeftAligned (a, b)
                                                          : compareDigitRuns (a, b);
            if (byDigits != 0)
                return byDigits;
        }

        auto ca = a.getAndAdvance();
        auto cb = b.getAndAdvance();

        if (ca != cb)
        {
            ca = toUpperSimple (ca);
            cb = toUpperSimple (cb);
        }

        if (ca == cb)
        {
            if (ca == 0)
                return 0;
            continue;
        }

        // A text that has ended gives 0 here, which is no letter and the lowest code, so a prefix
        // sorts first. Without the class test "a_b" would follow "ab", as the underscore has a
        // higher code than B.
        const bool wordA = isLetterOrDigit (ca), wordB = isLetterOrDigit (cb);
        if (wordB && ! wordA) return -1;
        if (wordA && ! wordB) return 1;
        return ca < cb ? -1 : 1;
    }
}

} // namespace ravu::core::text
