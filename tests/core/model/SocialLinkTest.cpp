/*
 * Pins the JSON form of SocialLink by comparing whole texts, so the order of the keys counts as
 * well as their values. An unknown platform such as myspace passes in both directions, since
 * reading asks only for two text values.
 */
#include "core/model/SocialLink.h"

#include <gtest/gtest.h>

namespace
{

using namespace ravu::core;

TEST (SocialLinkRecord, WritesInOrderAndReadsBothKeysAsTexts)
{
    EXPECT_EQ (juce::JSON::toString (toJson (std::vector<SocialLink> { { "youtube", "Mina" }, { "myspace", "m" } }), true),
               R"([{"platform": "youtube", "handle": "Mina"}, {"platform": "myspace", "handle": "m"}])");

    const struct
    {
        const char* json;
        bool ok;
        SocialLink expected;
    } cases[] = {
        { R"({"platform": "myspace", "handle": "m"})", true, { "myspace", "m" } },
        { R"({"platform": "threads"})", false, { "threads", "" } },
        { R"({"platform": 1, "handle": "m"})", false, { "", "m" } },
        { R"(["threads", "m"])", false, { "", "" } },
    };
    for (const auto& c : cases)
    {
        // The stale start shows that a failed read still overwrites both fields: a platform of 1
        // leaves "" there, while the handle "m" is taken over.
        SocialLink link { "stale", "stale" };
        EXPECT_EQ (fromJson (juce::JSON::parse (c.json), link), c.ok) << c.json;
        EXPECT_EQ (link, c.expected) << c.json;
    }
}

TEST (SocialLinkRecord, PutSocialLinksWritesOnlyAPresentList)
{
    const auto written = [] (const std::optional<std::vector<SocialLink>>& links) {
        return juce::JSON::toString (putSocialLinks (juce::var (new juce::DynamicObject()), links), true);
    };
    // No list leaves the key out, while an empty list is written as [].
    EXPECT_EQ (written (std::nullopt), "{}");
    EXPECT_EQ (written (std::vector<SocialLink> {}), R"({"social_links": []})");
    EXPECT_EQ (written (std::vector<SocialLink> { { "threads", "a" } }), R"({"social_links": [{"platform": "threads", "handle": "a"}]})");
}

} // namespace
