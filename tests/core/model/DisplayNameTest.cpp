/*
 * Checks that displayName picks the nickname or falls back to the user name, in the same way for
 * UserPublic and for Me.
 */
#include "core/model/DisplayName.h"

#include <gtest/gtest.h>

using ravu::core::displayName;

namespace
{
struct NameCase
{
    // Absent and present but empty are separate states here, and both must fall back to the user
    // name.
    std::optional<juce::String> nickname;
    const char* shown;
};

const NameCase nameCases[] = {
    { juce::String ("Nick"), "Nick" },
    { std::nullopt, "user" },
    { juce::String(), "user" },
};
} // namespace

TEST (DisplayName, NicknameWhenNotEmptyElseUserName)
{
    for (const auto& c : nameCases)
    {
        ravu::core::UserPublic user;
        user.username = "user";
        user.nickname = c.nickname;
        EXPECT_EQ (displayName (user), c.shown) << c.shown;

        ravu::core::Me me;
        me.username = "user";
        me.nickname = c.nickname;
        EXPECT_EQ (displayName (me), c.shown) << c.shown;
    }
}
