/*
 * Checks JoinRequest in JSON, alone and as a list, against one reference text and its matching
 * record.
 */
#include "core/model/JoinRequest.h"
#include "support/JsonTesting.h"

using ravu::core::JoinRequest;
using ravu::core::UserPublic;
using ravu::test::json;
using ravu::test::text;

namespace
{
// Written exactly as toJson lays it out, since the first check compares the two without parsing. A
// new or moved key has to be changed here and in the record below.
const char* const fullRequest = R"({"id": "j1", "room_id": "r1", "user": {"id": "u2", "username": "b", "nickname": null, )"
                                R"("part": null, "photo_version": null}, "via_invite": true, "created_at": "2024-01-01T00:00:00Z", )"
                                R"("expires_at": "2024-01-01T00:05:00Z"})";

JoinRequest fullRequestRecord()
{
    return { "j1", "r1", UserPublic { "u2", "b", {}, {}, {} }, true, "2024-01-01T00:00:00Z", "2024-01-01T00:05:00Z" };
}
} // namespace

TEST (JoinRequest, WritesAndReadsEachKeyOnItsOwn)
{
    EXPECT_EQ (text (toJson (fullRequestRecord())), fullRequest);
    // Values are not converted: the text "true" is no bool and the number 5 is no room id. Each
    // fails the read and leaves that field at false or empty.
    ravu::test::expectKeyCases<JoinRequest> (fullRequest, fullRequestRecord(), {
        { "via_invite", "\"true\"", false, [] (auto& r) { r.viaInvite = false; } },
        { "expires_at", nullptr, false, [] (auto& r) { r.expiresAt = {}; } },
        { "room_id", "5", false, [] (auto& r) { r.roomId = {}; } },
    });
    ravu::test::expectRoundTrip (fullRequestRecord());
}

TEST (JoinRequest, ListOfGoodBadGoodKeepsTheFirst)
{
    // The last entry is valid, so a reader that skipped the bad one would return two requests
    // instead of one.
    const juce::String list = juce::String ("[") + fullRequest + R"(, {"id": 1}, )" + fullRequest + "]";
    std::vector<JoinRequest> requests;
    EXPECT_FALSE (fromJson (json (list.toRawUTF8()), requests));
    EXPECT_EQ (requests, std::vector<JoinRequest> { fullRequestRecord() });
}
