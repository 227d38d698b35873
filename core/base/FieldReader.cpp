/*
 * Pulls typed members out of a parsed JSON object, one key per call, and gathers failures in the
 * reader's flag. Values are fetched through propertyOf() and their kind is tested before
 * conversion, so a text is not silently taken for a number. The flag starts true for an object and
 * is only ever cleared, so a caller can read its keys in any order and check once at the end. The
 * lenient readers take the reader as const and leave the flag alone.
 */
#include "core/base/FieldReader.h"

#include <cmath>
#include <limits>

namespace ravu::core
{

// The flag is computed from object, which works because object is declared before it in the
// struct. The counted pointer also keeps the object alive while the reader exists.
FieldReader::FieldReader (const juce::var& value) noexcept
    : object (value.getDynamicObject()), ok (object != nullptr)
{
}

bool FieldReader::has (const juce::Identifier& key) const
{
    return object != nullptr && object->hasProperty (key);
}

// Returns a reference, hence the static void value for a reader without an object. A reference
// into the object lasts only while that property stays in place.
const juce::var& propertyOf (const FieldReader& reader, const juce::Identifier& key)
{
    static const juce::var none;
    if (reader.object == nullptr)
        return none;

    // A missing key gives the framework's shared void value.
    return reader.object->getProperties()[key];
}

// On false, out is left untouched, so callers supply their own fallback. A JSON true or false is
// no number here.
bool numberToInt (const juce::var& value, int& out) noexcept
{
    constexpr auto lowest = std::numeric_limits<int>::min();
    constexpr auto highest = std::numeric_limits<int>::max();

    if (value.isInt())
    {
        out = static_cast<int> (value);
        return true;
    }

    if (value.isInt64())
    {
        const auto v = static_cast<juce::int64> (value);
        if (v < lowest || v > highest)
            return false;

        out = static_cast<int> (v);
        return true;
    }

    if (value.isDouble())
    {
        const auto cut = std::trunc (static_cast<double> (value));
        // Cutting first lets 2147483647.9 through as 2147483647, while 2147483648.0 is refused.
        // The negated test also refuses NaN, whose comparisons are false; casting such values to
        // int would be undefined.
        if (! (cut >= static_cast<double> (lowest) && cut <= static_cast<double> (highest)))
            return false;

        out = static_cast<int> (cut);
        return true;
    }

    return false;
}

bool numberToDouble (const juce::var& value, double& out) noexcept
{
    // A 64-bit integer beyond 2^53 may be rounded by the conversion and still succeeds.
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return false;

    out = static_cast<double> (value);
    return true;
}

void readText (FieldReader& reader, const juce::Identifier& key, juce::String& out)
{
    const auto& value = propertyOf (reader, key);
    if (value.isString())
    {
        out = value.toString();
        return;
    }

    out = {};
    reader.ok = false;
}

void readOptionalText (FieldReader& reader, const juce::Identifier& key, std::optional<juce::String>& out)
{
    const auto& value = propertyOf (reader, key);
    out.reset();

    // A missing key and a JSON null both arrive as void and are accepted; a number or an object
    // leaves the text absent and clears the flag.
    if (value.isString())
        out = value.toString();
    else if (! (value.isVoid() || value.isUndefined()))
        reader.ok = false;
}

void readInt (FieldReader& reader, const juce::Identifier& key, int& out)
{
    if (! numberToInt (propertyOf (reader, key), out))
    {
        out = 0;
        reader.ok = false;
    }
}

void readOptionalInt (FieldReader& reader, const juce::Identifier& key, std::optional<int>& out)
{
    const auto& value = propertyOf (reader, key);
    out.reset();

    if (value.isVoid() || value.isUndefined())
        return;

    int number = 0;
    if (numberToInt (value, number))
        out = number;
    else
        reader.ok = false;
}

void readDouble (FieldReader& reader, const juce::Identifier& key, double& out)
{
    if (! numberToDouble (propertyOf (reader, key), out))
    {
        out = 0.0;
        reader.ok = false;
    }
}

void readFlag (FieldReader& reader, const juce::Identifier& key, bool& out)
{
    const auto& value = propertyOf (reader, key);
    // A number 1 is not taken as true: it stores false and fails below.
    out = value.isBool() && static_cast<bool> (value);

    if (! value.isBool())
        reader.ok = false;
}

bool lenientFlag (const FieldReader& reader, const juce::Identifier& key)
{
    const auto& value = propertyOf (reader, key);
    return value.isBool() && static_cast<bool> (value);
}

void readLeniently (const FieldReader& reader, const juce::Identifier& key, bool& out)
{
    out = lenientFlag (reader, key);
}

void readLeniently (const FieldReader& reader, const juce::Identifier& key, std::optional<bool>& out)
{
    const auto& value = propertyOf (reader, key);
    // Keeps three outcomes apart: true, false, and empty for a missing key or another kind.
    out = value.isBool() ? std::optional<bool> (static_cast<bool> (value)) : std::nullopt;
}

bool fromJson (const juce::var& value, juce::StringArray& out)
{
    out.clear();
    const auto* array = value.getArray();
    if (array == nullptr)
        return false;

    for (const auto& element : *array)
    {
        if (! element.isString())
            return false;

        out.add (element.toString());
    }

    return true;
}

// On failure the list can still hold the texts before the bad element, so a filled list is no sign
// of success.
void readTextList (FieldReader& reader, const juce::Identifier& key, juce::StringArray& out)
{
    if (! fromJson (propertyOf (reader, key), out))
        reader.ok = false;
}

namespace
{
// Presence is decided by has() rather than by a void value, so an explicit null reaches the strict
// reader and fails, while a missing key returns early. The value is stored even after a failed
// read.
template <typename Value>
void readChangeWith (FieldReader& reader, const juce::Identifier& key, std::optional<Value>& out,
                     void (*read) (FieldReader&, const juce::Identifier&, Value&))
{
    if (! reader.has (key))
        return;

    Value value {};
    read (reader, key, value);
    out = std::move (value);
}
} // namespace

void readChange (FieldReader& reader, const juce::Identifier& key, std::optional<juce::String>& out)
{
    readChangeWith (reader, key, out, readText);
}

// The text "8" gives a present 0 with the flag cleared, so the flag must be checked before the
// change is used.
void readChange (FieldReader& reader, const juce::Identifier& key, std::optional<int>& out)
{
    readChangeWith (reader, key, out, readInt);
}

} // namespace ravu::core
