/*
 * Feeds single JSON values to the key readers and checks two results each time: the value written
 * and the reader's ok flag. A refused value clears ok and also overwrites the target with 0,
 * false, an empty text or an empty optional, so each target starts with something else to make the
 * write visible. The last test covers values that are no object at all.
 */
#include "core/base/FieldReader.h"

#include <gtest/gtest.h>

using ravu::core::FieldReader;

namespace
{
/** Reads key "v" of {"v": <json>} with one of the key readers. */
struct KeyFixture
{
    // Wraps the value as an object: "2.9" becomes {"v": 2.9}. Members are initialised in
    // declaration order, so value is parsed before reader is built on it.
    explicit KeyFixture (const char* json) : value (juce::JSON::parse (juce::String ("{\"v\": ") + json + "}")) {}

    juce::var value;
    FieldReader reader { value };
};

struct IntCase
{
    const char* json;
    bool ok;
    std::optional<int> number; // what the optional reader gives; the required one gives 0 when absent
};

// The fraction is cut before the range is judged: 2147483647.9 becomes 2147483647 and passes,
// while 2147483648 is one too many. The smallest int is written as -2147483647 - 1 because
// 2147483648 itself does not fit an int literal.
const IntCase intCases[] = {
    { "7", true, 7 },
    { "2.9", true, 2 },
    { "-2.9", true, -2 },
    { "4.0", true, 4 },
    { "2147483647", true, 2147483647 },
    { "-2147483648", true, -2147483647 - 1 },
    { "2147483647.9", true, 2147483647 },
    // Numbers outside the range of int are refused, never wrapped.
    { "2147483648", false, std::nullopt },
    { "-2147483649", false, std::nullopt },
    { "9007199254740993", false, std::nullopt },
    { "3e9", false, std::nullopt },
    { "-1e300", false, std::nullopt },
    { "1e999", false, std::nullopt },
    { "\"3\"", false, std::nullopt },
    { "true", false, std::nullopt },
    { "[1]", false, std::nullopt },
    { "{}", false, std::nullopt },
};
} // namespace

TEST (FieldReader, IntegersAreCutTowardZeroAndRefusedOutsideTheRangeOfInt)
{
    for (const auto& c : intCases)
    {
        SCOPED_TRACE (c.json);
        KeyFixture required (c.json);
        // A refused number must come out as 0, so a leftover 99 would show that the reader had not
        // touched it.
        int number = 99;
        ravu::core::readInt (required.reader, "v", number);
        EXPECT_EQ (required.reader.ok, c.ok);
        EXPECT_EQ (number, c.number.value_or (0));

        // A second fixture, so that a failure noted by the required reader cannot colour the
        // optional one's flag.
        KeyFixture optional (c.json);
        std::optional<int> maybe = 99;
        ravu::core::readOptionalInt (optional.reader, "v", maybe);
        EXPECT_EQ (optional.reader.ok, c.ok);
        EXPECT_EQ (maybe, c.number);
    }

    // For the optional reader null means absent: the old 1 is dropped and ok stays true.
    KeyFixture null ("null");
    std::optional<int> maybe = 1;
    ravu::core::readOptionalInt (null.reader, "v", maybe);
    EXPECT_TRUE (null.reader.ok);
    EXPECT_FALSE (maybe.has_value());
}

TEST (FieldReader, TextsFlagsAndDoublesTakeOnlyTheirOwnKind)
{
    struct Case
    {
        const char* json;
        bool textOk, optionalTextOk, flagOk, doubleOk;
    };
    const Case cases[] = {
        { "\"x\"", true, true, false, false },
        { "null", false, true, false, false },
        { "5", false, false, false, true },
        { "1.5", false, false, false, true },
        { "true", false, false, true, false },
        { "false", false, false, true, false },
        { "[]", false, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        // Four readers on the same JSON, because one shared ok flag could not tell which kind
        // refused it.
        KeyFixture text (c.json), optionalText (c.json), flag (c.json), number (c.json);
        juce::String t = "stale";
        std::optional<juce::String> o = juce::String ("stale");
        bool f = true;
        double d = 9.0;
        ravu::core::readText (text.reader, "v", t);
        ravu::core::readOptionalText (optionalText.reader, "v", o);
        ravu::core::readFlag (flag.reader, "v", f);
        ravu::core::readDouble (number.reader, "v", d);

        EXPECT_EQ (text.reader.ok, c.textOk);
        EXPECT_EQ (t, c.textOk ? "x" : "");
        EXPECT_EQ (optionalText.reader.ok, c.optionalTextOk);
        // The optional text has a value only where the required one succeeds. For null it is empty
        // although the read counts as good.
        EXPECT_EQ (o.has_value(), c.textOk);
        EXPECT_EQ (flag.reader.ok, c.flagOk);
        EXPECT_EQ (f, juce::String (c.json) == "true");
        EXPECT_EQ (number.reader.ok, c.doubleOk);
        EXPECT_EQ (d, c.doubleOk ? juce::String (c.json).getDoubleValue() : 0.0);
        // The lenient form gives false for whatever is not the JSON value true, so 5 is not taken
        // as true.
        EXPECT_EQ (ravu::core::lenientFlag (flag.reader, "v"), juce::String (c.json) == "true");
    }
}

TEST (FieldReader, NonObjectsReadEveryKeyAsVoidAndFail)
{
    for (const char* json : { "[1, 2]", "5", "null", "\"text\"" })
    {
        // fromString is used because JSON::parse accepts only an object or an array at the top
        // level, which would shut out 5, null and "text".
        const auto value = juce::JSON::fromString (json);
        FieldReader reader (value);
        EXPECT_FALSE (reader.ok) << json;
        // Key "0" of [1, 2] must not turn into the array's first element.
        EXPECT_TRUE (propertyOf (reader, "0").isVoid()) << json;
        EXPECT_FALSE (reader.has ("0")) << json;
    }

    const auto value = juce::JSON::parse (R"({"a": null})");
    FieldReader reader (value);
    EXPECT_TRUE (reader.ok);
    // A key whose value is null is present; has tells it apart from a missing key. Keys are
    // case-sensitive, so "A" is not "a".
    EXPECT_TRUE (reader.has ("a"));
    EXPECT_FALSE (reader.has ("b"));
    EXPECT_FALSE (reader.has ("A"));
}
