/*
 * Checks the JSON text of Invite, how a damaged key affects the record read, and the refusal of a
 * list that is no array.
 */
#include "core/model/Invite.h"
#include "support/JsonTesting.h"

using ravu::core::Invite;
using ravu::core::RoomBrief;
using ravu::core::UserPublic;
using ravu::test::json;
using ravu::test::text;

TEST (Invite, WritesAndReadsEachKeyOnItsOwn)
{
    const char* const full = R"({"id": "i1", "from": {"id": "u2", "username": "b", "nickname": null, "part": null, "photo_version": null}, )"
                             R"("room": {"id": "r1", "title": "T"}, "created_at": "2024-01-01T00:00:00Z"})";
    const Invite invite { "i1", UserPublic { "u2", "b", {}, {}, {} }, RoomBrief { "r1", "T" }, "2024-01-01T00:00:00Z" };
    // Compares with the literal directly, so key order, spacing and the written nulls are all
    // fixed by it.
    EXPECT_EQ (text (toJson (invite)), full);

    // A room without its title still keeps its id, while a null room is emptied whole; both fail
    // the read.
    ravu::test::expectKeyCases<Invite> (full, invite, {
        { "room", R"({"id": "r1"})", false, [] (auto& i) { i.room.title = {}; } },
        { "room", "null", false, [] (auto& i) { i.room = {}; } },
        { "from", R"({"username": "b"})", false, [] (auto& i) { i.from.id = {}; } },
        { "created_at", "[]", false, [] (auto& i) { i.createdAt = {}; } },
    });
    ravu::test::expectRoundTrip (invite);

    std::vector<Invite> invites;
    // A single invite object is not taken as a list of one.
    EXPECT_FALSE (fromJson (json (R"({"id": "i1"})"), invites));
    EXPECT_TRUE (invites.empty());
}
