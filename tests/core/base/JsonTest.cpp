/*
 * Checks the JSON helpers: building objects, reading and writing string lists, optional fields,
 * and two parsers of different strictness. Most tests walk a table of texts with the outcome each
 * must have. parseJson is the lenient one, for documents from outside; parseExactJson refuses some
 * of what it accepts, such as repeated keys. Results are compared as written JSON or by the type
 * of the value, since the number type is part of what is promised.
 */
#include "core/base/Json.h"
#include "core/base/Text.h"
#include "core/base/FieldReader.h"

#include <gtest/gtest.h>

#include <cmath>

using ravu::core::text::utf8;
using ravu::core::jsonObject;

TEST (JsonObject, KeepsPairOrderAndTheFirstPositionOfARepeatedKey)
{
    EXPECT_EQ (juce::JSON::toString (jsonObject ({ { "username", "a" }, { "password", "p" } }), true),
               R"({"username": "a", "password": "p"})");
    // A repeated key keeps its first place but takes its last value, so a stays ahead of b and
    // ends as null. A void var is written as null, not left out.
    EXPECT_EQ (juce::JSON::toString (jsonObject ({ { "a", 1 }, { "b", true }, { "a", juce::var() } }), true),
               R"({"a": null, "b": true})");
    EXPECT_EQ (juce::JSON::toString (jsonObject ({}), true), "{}");

    // The same rule for pairs gathered at run time: the second rtt replaces 12 with 13 and stays
    // first.
    std::vector<std::pair<juce::Identifier, juce::var>> pairs { { "rtt", 12 }, { "loss", 0.5 } };
    pairs.push_back ({ "rtt", 13 });
    EXPECT_EQ (juce::JSON::toString (ravu::core::jsonObjectFromPairs (pairs), true), R"({"rtt": 13, "loss": 0.5})");
}

TEST (TextList, WritesAndReadsStringArrays)
{
    const juce::StringArray texts { "a", utf8 ("한"), "" };
    // Starts filled, so the comparison also shows that reading replaces the list instead of adding
    // to it.
    juce::StringArray back { "stale" };
    EXPECT_TRUE (ravu::core::fromJson (juce::JSON::parse (juce::JSON::toString (ravu::core::toJson (texts))), back));
    EXPECT_EQ (back, texts);

    struct Case
    {
        const char* json;
        bool ok;
        juce::StringArray texts;
    };
    // Reading stops at the first element that is no string and keeps those before it, so the
    // second row fails with "a" in the list. Anything but an array leaves the list empty.
    const Case cases[] = {
        { R"([])", true, {} },
        { R"(["a", 1, "b"])", false, { "a" } },
        { R"(null)", false, {} },
        { R"({"a": "b"})", false, {} },
        { R"("a")", false, {} },
    };
    for (const auto& c : cases)
    {
        back = { "stale" };
        EXPECT_EQ (ravu::core::fromJson (juce::JSON::parse (c.json), back), c.ok) << c.json;
        EXPECT_EQ (back, c.texts) << c.json;
    }
}

TEST (OptionalWriters, NullFormAlwaysSetsTheKeyOmittedFormOnlyWhenPresent)
{
    // The object is reference counted; this pointer keeps it alive while the var below shares it.
    juce::DynamicObject::Ptr object = new juce::DynamicObject();
    ravu::core::putOptional (*object, "a", std::optional<juce::String>());
    ravu::core::putOptional (*object, "b", std::optional<int> (7));
    ravu::core::putIfPresent (*object, "c", std::optional<int>());
    ravu::core::putIfPresent (*object, "d", std::optional<juce::String> ("x"));
    EXPECT_EQ (juce::JSON::toString (juce::var (object.get()), true), R"({"a": null, "b": 7, "d": "x"})");
}

TEST (ParseJson, JoinsEscapedSurrogatePairsAndKeepsOtherEscapes)
{
    struct Case
    {
        const char* json;
        const char* expectedUtf8;
    };
    const Case cases[] = {
        { R"(["\ud83d\ude00"])", "\xF0\x9F\x98\x80" },
        { R"(["a\uD83C\uDFB8b"])", "a\xF0\x9F\x8E\xB8" "b" },
        { R"(["\\ud83d\\ude00"])", "\\ud83d\\ude00" },
        { R"(["\u00e9\n\"x"])", "\xC3\xA9\n\"x" },
        { R"(["\u1100"])", "\xE1\x84\x80" },
        { "[\"\xF0\x9F\x98\x80\"]", "\xF0\x9F\x98\x80" },
        { R"(["a\ud83cb"])", "a\xEF\xBF\xBD" "b" },                 // half a pair is replaced, the rest kept
        { R"(["\ude00\ud83d"])", "\xEF\xBF\xBD\xEF\xBF\xBD" },
        { R"(["\ud83d\u0041"])", "\xEF\xBF\xBD" "A" },
        { R"(["a\u0000b"])", "a\xEF\xBF\xBD" "b" },                  // a string cannot hold a zero
    };
    for (const auto& c : cases)
    {
        juce::var value;
        ASSERT_TRUE (ravu::core::parseJson (utf8 (c.json), value).wasOk()) << c.json;
        EXPECT_EQ (value[0].toString(), utf8 (c.expectedUtf8)) << c.json;
    }

    juce::var value;
    EXPECT_TRUE (ravu::core::parseJson ("{\"a\": ", value).failed());
}

/** A number as it must read: the type it becomes and its value, or no document at all. */
enum class Read { error, integer, wide, real };

TEST (ParseJson, ReadsEveryNumberExactlyOrNotAtAll)
{
    // The form and the size choose the type. A whole number is an int up to 32 bits, an int64 up
    // to 64, and a double beyond that; a fraction or exponent makes it a double even when the
    // value is whole, as in 1E+2. A value too large or too small for a double is an error, but
    // 4.9e-324, the smallest one above zero, still reads. A zero before the exponent stays zero
    // however long the exponent is.
    const struct { const char* json; Read read; double value; } cases[] = {
        { "-.5", Read::error, 0 },                         // the framework's reader gave 15
        { "-.9", Read::error, 0 },
        { "-.1234567890123456789", Read::error, 0 },       // and overflowed on 19 digits after "-."
        { "-", Read::error, 0 },
        { "-0", Read::integer, 0 },
        { "01", Read::error, 0 },
        { "-01", Read::error, 0 },
        { "1.", Read::error, 0 },
        { ".5", Read::error, 0 },
        { "+1", Read::error, 0 },
        { "1e", Read::error, 0 },
        { "1e+", Read::error, 0 },
        { "0x10", Read::error, 0 },
        { "1 2", Read::error, 0 },
        { "1e400", Read::error, 0 },                       // beyond a double: never 0 or infinity
        { "-1e400", Read::error, 0 },
        { "1e-400", Read::error, 0 },
        { "1e123456789", Read::error, 0 },
        { "1e1234567890", Read::error, 0 },
        { "1E-1234567890", Read::error, 0 },
        { "0.5e+12345678901", Read::error, 0 },
        { "0e1234567890", Read::real, 0 },
        { "2147483647", Read::integer, 2147483647.0 },
        { "-2147483648", Read::integer, -2147483648.0 },
        { "2147483648", Read::wide, 2147483648.0 },
        { "123456789012345678", Read::wide, 123456789012345678.0 },
        { "-123456789012345678", Read::wide, -123456789012345678.0 },
        { "1234567890123456789", Read::wide, 1234567890123456789.0 }, // 19 digits
        { "-9223372036854775808", Read::wide, -9223372036854775808.0 },
        { "9223372036854775808", Read::real, 9223372036854775808.0 },  // beyond 64 bits: a double, never wrapped
        { "-99999999999999999999", Read::real, -1e20 },
        { "12345678901234567890.5", Read::real, 12345678901234567890.5 },
        { "0.12345678901234567890123", Read::real, 0.12345678901234567890123 },
        { "-0.0", Read::real, -0.0 },
        { "2.5e-3", Read::real, 0.0025 },
        { "1E+2", Read::real, 100 },
        { "4.9e-324", Read::real, 4.9e-324 },
    };
    for (const auto& c : cases)
    {
        // Each number is tried as the whole document, in an array and in an object, so it is
        // followed once by the end of the text, once by a bracket and once by a brace.
        for (const auto& text : { juce::String (c.json), "[" + juce::String (c.json) + "]", "{\"n\": " + juce::String (c.json) + "}" })
        {
            juce::var value;
            const bool ok = ravu::core::parseJson (text, value).wasOk();
            ASSERT_EQ (ok, c.read != Read::error) << text;
            if (! ok)
            {
                // A refused document must leave no half-read value behind.
                EXPECT_TRUE (value.isVoid()) << text;
                continue;
            }
            const auto& number = value.isArray() ? value[0] : value.isObject() ? value["n"] : value;
            EXPECT_EQ (number.isInt(), c.read == Read::integer) << text;
            EXPECT_EQ (number.isInt64(), c.read == Read::wide) << text;
            EXPECT_EQ (number.isDouble(), c.read == Read::real) << text;
            // Compared as text because a double holds only 53 bits: 1234567890123456789 with a
            // wrong last digit could still compare equal as a double.
            if (c.read == Read::wide)
                EXPECT_EQ (number.toString(), c.json) << text; // every digit, not a double's
            else
                EXPECT_EQ ((double) number, c.value) << text;
        }
    }

    // -0.0 == 0.0 holds, so the table cannot see a lost sign; signbit can.
    juce::var number;
    ASSERT_TRUE (ravu::core::parseJson ("-0.0", number).wasOk());
    EXPECT_TRUE (std::signbit ((double) number));
}

TEST (ParseJson, OnlyExactJsonAndStricterForCheckedDocuments)
{
    // Two bits, one for each parser: 1 for parseExactJson and 2 for parseJson. No row uses
    // exactOnly, so here whatever the exact parser takes, the other takes too.
    enum Verdict { refused, exactOnly = 1, outsideOnly = 2, both = 3 };
    // Three things part the two parsers: a repeated key, half a surrogate pair and an escaped
    // zero. Malformed UTF-8 is refused by both: c0 af is an overlong form, and ed a0 80 encodes a
    // surrogate. So are empty keys and nesting of 65 levels, while 64 still passes. The row with a
    // raw zero byte gives its length, 6, because the string would otherwise end at that byte.
    const std::pair<std::string, int> rows[] {
        { "{\"a\":[1,-0,2.5e-3,true,false,null,\"\\u00e9\\ud83d\\ude00\"]}", both },
        { " {\"a\":1}\r\n", both },
        { "\"text\"", both },
        { "", refused },
        { "   ", refused },
        { "{\"a\":1} x", refused },
        { "{\"a\":01}", refused },
        { "{\"a\":1.}", refused },
        { "{\"a\":+1}", refused },
        { "{'a':1}", refused },
        { "{\"a\":1,}", refused },
        { "[1,]", refused },
        { "{\"a\":1,\"a\":2}", outsideOnly },
        { "{\"\":1}", refused },
        { "{\"a\":\"\\ud83d\"}", outsideOnly },
        { "{\"a\":\"\\u0000\"}", outsideOnly },
        { "{\"a\":\"\\x\"}", refused },
        { "{\"a\":\"\\a\"}", refused },
        { "{\"a\":\"tab\there\"}", refused },
        { "{\"a\":\"\xc0\xaf\"}", refused },
        { "{\"a\":\"\xed\xa0\x80\"}", refused },
        { std::string ("[\"a\0\"]", 6), refused },
        { "[nul]", refused },
        { "[True]", refused },
        { std::string (65, '[') + std::string (65, ']'), refused },
        { std::string (64, '[') + std::string (64, ']'), both },
    };
    for (const auto& [text, verdict] : rows)
    {
        juce::var value;
        // The length is passed along, so a zero byte in the text does not cut it short.
        EXPECT_EQ (ravu::core::parseJson (text.data(), text.size(), value).wasOk(), (verdict & outsideOnly) != 0) << text;
        EXPECT_EQ (ravu::core::parseExactJson (text.data(), text.size(), value).wasOk(), (verdict & exactOnly) != 0) << text;
    }

    juce::var value;
    const std::string numbers = "[50,50.0,99999999999999999999]";
    ASSERT_TRUE (ravu::core::parseExactJson (numbers.data(), numbers.size(), value).wasOk());
    int64_t n = 0;
    EXPECT_TRUE (ravu::core::integerValue (value[0], n));
    EXPECT_EQ (n, 50);
    // 50.0 is a double, and integerValue goes by the type, not by whether the value is whole.
    EXPECT_FALSE (ravu::core::integerValue (value[1], n));
    EXPECT_FALSE (ravu::core::integerValue (value[2], n)); // beyond 64 bits: no integer, never a wrapped one

    // Outside documents keep the framework's reading of a repeated key: the last one counts.
    ASSERT_TRUE (ravu::core::parseJson ("{\"a\":1,\"a\":2}", value).wasOk());
    EXPECT_EQ (2, (int) value["a"]);
}
