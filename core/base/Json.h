#pragma once

#include <juce_core/juce_core.h>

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

/** Parses JSON text as the framework does, but reads a UTF-16 surrogate pair written as two
    u-escapes as the one character it stands for; the framework alone keeps two broken halves,
    and services commonly escape emoji that way. */
juce::Result parseJson (const juce::String& text, juce::var& out);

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
