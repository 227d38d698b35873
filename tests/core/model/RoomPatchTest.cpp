#include "core/model/RoomPatch.h"
#include "support/JsonTesting.h"

using ravu::core::RoomPatch;
using ravu::test::json;
using ravu::test::text;

TEST (RoomPatch, WritesOnlyTheChangesInOrder)
{
    struct Case
    {
        RoomPatch patch;
        const char* json;
    };
    const Case cases[] = {
        { {}, "{}" },
        { { {}, {}, {}, {}, true, {} }, R"({"entry_mode": null})" },
        { { {}, {}, {}, {}, false, juce::String ("approval") }, "{}" },
        { { juce::String ("T"), juce::String ("D"), juce::String ("public"), 4, true, juce::String ("approval") },
          R"({"title": "T", "description": "D", "capacity": 4, "type": "public", "entry_mode": "approval"})" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (text (toJson (c.patch)), c.json);

    ravu::test::expectRoundTrip (cases[1].patch);
    ravu::test::expectRoundTrip (cases[3].patch);
}

TEST (RoomPatch, ReadsOnlyTheKeysTheBodyHolds)
{
    const RoomPatch held { juce::String ("old"), {}, {}, 3, false, {} };
    struct Case
    {
        const char* body;
        bool ok;
        RoomPatch patch;
    };
    const Case cases[] = {
        { "{}", true, held },
        { R"({"title": null})", false, { juce::String(), {}, {}, 3, false, {} } },
        { R"({"description": "D", "type": 1})", false, { juce::String ("old"), juce::String ("D"), juce::String(), 3, false, {} } },
        { R"({"capacity": "4"})", false, { juce::String ("old"), {}, {}, 0, false, {} } },
        { R"({"capacity": 2147483648})", false, { juce::String ("old"), {}, {}, 0, false, {} } },
        { R"({"capacity": 4.9})", true, { juce::String ("old"), {}, {}, 4, false, {} } },
        { R"({"entry_mode": null})", true, { juce::String ("old"), {}, {}, 3, true, {} } },
        { R"({"entry_mode": "instant"})", true, { juce::String ("old"), {}, {}, 3, true, juce::String ("instant") } },
        { R"({"entry_mode": 7})", false, { juce::String ("old"), {}, {}, 3, true, {} } },
        { "[]", false, held },
        { "null", false, held },
    };
    for (const auto& c : cases)
    {
        auto patch = held;
        EXPECT_EQ (fromJson (json (c.body), patch), c.ok) << c.body;
        EXPECT_TRUE (patch == c.patch) << c.body << " read as " << text (toJson (patch));
    }
}
