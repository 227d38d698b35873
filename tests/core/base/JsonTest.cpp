#include "core/base/Json.h"
#include "core/base/Text.h"
#include "core/base/FieldReader.h"

#include <gtest/gtest.h>

using ravu::core::text::utf8;
using ravu::core::jsonObject;

TEST (JsonObject, KeepsPairOrderAndTheFirstPositionOfARepeatedKey)
{
    EXPECT_EQ (juce::JSON::toString (jsonObject ({ { "username", "a" }, { "password", "p" } }), true),
               R"({"username": "a", "password": "p"})");
    EXPECT_EQ (juce::JSON::toString (jsonObject ({ { "a", 1 }, { "b", true }, { "a", juce::var() } }), true),
               R"({"a": null, "b": true})");
    EXPECT_EQ (juce::JSON::toString (jsonObject ({}), true), "{}");

    std::vector<std::pair<juce::Identifier, juce::var>> pairs { { "rtt", 12 }, { "loss", 0.5 } };
    pairs.push_back ({ "rtt", 13 });
    EXPECT_EQ (juce::JSON::toString (ravu::core::jsonObjectFromPairs (pairs), true), R"({"rtt": 13, "loss": 0.5})");
}

TEST (TextList, WritesAndReadsStringArrays)
{
    const juce::StringArray texts { "a", utf8 ("한"), "" };
    juce::StringArray back { "stale" };
    EXPECT_TRUE (ravu::core::fromJson (juce::JSON::parse (juce::JSON::toString (ravu::core::toJson (texts))), back));
    EXPECT_EQ (back, texts);

    struct Case
    {
        const char* json;
        bool ok;
        juce::StringArray texts;
    };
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

TEST (ParseJson, RefusesNumbersTheReaderWouldOverflow)
{
    const struct { const char* json; bool ok; } cases[] = {
        { "[123456789012345678]", true },              // 18 digits: within 64 bits
        { "[-123456789012345678]", true },
        { "[1234567890123456789]", false },            // 19 digits could overflow
        { "{\"a\": -99999999999999999999}", false },
        { "[12345678901234567890.5]", false },         // the integer part is read first
        { "[0.12345678901234567890123]", true },       // fraction digits are read as a double
        { "[1e123456789]", true },                     // the exponent is gathered in an int
        { "[1e1234567890]", false },
        { "[1E-1234567890]", false },
        { "[0.5e+12345678901]", false },
        { "[\"12345678901234567890123\"]", true },     // digits in a string are text
        { "[\"a\\\"12345678901234567890123\"]", true },
    };
    for (const auto& c : cases)
    {
        juce::var value;
        EXPECT_EQ (ravu::core::parseJson (c.json, value).wasOk(), c.ok) << c.json;
    }
}
