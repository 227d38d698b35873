#pragma once

#include <juce_core/juce_core.h>

namespace ravu::core::text
{

/** Text helpers that give the same answer in every process locale. juce::String's trimming,
    case mapping and natural comparison ask the C library's wide-character functions, whose
    answers change between the C and UTF-8 locales; the input rules, the social links and the
    list orderings use these instead. Pure functions; any thread. */

/** A string from UTF-8 bytes, for literals outside ASCII: juce::String reads a plain narrow
    literal as Latin-1, which garbles Korean. */
juce::String utf8 (const char* text);

/** True when the bytes are well-formed UTF-8: every sequence complete, in its shortest form,
    and naming a code point up to U+10FFFF outside the surrogates. A NUL byte is text (U+0000). */
bool isValidUtf8 (const char* data, size_t size) noexcept;

/** Unicode white space: U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000-U+200A,
    U+2028, U+2029, U+202F, U+205F and U+3000. */
bool isSpace (juce::juce_wchar c) noexcept;

/** The text without leading and trailing white space (isSpace). */
juce::String trim (const juce::String& text);

/** True when the text is empty or holds only white space. */
bool isBlank (const juce::String& text);

/** True when some character of the text passes the test. */
bool containsAny (const juce::String& text, bool (*test) (juce::juce_wchar));

juce::juce_wchar toLowerAscii (juce::juce_wchar c) noexcept;
juce::juce_wchar toUpperAscii (juce::juce_wchar c) noexcept;

/** Maps "A"-"Z" to "a"-"z" (or back) and leaves every other character as it is. */
juce::String toLowerAscii (const juce::String& text);
juce::String toUpperAscii (const juce::String& text);

/** True when the text begins with the ASCII prefix, letters compared without regard to case. */
bool startsWithIgnoringAsciiCase (const juce::String& text, const char* asciiPrefix);

/** A letter or digit of any script: ASCII letters and digits, U+00AA, U+00B5, U+00BA, and every
    code point from U+00C0 up outside the multiplication and division signs, white space, the
    punctuation, symbol, box and arrow blocks, the Hangul fillers, private use, variation
    selectors, emoji and tags. */
bool isLetterOrDigit (juce::juce_wchar c) noexcept;

/** The upper-case form of a letter of the Latin (ASCII, Latin-1, Latin Extended-A), Greek,
    Cyrillic or full-width Latin alphabets; every other character unchanged. */
juce::juce_wchar toUpperSimple (juce::juce_wchar c) noexcept;

/** Natural order without regard to case: runs of ASCII digits compare by value, runs of white
    space count as one separator, letters compare by toUpperSimple, and a letter or digit sorts
    after any other character. Negative, 0 or positive, like juce::String::compareNatural. */
int compareNaturalIgnoringCase (const juce::String& a, const juce::String& b) noexcept;

} // namespace ravu::core::text
