/*
 * Drives writeFields and readFields with a small record that has one member for each way a field
 * can be treated. Its table names the JSON keys, their order and their forms, and the same table
 * serves both directions. The tests write an empty and a full record, change one key of the full
 * JSON at a time, and finally read values that are no object. A record counts as right only if all
 * its members compare equal.
 */
#include "core/base/FieldTable.h"

#include "support/JsonTesting.h"

namespace sample
{
using namespace ravu::core;

struct Tag
{
    juce::String name;

    // Sample's defaulted comparison reaches into tag and tags, so Tag needs its own operator.
    bool operator== (const Tag&) const = default;
};

/** One member of each form. */
struct Sample
{
    juce::String text;
    std::optional<juce::String> note;
    std::optional<int> count;
    int level = 5;
    bool flag = false;
    std::optional<Tag> tag;
    std::optional<std::vector<Tag>> tags;
    std::optional<juce::String> change;

    bool operator== (const Sample&) const = default;
};

constexpr Field<Tag> tagFields[] = { field<&Tag::name> ("name") };

// Row order is the order of the written keys. A plain optional is written as null when empty,
// while omitted and change leave the key out. Lenient fields turn an unusable value into the
// default without failing the read.
constexpr Field<Sample> sampleFields[] = {
    field<&Sample::text> ("text"),
    field<&Sample::note> ("note"),
    field<&Sample::count, FieldForm::omitted> ("count"),
    field<&Sample::level, FieldForm::ifPresent> ("level"),
    field<&Sample::flag, FieldForm::lenient> ("flag"),
    field<&Sample::tag, FieldForm::lenient> ("tag"),
    field<&Sample::tags, FieldForm::lenient | FieldForm::omitted> ("tags"),
    field<&Sample::change, FieldForm::change> ("change"),
};

// These overloads stand in the records' own namespace, so the unqualified calls in the tests below
// find them through their argument's type.
juce::var toJson (const Tag& tag) { return writeFields (tagFields, tag); }
bool fromJson (const juce::var& value, Tag& tag) { return readFields (value, tagFields, tag); }
juce::var toJson (const Sample& s) { return writeFields (sampleFields, s); }
bool fromJson (const juce::var& value, Sample& s) { return readFields (value, sampleFields, s); }
} // namespace sample

namespace
{
using sample::Sample;
using sample::Tag;

// The keys follow the table's order, since the text written from the record is compared with this
// text after a parse.
const char* const fullSample = R"({"text": "t", "note": "n", "count": 2, "level": 3, "flag": true, "tag": {"name": "a"}, )"
                               R"("tags": [{"name": "b"}], "change": "c"})";

Sample fullSampleRecord()
{
    // The values are matched to members by position, so a member added to or moved in Sample has
    // to be mirrored here.
    return { "t", juce::String ("n"), 2, 3, true, Tag { "a" }, std::vector<Tag> { { "b" } }, juce::String ("c") };
}

TEST (FieldTable, WritesKeysInTableOrderWithNullAndOmittedForms)
{
    // The default record has no count, tags or change, and none of the three keys appears; note
    // and tag are just as empty but come out as null.
    EXPECT_EQ (ravu::test::text (toJson (Sample {})), R"({"text": "", "note": null, "level": 5, "flag": false, "tag": null})");
    EXPECT_EQ (ravu::test::text (toJson (fullSampleRecord())), ravu::test::text (ravu::test::json (fullSample)));
    ravu::test::expectRoundTrip (fullSampleRecord());
    ravu::test::expectRoundTrip (Sample {});
}

TEST (FieldTable, ReadsEachKeyByItsForm)
{
    // The reader starts from a record whose change differs, to show that a missing change keeps it.
    Sample start;
    start.change = "held";
    // Each case gives a key, its new JSON (nullptr leaves the key out), whether the read succeeds,
    // and the edit that turns the full record into the expected one. A missing level gives the
    // default 5, but a null one fails and gives 0. In the list of four tags, 5 and {} are dropped
    // because neither yields a name, and x and y remain. A tags value of {} gives no list, whereas
    // [] gives an empty one.
    ravu::test::expectKeyCases<Sample> (fullSample, fullSampleRecord(), {
        { "text", nullptr, false, [] (auto& s) { s.text = {}; } },
        { "text", "1", false, [] (auto& s) { s.text = {}; } },
        { "note", "null", true, [] (auto& s) { s.note.reset(); } },
        { "note", "1", false, [] (auto& s) { s.note.reset(); } },
        { "count", nullptr, true, [] (auto& s) { s.count.reset(); } },
        { "count", "\"2\"", false, [] (auto& s) { s.count.reset(); } },
        { "level", nullptr, true, [] (auto& s) { s.level = 5; } },
        { "level", "null", false, [] (auto& s) { s.level = 0; } },
        { "level", "7.9", true, [] (auto& s) { s.level = 7; } },
        { "flag", "1", true, [] (auto& s) { s.flag = false; } },
        { "flag", nullptr, true, [] (auto& s) { s.flag = false; } },
        { "tag", "{}", true, [] (auto& s) { s.tag.reset(); } },
        { "tag", R"({"name": "x"})", true, [] (auto& s) { s.tag = Tag { "x" }; } },
        { "tags", R"([{"name": "x"}, 5, {}, {"name": "y"}])", true, [] (auto& s) { s.tags = std::vector<Tag> { { "x" }, { "y" } }; } },
        { "tags", "{}", true, [] (auto& s) { s.tags.reset(); } },
        { "tags", "[]", true, [] (auto& s) { s.tags.emplace(); } },
        { "change", nullptr, true, [] (auto& s) { s.change = "held"; } },
        { "change", "null", false, [] (auto& s) { s.change = juce::String(); } },
        { "change", "\"new\"", true, [] (auto& s) { s.change = "new"; } },
    }, start);
}

TEST (FieldTable, AValueThatIsNoObjectGivesDefaultsAndFails)
{
    for (const char* value : { "[]", "3", "null", "\"x\"" })
    {
        // Starting from a full record proves the reset: level goes from 3 back to its default 5,
        // and note, count and both tag members become empty.
        Sample read = fullSampleRecord();
        EXPECT_FALSE (fromJson (ravu::test::json (value), read)) << value;

        Sample expected;
        expected.change = "c"; // a change the value does not hold stays as it was
        EXPECT_TRUE (read == expected) << value << ": " << ravu::test::text (toJson (read));
    }
}

} // namespace
