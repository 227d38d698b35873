#include "core/model/Room.h"
#include "core/base/Text.h"
#include "support/JsonTesting.h"

using ravu::core::text::utf8;
using ravu::core::Room;
using ravu::core::RoomMember;
using ravu::core::RoomRef;
using ravu::core::UserPublic;
using ravu::test::json;
using ravu::test::text;

namespace
{
const char* const fullRoom = R"({"id": "r1", "type": "public", "entry_mode": "approval", "title": "T", "description": "D",
    "capacity": 4, "member_count": 1, "host_id": "u1", "host_present": true, "host_rtt_ms": 35,
    "members": [{"user": {"id": "u1", "username": "a", "nickname": null, "part": null, "photo_version": null},
                 "is_host": true, "is_friend": false, "joined_at": "2024-01-01T00:00:00Z", "newcomer": true}],
    "my_join_request_until": "2024-01-01T00:05:00Z", "created_at": "2024-01-01T00:00:00Z"})";

RoomMember hostMember()
{
    return { UserPublic { "u1", "a", {}, {}, {} }, true, false, "2024-01-01T00:00:00Z", true };
}

Room fullRoomRecord()
{
    Room room;
    room.id = "r1";
    room.entryMode = "approval";
    room.title = "T";
    room.description = "D";
    room.capacity = 4;
    room.memberCount = 1;
    room.hostId = "u1";
    room.hostPresent = true;
    room.hostRttMs = 35;
    room.members = { hostMember() };
    room.myJoinRequestUntil = "2024-01-01T00:05:00Z";
    room.createdAt = "2024-01-01T00:00:00Z";
    return room;
}
} // namespace

TEST (Room, WritesEveryKeyInOrder)
{
    EXPECT_EQ (text (toJson (fullRoomRecord())), text (json (fullRoom)));
    EXPECT_EQ (text (toJson (Room {})),
               R"({"id": "", "type": "public", "entry_mode": null, "title": "", "description": "", "capacity": 6, )"
               R"("member_count": 0, "host_id": "", "host_present": false, "host_rtt_ms": null, "members": [], )"
               R"("my_join_request_until": null, "created_at": ""})");
}

TEST (Room, ReadsEachKeyOnItsOwn)
{
    const auto notAMember = [] (auto& r) { r.members.clear(); };
    ravu::test::expectKeyCases<Room> (fullRoom, fullRoomRecord(), {
        { "members", nullptr, false, notAMember },
        { "members", "null", false, notAMember },
        { "members", "[]", true, notAMember },
        { "members", R"([{"user": {"id": "u2"}, "is_host": false, "is_friend": false, "joined_at": ""}])", false, notAMember },
        { "capacity", "6.9", true, [] (auto& r) { r.capacity = 6; } },
        { "capacity", "\"6\"", false, [] (auto& r) { r.capacity = 0; } },
        { "capacity", "1e12", false, [] (auto& r) { r.capacity = 0; } },
        { "member_count", "-2147483649", false, [] (auto& r) { r.memberCount = 0; } },
        { "host_rtt_ms", "null", true, [] (auto& r) { r.hostRttMs.reset(); } },
        { "host_rtt_ms", "\"35\"", false, [] (auto& r) { r.hostRttMs.reset(); } },
        { "host_rtt_ms", "9999999999", false, [] (auto& r) { r.hostRttMs.reset(); } },
        { "entry_mode", nullptr, true, [] (auto& r) { r.entryMode.reset(); } },
        { "id", "12", false, [] (auto& r) { r.id = {}; } },
        { "host_present", "1", false, [] (auto& r) { r.hostPresent = false; } },
        { "type", nullptr, false, [] (auto& r) { r.type = {}; } },
    });
}

TEST (Room, MembersListStopsAtTheFirstMemberThatDoesNotRead)
{
    auto value = json (fullRoom);
    juce::Array<juce::var> members { toJson (hostMember()), json (R"({"user": {"id": "u2"}})"), toJson (hostMember()) };
    value.getDynamicObject()->setProperty ("members", members);

    Room room;
    EXPECT_FALSE (fromJson (value, room));
    EXPECT_EQ (room.members, std::vector<RoomMember> { hostMember() });
    EXPECT_EQ (room.createdAt, "2024-01-01T00:00:00Z");
}

TEST (RoomMember, NewcomerMarkIsOptionalAndNeverFails)
{
    const char* const member = R"({"user": {"id": "u1", "username": "a"}, "is_host": true, "is_friend": false,
                                    "joined_at": "2024-01-01T00:00:00Z", "newcomer": true})";
    ravu::test::expectKeyCases<RoomMember> (member, hostMember(), {
        { "newcomer", "\"yes\"", true, [] (auto& m) { m.newcomer.reset(); } },
        { "newcomer", "null", true, [] (auto& m) { m.newcomer.reset(); } },
        { "newcomer", "false", true, [] (auto& m) { m.newcomer = false; } },
        { "is_friend", nullptr, false },
        { "user", "[]", false, [] (auto& m) { m.user = {}; } },
    });

    auto unmarked = hostMember();
    unmarked.newcomer.reset();
    EXPECT_FALSE (text (toJson (unmarked)).contains ("newcomer"));
}

TEST (RoomRef, ReadsAndWritesItsThreeKeys)
{
    ravu::test::expectKeyCases<RoomRef> (R"({"id": "r1", "title": "T", "joinable": true})", { "r1", "T", true }, {
        { "joinable", nullptr, false, [] (auto& r) { r.joinable = false; } },
        { "title", "1", false, [] (auto& r) { r.title = {}; } },
    });
    EXPECT_EQ (text (toJson (RoomRef { "r1", "T", false })), R"({"id": "r1", "title": "T", "joinable": false})");
}

TEST (Room, RoundTrips)
{
    ravu::test::expectRoundTrip (fullRoomRecord());
    ravu::test::expectRoundTrip (Room {});
    ravu::test::expectRoundTrip (RoomRef { "r", utf8 ("방"), true });
    ravu::test::expectRoundTrip (ravu::core::RoomBrief { "r", "t" });
}
