#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace ravu::core
{


/** An object whose keys are set from the pairs in order, so they print in that order; a
    repeated key keeps its first position and takes the later value. Builds request bodies
    that are not whole records and outgoing realtime messages. */
juce::var jsonObject (std::initializer_list<std::pair<const char*, juce::var>> pairs);

/** The same from (identifier, value) pairs, for objects whose keys are built at run time, such
    as the jam session's measurement samples. */
juce::var jsonObjectFromPairs (const std::vector<std::pair<juce::Identifier, juce::var>>& pairs);

/** Reads one JSON document from outside (service answers, realtime events, saved state) exactly
    as RFC 8259 writes it, into the framework's values: the bytes are valid UTF-8 without zero
    bytes; nothing but white space follows the value; an object has no empty key, and of a
    repeated key the last value counts, as the framework's reader took it; nesting stops at 64
    levels. A number without fraction or exponent becomes an int, else
    a 64-bit integer when it fits; any other a double; one beyond a double's range is an error,
    never a different number. An escaped surrogate pair is the one character it stands for; an
    escaped zero or a lone surrogate becomes U+FFFD. On failure `out` is void. Any thread. */
juce::Result parseJson (const void* bytes, size_t size, juce::var& out);
juce::Result parseJson (const juce::String& text, juce::var& out);

/** The same for documents whose every byte is checked, such as the signed update manifest: a
    repeated key, an escaped zero or a lone surrogate is an error too. */
juce::Result parseExactJson (const void* bytes, size_t size, juce::var& out);

/** The value of a JSON integer (a number written without fraction or exponent that fits in
    64 bits). */
bool integerValue (const juce::var& value, int64_t& out) noexcept;

/** An array of one string per entry, in order. */
juce::var toJson (const juce::StringArray& texts);

/** An array of each record's toJson, in list order. */
template <typename Record>
juce::var toJsonArray (const std::vector<Record>& records)
{
    juce::Array<juce::var> array;
    array.ensureStorageAllocated (static_cast<int> (records.size()));
    for (const auto& record : records)
        array.add (toJson (record));

    return juce::var (std::move (array));
}

// Optional members in the null form: the key is always set, to null when the member is absent.
void putOptional (juce::DynamicObject& object, const juce::Identifier& key, const std::optional<juce::String>& value);
void putOptional (juce::DynamicObject& object, const juce::Identifier& key, const std::optional<int>& value);

/** An optional member in the omitted form: the key is set only when the member is present. */
template <typename Value>
void putIfPresent (juce::DynamicObject& object, const juce::Identifier& key, const std::optional<Value>& value)
{
    if (value.has_value())
        object.setProperty (key, juce::var (*value));
}

} // namespace ravu::core
