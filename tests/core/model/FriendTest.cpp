/*
 * Checks the JSON forms of Friend and FriendRequest, alone and in lists. One hand-written text and
 * the record it stands for serve as the reference; the key cases change one key at a time and
 * state how the record read should then differ. The list tests fix what is kept when an entry in
 * the middle does not read.
 */
#include "core/model/Friend.h"
#include "support/JsonTesting.h"

using ravu::core::Friend;
using ravu::core::FriendRequest;
using ravu::core::RoomRef;
using ravu::core::UserPublic;
using ravu::test::json;
using ravu::test::text;

namespace
{
const char* const fullFriend = R"({"user": {"id": "u2", "username": "b", "nickname": null, "part": null, "photo_version": null},
    "status": "in_room", "last_seen_at": "2024-01-01T00:00:00Z", "room": {"id": "r1", "title": "T", "joinable": true},
    "can_invite": true})";

// Must stay in step with fullFriend, since the tests treat the two as the same friend.
Friend fullFriendRecord()
{
    return { UserPublic { "u2", "b", {}, {}, {} }, "in_room", juce::String ("2024-01-01T00:00:00Z"), RoomRef { "r1", "T", true }, true };
}
} // namespace

TEST (Friend, WritesNullForNoTimeAndNoRoom)
{
    // fullFriend contains line breaks, so it is parsed and written again before the texts are
    // compared.
    EXPECT_EQ (text (toJson (fullFriendRecord())), text (json (fullFriend)));
    Friend away;
    away.user = { "u3", "c", {}, {}, {} };
    EXPECT_EQ (text (toJson (away)),
               R"({"user": {"id": "u3", "username": "c", "nickname": null, "part": null, "photo_version": null}, )"
               R"("status": "offline", "last_seen_at": null, "room": null, "can_invite": false})");
}

// In the table a nullptr value stands for a missing key, and the lambda turns the full record into
// the expected one.
TEST (Friend, ReadsEachKeyOnItsOwn)
{
    const auto heldRoom = RoomRef { "held", "H", false };
    auto withHeldRoom = Friend {};
    // Reading starts from a friend that already has a room. This separates the outcomes: null or a
    // missing key clears the room and passes, while a room without "joinable" fails and leaves the
    // held one in place.
    withHeldRoom.room = heldRoom;

    ravu::test::expectKeyCases<Friend> (fullFriend, fullFriendRecord(), {
        { "room", "null", true, [] (auto& f) { f.room.reset(); } },
        { "room", nullptr, true, [] (auto& f) { f.room.reset(); } },
        { "room", R"({"id": "r1", "title": "T"})", false, [&] (auto& f) { f.room = heldRoom; } },
        { "status", nullptr, false, [] (auto& f) { f.status = {}; } },
        { "can_invite", "1", false, [] (auto& f) { f.canInvite = false; } },
        { "last_seen_at", "0", false, [] (auto& f) { f.lastSeenAt.reset(); } },
    }, withHeldRoom);
}

TEST (Friend, ListsStopAtTheFirstEntryThatDoesNotRead)
{
    struct Case
    {
        const char* json;
        bool ok;
        size_t kept;
    };
    const auto good = text (toJson (fullFriendRecord()));
    const auto list = [&] (const char* middle) { return "[" + good + ", " + middle + ", " + good + "]"; };
    // Paired by index with cases below. Good, bad, good keeps 1 entry, because reading stops at
    // the bad one and never reaches the last; three good ones keep 3. An empty array passes, while
    // an object or null in place of the array fails with nothing kept.
    const juce::String lists[] = { list (R"({"user": {"id": "u9"}})"), list (good.toRawUTF8()), "[]", R"({"user": {}})", "null" };
    const Case cases[] = { { nullptr, false, 1 }, { nullptr, true, 3 }, { nullptr, true, 0 }, { nullptr, false, 0 }, { nullptr, false, 0 } };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        // The two default friends must be gone after each read, even a failed one; otherwise the
        // sizes would be off by two.
        std::vector<Friend> friends (2);
        EXPECT_EQ (fromJson (json (lists[i].toRawUTF8()), friends), cases[i].ok) << lists[i];
        EXPECT_EQ (friends.size(), cases[i].kept) << lists[i];
        for (const auto& f : friends)
            EXPECT_TRUE (f == fullFriendRecord());
    }

    // A list element starts from a fresh friend: a status that is no text reads as empty.
    std::vector<Friend> friends;
    EXPECT_FALSE (fromJson (json (R"([{"user": {"id": "u1", "username": "a"}, "status": 1, "can_invite": false}])"), friends));
    // The entry that failed is dropped, not kept half read.
    EXPECT_TRUE (friends.empty());
}

TEST (Friend, RoundTripsAloneAndAsAList)
{
    ravu::test::expectRoundTrip (fullFriendRecord());
    ravu::test::expectRoundTrip (Friend {});

    const std::vector<Friend> friends { fullFriendRecord(), Friend {} };
    std::vector<Friend> back;
    EXPECT_TRUE (fromJson (json (juce::JSON::toString (toJson (friends)).toRawUTF8()), back));
    EXPECT_EQ (back, friends);
}

TEST (FriendRequest, ReadsEachKeyOnItsOwn)
{
    // The sender has no nickname, part or photo_version keys, and the expected record holds them
    // as absent.
    const char* const full = R"({"id": "fr1", "from": {"id": "u2", "username": "b"}, "created_at": "2024-01-01T00:00:00Z"})";
    const FriendRequest request { "fr1", UserPublic { "u2", "b", {}, {}, {} }, "2024-01-01T00:00:00Z" };
    // Unlike a friend's room, the sender is required: null fails the read and leaves an empty
    // user.
    ravu::test::expectKeyCases<FriendRequest> (full, request, {
        { "from", "null", false, [] (auto& r) { r.from = {}; } },
        { "id", nullptr, false, [] (auto& r) { r.id = {}; } },
    });
    ravu::test::expectRoundTrip (request);
}
