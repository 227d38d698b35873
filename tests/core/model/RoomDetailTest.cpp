/*
 * Checks the JSON of a room's details and of the connection data inside it, the log description of
 * a connection, and the reading of an optional detail under a key. One full JSON text and one
 * matching record serve as the baseline: tests compare against them, change a single key or start
 * from the record as the value already held.
 */
#include "core/model/RoomDetail.h"
#include "support/JsonTesting.h"

using ravu::core::FieldReader;
using ravu::core::RoomConnection;
using ravu::core::RoomDetail;
using ravu::test::json;
using ravu::test::text;

namespace
{
const char* const fullDetail = R"({"id": "r1", "type": "private", "entry_mode": null, "title": "T", "description": "",
    "capacity": 6, "member_count": 0, "host_id": "u1", "host_present": false, "host_rtt_ms": null, "members": [],
    "my_join_request_until": null, "created_at": "2024-01-01T00:00:00Z", "invite_code": "ABCD23",
    "connection": {"aoo_host": "jam.example", "aoo_port": 10998, "group_name": "g1", "group_password": "gsecret",
                   "aoo_username": "u1", "aoo_user_password": "usecret", "members": ["u1", "u2"]}})";

RoomConnection connection()
{
    return { "jam.example", 10998, "g1", "gsecret", "u1", "usecret", { "u1", "u2" } };
}

// Fields that are not set here rely on the defaults of RoomDetail. The capacity of 6 in the JSON
// is one of them, so changing that default breaks the match with fullDetail.
RoomDetail fullDetailRecord()
{
    RoomDetail detail;
    detail.id = "r1";
    detail.type = "private";
    detail.title = "T";
    detail.hostId = "u1";
    detail.createdAt = "2024-01-01T00:00:00Z";
    detail.inviteCode = "ABCD23";
    detail.connection = connection();
    return detail;
}
} // namespace

TEST (RoomDetail, WritesTheRoomKeysThenCodeAndConnection)
{
    // Passing the literal through json and text removes its line breaks and spacing, so only keys,
    // order and values are compared.
    EXPECT_EQ (text (toJson (fullDetailRecord())), text (json (fullDetail)));

    auto noCode = fullDetailRecord();
    noCode.inviteCode.reset();
    EXPECT_TRUE (text (toJson (noCode)).contains (R"("invite_code": null, "connection": {)"));
}

TEST (RoomDetail, ReadsEachKeyOnItsOwn)
{
    // The connection is required: without it reading fails and leaves an empty one. The invite
    // code may be null, but a number fails and clears it.
    ravu::test::expectKeyCases<RoomDetail> (fullDetail, fullDetailRecord(), {
        { "connection", nullptr, false, [] (auto& d) { d.connection = { "", 0, "", "", "", "", {} }; } },
        { "invite_code", "null", true, [] (auto& d) { d.inviteCode.reset(); } },
        { "invite_code", "1234", false, [] (auto& d) { d.inviteCode.reset(); } },
        { "title", "null", false, [] (auto& d) { d.title = {}; } },
        { "id", "5", false, [] (auto& d) { d.id = {}; } },
    });
}

TEST (RoomConnection, ReadsEachKeyOnItsOwn)
{
    const char* const full = R"({"aoo_host": "jam.example", "aoo_port": 10998, "group_name": "g1", "group_password": "gsecret",
                                  "aoo_username": "u1", "aoo_user_password": "usecret", "members": ["u1", "u2"]})";
    // The member list stops at the first bad element, so "u2" after the 5 is not taken. The port
    // is read as a plain int: 65536.5 is cut to 65536, while 3000000000 is above the int maximum
    // of 2147483647 and gives 0.
    ravu::test::expectKeyCases<RoomConnection> (full, connection(), {
        { "members", R"(["u1", 5, "u2"])", false, [] (auto& c) { c.members = { "u1" }; } },
        { "members", "null", false, [] (auto& c) { c.members.clear(); } },
        { "members", "[]", true, [] (auto& c) { c.members.clear(); } },
        { "aoo_port", "65536.5", true, [] (auto& c) { c.aooPort = 65536; } },
        { "aoo_port", "\"10998\"", false, [] (auto& c) { c.aooPort = 0; } },
        { "aoo_port", "3000000000", false, [] (auto& c) { c.aooPort = 0; } },
        { "group_password", nullptr, false, [] (auto& c) { c.groupPassword = {}; } },
    });
}

TEST (RoomConnection, DescriptionForTheLogNeverHoldsThePasswords)
{
    const auto described = describe (connection());
    EXPECT_EQ (described, "jam.example:10998 group g1 as u1 (2 members)");
    // Both passwords in connection() contain "secret", so this one check catches either. Any
    // change to those values has to keep that word, or the check loses its meaning.
    EXPECT_FALSE (described.contains ("secret"));
}

TEST (RoomDetail, OptionalDetailKeepsWhatItHeldWhenTheNewOneDoesNotRead)
{
    struct Case
    {
        const char* value; // the value under "current_room"; nullptr leaves the key out
        bool ok;
        bool present;
    };
    // A missing or null value clears the held detail without an error. An object without the
    // needed keys, or an array, fails and keeps it. Only a full detail replaces it.
    const Case cases[] = {
        { nullptr, true, false },
        { "null", true, false },
        { "{}", false, true },
        { "[]", false, true },
        { fullDetail, true, true },
    };
    for (const auto& c : cases)
    {
        auto object = json ("{}");
        if (c.value != nullptr)
            object.getDynamicObject()->setProperty ("current_room", json (c.value));

        FieldReader reader (object);
        auto held = std::optional<RoomDetail> (fullDetailRecord());
        // A title other than the "T" in fullDetail tells the kept record from a newly read one.
        held->title = "held";
        readOptionalRoomDetail (reader, "current_room", held);

        SCOPED_TRACE (c.value != nullptr ? c.value : "(missing)");
        EXPECT_EQ (reader.ok, c.ok);
        // This has to stop the test on a mismatch, since the title is read through the optional
        // below and an empty one must not be dereferenced.
        ASSERT_EQ (held.has_value(), c.present);
        if (c.present)
            EXPECT_EQ (held->title, c.ok ? "T" : "held");
    }
}

TEST (RoomDetail, RoundTrips)
{
    ravu::test::expectRoundTrip (fullDetailRecord());
    // A default record covers the other side: no invite code and an empty connection must also be
    // written in a form that reads back.
    ravu::test::expectRoundTrip (RoomDetail {});
}
