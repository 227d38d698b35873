/*
 * Checks the JSON for creating a room: the exact text written, how each key reads when it is
 * missing or wrong, and that records survive a round trip.
 */
#include "core/model/RoomCreate.h"
#include "support/JsonTesting.h"

using ravu::core::RoomCreate;
using ravu::test::text;

namespace
{
const char* const fullCreate = R"({"type": "public", "entry_mode": "instant", "title": "T", "description": "D", "capacity": 5})";

RoomCreate fullCreateRecord()
{
    return { "public", juce::String ("instant"), "T", "D", 5 };
}
} // namespace

TEST (RoomCreate, WritesTheEntryModeOnlyWhenPresent)
{
    EXPECT_EQ (text (toJson (fullCreateRecord())), fullCreate);
    // Without an entry mode the key is left out entirely, not written as null.
    EXPECT_EQ (text (toJson (RoomCreate { "private", {}, "T", "", 2 })),
               R"({"type": "private", "title": "T", "description": "", "capacity": 2})");
}

TEST (RoomCreate, ReadsEachKeyOnItsOwn)
{
    // Each row changes one key of the full text, with nullptr for a missing key. A missing
    // description is accepted but a null one is not. 5.5 is cut to the 5 already expected, while
    // 1e10 does not fit an int and gives 0.
    ravu::test::expectKeyCases<RoomCreate> (fullCreate, fullCreateRecord(), {
        { "entry_mode", nullptr, true, [] (auto& c) { c.entryMode.reset(); } },
        { "entry_mode", "null", true, [] (auto& c) { c.entryMode.reset(); } },
        { "entry_mode", "1", false, [] (auto& c) { c.entryMode.reset(); } },
        { "description", nullptr, true, [] (auto& c) { c.description = {}; } },
        { "description", "null", false, [] (auto& c) { c.description = {}; } },
        { "capacity", "5.5", true },
        { "capacity", "1e10", false, [] (auto& c) { c.capacity = 0; } },
        { "type", "true", false, [] (auto& c) { c.type = {}; } },
    }, RoomCreate { "stale", juce::String ("stale"), "stale", "stale", 9 });

    ravu::test::expectRoundTrip (fullCreateRecord());
    ravu::test::expectRoundTrip (RoomCreate { "private", {}, "T", "", 2 });
}
