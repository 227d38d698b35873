#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <initializer_list>

namespace ravu::test
{

/** Any JSON value (scalars too) from UTF-8 text; void when it does not parse. */
inline juce::var json (const char* utf8)
{
    return juce::JSON::fromString (juce::String::fromUTF8 (utf8));
}

/** One-line JSON text of a value, non-ASCII characters escaped. */
inline juce::String text (const juce::var& value)
{
    return juce::JSON::toString (value, true);
}

/** A change to one key of a record's base object and what the reader should make of it:
    `value` is JSON text, or nullptr to remove the key; `expect` edits the base record into
    the record the reader should give. */
template <typename Record>
struct KeyCase
{
    const char* key;
    const char* value;
    bool ok;
    std::function<void (Record&)> expect = [] (Record&) {};
};

/** Reads the base object with each change applied into a copy of `start` and compares the
    result and the record with the expectation built from `baseRecord`. */
template <typename Record>
void expectKeyCases (const char* baseJson, const Record& baseRecord, std::initializer_list<KeyCase<Record>> cases,
                     const Record& start = Record {})
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " = " + (c.value != nullptr ? c.value : "(missing)"));
        auto value = json (baseJson);
        ASSERT_NE (value.getDynamicObject(), nullptr);
        if (c.value == nullptr)
            value.getDynamicObject()->removeProperty (c.key);
        else
            value.getDynamicObject()->setProperty (c.key, json (c.value));

        auto read = start;
        auto expected = baseRecord;
        c.expect (expected);
        EXPECT_EQ (fromJson (value, read), c.ok);
        EXPECT_TRUE (read == expected) << "read:     " << text (toJson (read))
                                       << "\nexpected: " << text (toJson (expected));
    }
}

/** Writing the record and reading the printed text back gives an equal record. */
template <typename Record>
void expectRoundTrip (const Record& record)
{
    const auto printed = juce::JSON::toString (toJson (record));
    Record back;
    EXPECT_TRUE (fromJson (juce::JSON::fromString (printed), back)) << printed;
    EXPECT_TRUE (back == record) << printed << "\nread back: " << text (toJson (back));
}

} // namespace ravu::test
