#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace ravu::core
{

/** The reading context of a record reader: the object being read (none when the value is no
    object; an array is none too) and the running success flag, which the read helpers below
    clear at a key that is not acceptable and never set. Every key is read on its own, so a
    record is filled as far as its keys allow. Any thread, on values it owns. */
struct FieldReader
{
    explicit FieldReader (const juce::var& value) noexcept;

    /** True when the object holds the key (a null value counts as held). */
    bool has (const juce::Identifier& key) const;

    juce::DynamicObject::Ptr object;
    bool ok = false;
};

/** The key's value in the reader's object; void when it lacks the key or holds no object. */
const juce::var& propertyOf (const FieldReader& reader, const juce::Identifier& key);

/** A JSON number (int, 64-bit int or fraction cut toward zero) as an int; false for any other
    kind and for a number outside the range of int. */
bool numberToInt (const juce::var& value, int& out) noexcept;

/** A JSON number of any kind as a double; false for any other kind. */
bool numberToDouble (const juce::var& value, double& out) noexcept;

// Key readers. On a value that is not acceptable each stores the fallback named and fails.

/** Required text: a JSON string; else empty. */
void readText (FieldReader& reader, const juce::Identifier& key, juce::String& out);

/** Optional text: void gives absent without failure, a string present; else absent. */
void readOptionalText (FieldReader& reader, const juce::Identifier& key, std::optional<juce::String>& out);

/** Integer: a number within the range of int; else 0. */
void readInt (FieldReader& reader, const juce::Identifier& key, int& out);

/** Optional integer: void gives absent without failure, a number within range present; else absent. */
void readOptionalInt (FieldReader& reader, const juce::Identifier& key, std::optional<int>& out);

/** Double: a number of any kind; else 0.0. */
void readDouble (FieldReader& reader, const juce::Identifier& key, double& out);

/** Flag: JSON true or false (numbers and texts are refused); else false. */
void readFlag (FieldReader& reader, const juce::Identifier& key, bool& out);

/** Lenient flag: true only for JSON true; never fails. */
bool lenientFlag (const FieldReader& reader, const juce::Identifier& key);

/** List of texts: an array of strings; stops at the first element that is no string, keeping
    the texts before it. The list is cleared first. */
bool fromJson (const juce::var& value, juce::StringArray& out);
void readTextList (FieldReader& reader, const juce::Identifier& key, juce::StringArray& out);

/** Nested record read by its own fromJson; its result counts. */
template <typename Record>
void readRecord (FieldReader& reader, const juce::Identifier& key, Record& out)
{
    if (! fromJson (propertyOf (reader, key), out))
        reader.ok = false;
}

/** Optional nested record: void empties it without failure; otherwise a fresh record is read
    and stored when it reads, and on failure the member keeps what it held. */
template <typename Record>
void readOptionalRecord (FieldReader& reader, const juce::Identifier& key, std::optional<Record>& out)
{
    const auto& value = propertyOf (reader, key);
    if (value.isVoid() || value.isUndefined())
    {
        out.reset();
        return;
    }

    Record fresh {};
    if (fromJson (value, fresh))
        out = std::move (fresh);
    else
        reader.ok = false;
}

/** List of records: an array whose elements each read into a fresh record; the first that
    fails ends the list there, keeping the ones before it. The list is cleared first. */
template <typename Record>
bool fromJson (const juce::var& value, std::vector<Record>& out)
{
    out.clear();
    const auto* array = value.getArray();
    if (array == nullptr)
        return false;

    for (const auto& element : *array)
    {
        Record fresh {};
        if (! fromJson (element, fresh))
            return false;

        out.push_back (std::move (fresh));
    }

    return true;
}

template <typename Record>
void readList (FieldReader& reader, const juce::Identifier& key, std::vector<Record>& out)
{
    if (! fromJson (propertyOf (reader, key), out))
        reader.ok = false;
}

/** An optional list taken whole or not at all: missing or null leaves the optional as it was,
    without failure; a value that is no array, or one element that does not read, fails and
    leaves it as it was; otherwise it holds the new list. */
template <typename List>
void readWholeList (FieldReader& reader, const juce::Identifier& key, std::optional<List>& out)
{
    const auto& value = propertyOf (reader, key);
    if (value.isVoid() || value.isUndefined())
        return;

    if (List list; fromJson (value, list))
        out = std::move (list);
    else
        reader.ok = false;
}

/** A nested part read leniently: whatever the value, missing and null included, is read into a
    fresh record, which the optional holds when it reads and is empty otherwise. Never fails. */
template <typename Record>
void readLeniently (const FieldReader& reader, const juce::Identifier& key, std::optional<Record>& out)
{
    Record fresh {};
    if (fromJson (propertyOf (reader, key), fresh))
        out = std::move (fresh);
    else
        out.reset();
}

/** A list read leniently: when the value is an array, a present list of every element that
    reads, in order (the others are skipped); in every other case absent. Never fails. */
template <typename Record>
void readLeniently (const FieldReader& reader, const juce::Identifier& key, std::optional<std::vector<Record>>& out)
{
    out.reset();
    const auto* array = propertyOf (reader, key).getArray();
    if (array == nullptr)
        return;

    out.emplace();
    for (const auto& element : *array)
        if (Record record {}; fromJson (element, record))
            out->push_back (std::move (record));
}

/** A flag read leniently: true only for JSON true. A mark read leniently: present for JSON true
    or false, absent for anything else. Never fail. */
void readLeniently (const FieldReader& reader, const juce::Identifier& key, bool& out);
void readLeniently (const FieldReader& reader, const juce::Identifier& key, std::optional<bool>& out);

/** A change of a patch body, looked at only when the object holds the key (a missing key
    leaves the member as it was): a value of the right kind makes it present with that value;
    any other value, null included, makes it present with the empty text or 0 and fails. */
void readChange (FieldReader& reader, const juce::Identifier& key, std::optional<juce::String>& out);
void readChange (FieldReader& reader, const juce::Identifier& key, std::optional<int>& out);

} // namespace ravu::core
