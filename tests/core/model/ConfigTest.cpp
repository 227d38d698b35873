/*
 * Checks that Config reads field by field, so one bad key fails the whole read but leaves the
 * other values filled in, and that it writes a fixed JSON text.
 */
#include "core/model/Config.h"

#include <gtest/gtest.h>

namespace
{

using ravu::core::Config;

// Fractions are cut, so 3.7 reads as 3 and 5.9 as 5, while numbers given as text are refused and
// read as 0. A missing terms_version passes as 1, but a null one fails and gives 0.
TEST (ConfigRecord, Reads)
{
    const struct
    {
        const char* json;
        bool ok;
        Config expected;
    } cases[] = {
        { R"({"min_build": 2, "latest_build": 5, "latency_coefficient": 1, "discord_url": "d", "terms_version": 3.7})",
          true, { 2, 5, 1.0, "d", 3 } },
        { R"({"min_build": 2, "latest_build": 5, "latency_coefficient": 0.5, "discord_url": "d"})", true, { 2, 5, 0.5, "d", 1 } },
        { R"({"min_build": 2, "latest_build": 5, "discord_url": "d", "terms_version": 2})", false, { 2, 5, 0.0, "d", 2 } },
        { R"({"min_build": 2, "latest_build": 5, "latency_coefficient": 0.5, "discord_url": "d", "terms_version": null})",
          false, { 2, 5, 0.5, "d", 0 } },
        { R"({"min_build": "2", "latest_build": 5.9, "latency_coefficient": "x", "discord_url": 1, "terms_version": "4"})",
          false, { 0, 5, 0.0, "", 0 } },
        { "[]", false, { 0, 0, 0.0, "", 1 } },
    };
    for (const auto& c : cases)
    {
        // Starts from values that no case expects, so a field the read left alone would show.
        Config config { 9, 9, 9.0, "stale", 9 };
        EXPECT_EQ (fromJson (juce::JSON::parse (c.json), config), c.ok) << c.json;
        EXPECT_EQ (config, c.expected) << c.json;
    }
}

TEST (ConfigRecord, WritesAndReadsBack)
{
    const Config config { 3, 7, 0.75, "https://example.invalid/invite", 2 };
    const auto text = juce::JSON::toString (toJson (config), true);
    // Comparing the exact text pins the key order too.
    EXPECT_EQ (text, R"({"min_build": 3, "latest_build": 7, "latency_coefficient": 0.75, "discord_url": "https://example.invalid/invite", "terms_version": 2})");

    Config back;
    EXPECT_TRUE (fromJson (juce::JSON::parse (text), back));
    EXPECT_EQ (back, config);
    EXPECT_EQ (Config {}.latencyCoefficient, 0.7);
}

} // namespace
