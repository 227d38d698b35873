#pragma once

#include "core/base/FieldReader.h"
#include "core/base/Json.h"

#include <cstddef>
#include <optional>
#include <type_traits>
#include <vector>

namespace ravu::core
{

/** How a field departs from the rule of its member's type. Forms combine with |. */
enum class FieldForm : unsigned
{
    standard = 0,  // the type's own reading; an absent optional is written as null
    omitted = 1,   // an absent optional leaves the key out
    ifPresent = 2, // a missing key gives the member's value in a fresh record, without failure
    lenient = 4,   // never fails: a flag is true only for JSON true, an optional that does not
                   // read is absent, and an optional list keeps the elements that read
    change = 8     // a patch change: looked at only when the object holds the key, where the
                   // member becomes present with the value read (empty when it fails); omitted
};

constexpr FieldForm operator| (FieldForm a, FieldForm b) noexcept
{
    return static_cast<FieldForm> (static_cast<unsigned> (a) | static_cast<unsigned> (b));
}

constexpr bool hasForm (FieldForm form, FieldForm part) noexcept
{
    return (static_cast<unsigned> (form) & static_cast<unsigned> (part)) != 0;
}

/** One key of a record's JSON form, with its reader and writer. A record's table of fields,
    in key order, serves both its fromJson and its toJson, so each key is named once:

        constexpr Field<Tag> tagFields[] = {
            field<&Tag::name> ("name"),
            field<&Tag::colour, FieldForm::omitted> ("colour"),
        };

        juce::var toJson (const Tag& tag)               { return writeFields (tagFields, tag); }
        bool fromJson (const juce::var& value, Tag& tag) { return readFields (value, tagFields, tag); }

    Fields of a member are made by field(); a key with rules of its own gives its own
    functions. Tables are constant; reading and writing are pure, on values the caller owns. */
template <typename Record>
struct Field
{
    using Reader = void (*) (FieldReader&, const juce::Identifier&, Record&);
    using Writer = void (*) (juce::DynamicObject&, const juce::Identifier&, const Record&);

    const char* key;
    Reader read;
    Writer write;

    /** The same key and writer with another reader. */
    constexpr Field readingWith (Reader reader) const noexcept { return { key, reader, write }; }
};

// The rule of each member type. Readers fail as FieldReader.h says; writers give the value.

inline void readField (FieldReader& r, const juce::Identifier& k, juce::String& out) { readText (r, k, out); }
inline void readField (FieldReader& r, const juce::Identifier& k, int& out) { readInt (r, k, out); }
inline void readField (FieldReader& r, const juce::Identifier& k, double& out) { readDouble (r, k, out); }
inline void readField (FieldReader& r, const juce::Identifier& k, bool& out) { readFlag (r, k, out); }
inline void readField (FieldReader& r, const juce::Identifier& k, std::optional<juce::String>& out) { readOptionalText (r, k, out); }
inline void readField (FieldReader& r, const juce::Identifier& k, std::optional<int>& out) { readOptionalInt (r, k, out); }
inline void readField (FieldReader& r, const juce::Identifier& k, juce::StringArray& out) { readTextList (r, k, out); }

template <typename Record>
void readField (FieldReader& r, const juce::Identifier& k, Record& out) { readRecord (r, k, out); }

template <typename Record>
void readField (FieldReader& r, const juce::Identifier& k, std::vector<Record>& out) { readList (r, k, out); }

template <typename Value>
void readField (FieldReader& r, const juce::Identifier& k, std::optional<Value>& out) { readOptionalRecord (r, k, out); }

inline juce::var fieldValue (const juce::String& value) { return value; }
inline juce::var fieldValue (int value) { return value; }
inline juce::var fieldValue (double value) { return value; }
inline juce::var fieldValue (bool value) { return value; }
inline juce::var fieldValue (const juce::StringArray& texts) { return toJson (texts); }

template <typename Record>
juce::var fieldValue (const Record& record) { return toJson (record); }

template <typename Record>
juce::var fieldValue (const std::vector<Record>& records) { return toJsonArray (records); }

template <typename Value>
juce::var fieldValue (const std::optional<Value>& value) { return value.has_value() ? fieldValue (*value) : juce::var(); }

template <typename>
struct MemberPointer;

template <typename Owner, typename Value>
struct MemberPointer<Value Owner::*>
{
    using Record = Owner;
};

template <auto member>
using RecordOf = typename MemberPointer<decltype (member)>::Record;

template <auto member, FieldForm form>
void readMember (FieldReader& reader, const juce::Identifier& key, RecordOf<member>& record)
{
    auto& out = record.*member;
    if constexpr (hasForm (form, FieldForm::change))
        readChange (reader, key, out);
    else if constexpr (hasForm (form, FieldForm::lenient))
        readLeniently (reader, key, out);
    else
    {
        if constexpr (hasForm (form, FieldForm::ifPresent))
        {
            static const RecordOf<member> fresh {};
            if (! reader.has (key))
            {
                out = fresh.*member;
                return;
            }
        }
        readField (reader, key, out);
    }
}

template <auto member, FieldForm form>
void writeMember (juce::DynamicObject& object, const juce::Identifier& key, const RecordOf<member>& record)
{
    const auto& value = record.*member;
    if constexpr (hasForm (form, FieldForm::omitted) || hasForm (form, FieldForm::change))
        if (! value.has_value())
            return;

    object.setProperty (key, fieldValue (value));
}

/** The field of a member under a key, read and written by the rule of the member's type and
    the form. */
template <auto member, FieldForm form = FieldForm::standard>
constexpr Field<RecordOf<member>> field (const char* key) noexcept
{
    return { key, &readMember<member, form>, &writeMember<member, form> };
}

/** Reads every field on its own, in table order, into the record (or the part of it that the
    table covers); each key that is not acceptable clears the reader's flag. */
template <typename Record, std::size_t size>
void readFields (FieldReader& reader, const Field<Record> (&fields)[size], std::type_identity_t<Record>& record)
{
    for (const auto& f : fields)
        f.read (reader, juce::Identifier (f.key), record);
}

/** A record's fromJson: true when every key was acceptable. */
template <typename Record, std::size_t size>
bool readFields (const juce::var& value, const Field<Record> (&fields)[size], std::type_identity_t<Record>& record)
{
    FieldReader reader (value);
    readFields (reader, fields, record);
    return reader.ok;
}

/** Sets the table's keys on the object, in table order. */
template <typename Record, std::size_t size>
void writeFields (juce::DynamicObject& object, const Field<Record> (&fields)[size], const std::type_identity_t<Record>& record)
{
    for (const auto& f : fields)
        f.write (object, juce::Identifier (f.key), record);
}

/** A record's toJson: a new object with the table's keys. */
template <typename Record, std::size_t size>
juce::var writeFields (const Field<Record> (&fields)[size], const std::type_identity_t<Record>& record)
{
    auto* object = new juce::DynamicObject();
    writeFields (*object, fields, record);
    return juce::var (object);
}

} // namespace ravu::core
