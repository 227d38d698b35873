#include "core/base/Json.h"


#include <string>

namespace ravu::core
{

namespace
{
template <typename Pairs>
juce::var objectFrom (const Pairs& pairs)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [key, value] : pairs)
        object->setProperty (key, value);

    return juce::var (object);
}

/** The code unit of a "\\uXXXX" escape starting at index i, or -1. */
int escapedUnit (const juce::Array<juce::juce_wchar>& chars, int i)
{
    if (i + 6 > chars.size() || chars[i] != '\\' || chars[i + 1] != 'u')
        return -1;

    int unit = 0;
    for (int k = 2; k < 6; ++k)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue (chars[i + k]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

/** Whether a number outside the strings has more digits than the framework's reader holds: it
    gathers the integer digits in a 64-bit integer and the exponent's in an int, both without a
    range check, so 19 or more integer digits or 10 or more exponent digits overflow them. */
bool hasOverlongNumber (const juce::String& text)
{
    constexpr int longestInteger = 18;
    constexpr int longestExponent = 9;
    bool inString = false, escaped = false;
    int limit = 0; // of the digit run being counted; 0 while none is
    int run = 0;
    juce::juce_wchar previous = 0, beforePrevious = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
            limit = 0;
        }
        else if (c >= '0' && c <= '9')
        {
            const bool afterDigit = previous >= '0' && previous <= '9';
            const bool startsExponent = previous == 'e' || previous == 'E'
                                     || ((previous == '+' || previous == '-') && (beforePrevious == 'e' || beforePrevious == 'E'));
            if (startsExponent)
                limit = longestExponent, run = 0;
            else if (! afterDigit && previous != '.')
                limit = longestInteger, run = 0;
            else if (previous == '.')
                limit = 0; // fraction digits are read as a double, which takes any number of them
            if (limit > 0 && ++run > limit)
                return true;
        }
        else if (c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-')
        {
            limit = 0;
        }
        beforePrevious = previous;
        previous = c;
    }
    return false;
}
} // namespace

juce::var jsonObject (std::initializer_list<std::pair<const char*, juce::var>> pairs)
{
    return objectFrom (pairs);
}

juce::var jsonObjectFromPairs (const std::vector<std::pair<juce::Identifier, juce::var>>& pairs)
{
    return objectFrom (pairs);
}

juce::Result parseJson (const juce::String& text, juce::var& out)
{
    if (hasOverlongNumber (text))
        return juce::Result::fail ("number too long");
    if (! text.contains ("\\u"))
        return juce::JSON::parse (text, out);

    juce::Array<juce::juce_wchar> chars;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        chars.add (p.getAndAdvance());

    std::u32string joined;
    joined.reserve ((size_t) chars.size());
    for (int i = 0; i < chars.size(); ++i)
    {
        if (chars[i] != '\\')
        {
            joined += (char32_t) chars[i];
            continue;
        }

        const int high = escapedUnit (chars, i);
        const int low = escapedUnit (chars, i + 6);
        if (high >= 0xd800 && high <= 0xdbff && low >= 0xdc00 && low <= 0xdfff)
        {
            joined += (char32_t) (0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00));
            i += 11;
            continue;
        }

        // Any other escape is kept whole, so an escaped backslash never starts a new one.
        joined += (char32_t) chars[i];
        if (i + 1 < chars.size())
            joined += (char32_t) chars[++i];
    }

    return juce::JSON::parse (juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (joined.c_str()))), out);
}

juce::var toJson (const juce::StringArray& texts)
{
    juce::Array<juce::var> array;
    array.ensureStorageAllocated (texts.size());
    for (const auto& text : texts)
        array.add (text);

    return juce::var (std::move (array));
}

void putOptional (juce::DynamicObject& object, const juce::Identifier& key, const std::optional<juce::String>& value)
{
    object.setProperty (key, value.has_value() ? juce::var (*value) : juce::var());
}

void putOptional (juce::DynamicObject& object, const juce::Identifier& key, const std::optional<int>& value)
{
    object.setProperty (key, value.has_value() ? juce::var (*value) : juce::var());
}


} // namespace ravu::core
