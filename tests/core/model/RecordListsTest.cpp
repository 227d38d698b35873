/*
 * Checks the order of friend lists and the helpers that erase rooms, friends and sanctions. The
 * FriendOrder tests run once for each entry of ravu::test::locales against the same expected ids,
 * so the order may not depend on the locale. Friends are built from short rows, sorted in place
 * and reduced to their ids for the comparison.
 */
#include "core/model/RecordLists.h"
#include "core/base/Text.h"

#include "support/LocaleTest.h"

#include <gtest/gtest.h>

namespace
{

using ravu::core::text::utf8;
using namespace ravu::core;
using ravu::test::LocaleTest;

struct FriendSpec
{
    const char* id;
    const char* name; // the nickname, UTF-8
    const char* status;
    const char* lastSeen; // nullptr: none
};

std::vector<Friend> makeFriends (std::initializer_list<FriendSpec> specs)
{
    std::vector<Friend> friends;
    for (const auto& s : specs)
    {
        Friend f;
        f.user.id = s.id;
        // Derived from the id so that sorting by user name instead of nickname shows up: in the
        // natural order case that would give 1, 2, 3, 4, the reverse of what is expected.
        f.user.username = "user-" + juce::String (s.id);
        f.user.nickname = utf8 (s.name);
        f.status = s.status;
        if (s.lastSeen != nullptr)
            f.lastSeenAt = juce::String (s.lastSeen);
        friends.push_back (f);
    }
    return friends;
}

std::vector<juce::String> idsOf (const std::vector<Friend>& friends)
{
    std::vector<juce::String> ids;
    for (const auto& f : friends)
        ids.push_back (f.user.id);
    return ids;
}

class FriendOrder : public LocaleTest
{
};

TEST_P (FriendOrder, SortsByPresenceThenLastSeenThenNameThenId)
{
    const struct
    {
        const char* what;
        std::vector<Friend> friends;
        std::vector<juce::String> order;
    } cases[] = {
        { "presence and last seen",
          makeFriends ({ { "never", "a", "offline", nullptr },
                         { "hour", "a", "offline", "2024-01-01T11:00:00Z" },
                         { "unreadable", "b", "away", "yesterday" },
                         { "five", "z", "offline", "2024-01-01T11:55:00Z" },
                         { "online", "z", "online", "2020-01-01T00:00:00Z" },
                         { "room", "z", "in_room", nullptr } }),
          { "room", "online", "five", "hour", "never", "unreadable" } },
        { "online friends by name, not by time",
          makeFriends ({ { "b", "bob", "online", "2024-01-01T12:00:00Z" }, { "a", "amy", "online", "2023-01-01T12:00:00Z" } }),
          { "a", "b" } },
        { "natural order without case",
          makeFriends ({ { "1", "item10", "online", nullptr }, { "2", "item2", "online", nullptr },
                         { "3", "bob", "online", nullptr }, { "4", "Alice", "online", nullptr } }),
          { "4", "3", "2", "1" } },
        { "same name apart from case falls back to the id",
          makeFriends ({ { "y", "alice", "online", nullptr }, { "x", "Alice", "online", nullptr } }),
          { "x", "y" } },
        { "letters of other scripts sort after ASCII letters and fold their case",
          makeFriends ({ { "1", "한결", "online", nullptr }, { "2", "émile", "online", nullptr },
                         { "3", "Zed", "online", nullptr }, { "0", "Émile", "online", nullptr },
                         { "4", "_x", "online", nullptr } }),
          { "4", "3", "0", "2", "1" } },
        { "an ideographic space separates like a blank",
          makeFriends ({ { "1", "Kim 10", "online", nullptr }, { "2", "Kim\u30002", "online", nullptr } }),
          { "2", "1" } },
    };
    for (const auto& c : cases)
    {
        // Sorting the rows both as given and reversed shows that the result does not lean on the
        // input order; ties must therefore be settled down to the id.
        for (auto input : { c.friends, std::vector<Friend> (c.friends.rbegin(), c.friends.rend()) })
        {
            sortFriends (input);
            EXPECT_EQ (idsOf (input), c.order) << c.what;
        }
        // The standard sorts need a strict order: a comparison that returns true for an element
        // against itself makes their behaviour undefined.
        for (const auto& f : c.friends)
            EXPECT_FALSE (friendOrderLess (f, f)) << c.what;
    }
}

TEST_P (FriendOrder, UsesTheUserNameWithoutNickname)
{
    auto friends = makeFriends ({ { "1", "zoe", "online", nullptr }, { "2", "", "online", nullptr } });
    // makeFriends sets a nickname even for an empty string, so it has to be reset here to be truly
    // absent. The user name "amy" then sorts before the nickname "zoe".
    friends[1].user.nickname.reset();
    friends[1].user.username = "amy";
    sortFriends (friends);
    EXPECT_EQ (idsOf (friends), (std::vector<juce::String> { "2", "1" }));
}

// Binds the suite to the locale list; localeName supplies the suffix that tells the runs apart in
// the test output.
INSTANTIATE_TEST_SUITE_P (Locales, FriendOrder, ::testing::ValuesIn (ravu::test::locales), ravu::test::localeName);

TEST (RecordFilters, EraseMatchingRecordsKeepingOrder)
{
    std::vector<Room> rooms (5);
    // Zero and negative counts both mean empty: r0 and r2 go by count, r3 goes by id, and r1 and
    // r4 stay in their order.
    const int counts[] = { 0, 2, -1, 1, 3 };
    for (int i = 0; i < 5; ++i)
    {
        rooms[(size_t) i].id = "r" + juce::String (i);
        rooms[(size_t) i].memberCount = counts[i];
    }
    removeEmptyRooms (rooms);
    removeRoom (rooms, "r3");
    ASSERT_EQ (rooms.size(), 2u);
    EXPECT_EQ (rooms[0].id, "r1");
    EXPECT_EQ (rooms[1].id, "r4");

    // Two records share the id "a", and a single call must erase both.
    auto friends = makeFriends ({ { "a", "a", "online", nullptr }, { "b", "b", "online", nullptr }, { "a", "c", "offline", nullptr } });
    removeFriend (friends, "a");
    EXPECT_EQ (idsOf (friends), (std::vector<juce::String> { "b" }));

    std::vector<SanctionItem> sanctions (4);
    // s1 goes because of its kind, "mute", and s3 by its id. That s0 and s2 remain shows that
    // "warning" and "photo_removal" are known kinds.
    const char* kinds[] = { "warning", "mute", "photo_removal", "suspension" };
    for (int i = 0; i < 4; ++i)
    {
        sanctions[(size_t) i].id = "s" + juce::String (i);
        sanctions[(size_t) i].kind = kinds[i];
    }
    removeUnknownSanctionKinds (sanctions);
    removeSanction (sanctions, "s3");
    ASSERT_EQ (sanctions.size(), 2u);
    EXPECT_EQ (sanctions[0].id, "s0");
    EXPECT_EQ (sanctions[1].id, "s2");
}

} // namespace
