/*
 * Checks the JSON forms of UserPublic and of Block, which holds a UserPublic. The key cases start
 * from a full text and its matching record and vary one key at a time, so they show both the
 * returned bool and which single field is lost.
 */
#include "core/model/Block.h"
#include "core/base/Text.h"
#include "core/model/UserPublic.h"
#include "support/JsonTesting.h"

#include <clocale>

using ravu::core::text::utf8;
using ravu::core::Block;
using ravu::core::UserPublic;
using ravu::test::json;
using ravu::test::text;

namespace
{
// Serves as expected output and as input, so its key order and spacing must match what text()
// prints.
const char* const fullUser = R"({"id": "u1", "username": "a", "nickname": "N", "part": "bass", "photo_version": "v1"})";

UserPublic fullUserRecord()
{
    return { "u1", "a", juce::String ("N"), juce::String ("bass"), juce::String ("v1") };
}
} // namespace

TEST (UserPublic, WritesNullForAbsentOptionals)
{
    EXPECT_EQ (text (toJson (fullUserRecord())), fullUser);
    EXPECT_EQ (text (toJson (UserPublic { "u2", "b", {}, {}, {} })),
               R"({"id": "u2", "username": "b", "nickname": null, "part": null, "photo_version": null})");
}

TEST (UserPublic, ReadsEachKeyOnItsOwn)
{
    // Each row gives a key, its new value, the expected return and the edit that turns the full
    // record into the expected one. A nickname of 5 fails and null passes, though both leave it
    // empty.
    ravu::test::expectKeyCases<UserPublic> (fullUser, fullUserRecord(), {
        { "nickname", "5", false, [] (auto& u) { u.nickname.reset(); } },
        { "nickname", "null", true, [] (auto& u) { u.nickname.reset(); } },
        { "nickname", nullptr, true, [] (auto& u) { u.nickname.reset(); } },
        { "photo_version", "[]", false, [] (auto& u) { u.photoVersion.reset(); } },
        { "id", "7", false, [] (auto& u) { u.id = {}; } },
        { "username", nullptr, false, [] (auto& u) { u.username = {}; } },
        { "extra", "1", true },
    });

    for (const char* notObject : { "[]", "5", "null", "\"u1\"" })
    {
        UserPublic user;
        EXPECT_FALSE (fromJson (json (notObject), user)) << notObject;
        EXPECT_TRUE (user == UserPublic {}) << notObject;
    }
}

TEST (UserPublic, TextsAreKeptVerbatimInEveryLocale)
{
    // Copied into a std::string because a later setlocale call may overwrite the text it returned.
    const auto previous = std::string (std::setlocale (LC_ALL, nullptr));
    for (const char* locale : { "C", "C.UTF-8" })
    {
        ASSERT_NE (std::setlocale (LC_ALL, locale), nullptr);
        const UserPublic user { "u1", utf8 ("\xe3\x80\x80 Hanul "), utf8 ("하늘\xc2\xa0"), {}, {} };
        ravu::test::expectRoundTrip (user);
    }
    std::setlocale (LC_ALL, previous.c_str());
}

TEST (Block, ReadsTheUserAndTheTimeOnTheirOwn)
{
    const char* const full = R"({"user": {"id": "u1", "username": "a"}, "created_at": "2024-01-01T00:00:00Z"})";
    const Block block { { "u1", "a", {}, {}, {} }, "2024-01-01T00:00:00Z" };
    // A user without a username fails the block, yet the id and the time are kept.
    ravu::test::expectKeyCases<Block> (full, block, {
        { "user", R"({"id": "u1"})", false, [] (auto& b) { b.user.username = {}; } },
        { "created_at", "null", false, [] (auto& b) { b.createdAt = {}; } },
    });
    ravu::test::expectRoundTrip (block);
}
