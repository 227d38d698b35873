#include "core/model/SanctionItem.h"
#include "support/JsonTesting.h"

using ravu::core::SanctionItem;
using ravu::test::text;

namespace
{
const char* const fullSuspension = R"({"id": "s1", "kind": "suspension", "reason": "r", "created_at": "2024-01-01T00:00:00Z", )"
                                   R"("status": "active", "starts_at": "2024-01-02T00:00:00Z", "ends_at": "2024-01-09T00:00:00Z", )"
                                   R"("permanent": false})";

SanctionItem fullSuspensionRecord()
{
    return { "s1", "suspension", "r", "2024-01-01T00:00:00Z", "active",
             juce::String ("2024-01-02T00:00:00Z"), juce::String ("2024-01-09T00:00:00Z"), false };
}
} // namespace

TEST (SanctionItem, WritesSuspensionFieldsForSuspensionsOnly)
{
    struct Case
    {
        SanctionItem sanction;
        const char* json;
    };
    const Case cases[] = {
        { fullSuspensionRecord(), fullSuspension },
        { { "s2", "suspension", "r", "c", "scheduled", {}, {}, true },
          R"({"id": "s2", "kind": "suspension", "reason": "r", "created_at": "c", "status": "scheduled", "starts_at": null, "ends_at": null, "permanent": true})" },
        { { "s3", "warning", "r", "c", "active", juce::String ("a"), juce::String ("b"), true },
          R"({"id": "s3", "kind": "warning", "reason": "r", "created_at": "c", "status": "active"})" },
        { { "s4", "Suspension", "r", "c", "active", juce::String ("a"), {}, true },
          R"({"id": "s4", "kind": "Suspension", "reason": "r", "created_at": "c", "status": "active"})" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (text (toJson (c.sanction)), c.json);
}

TEST (SanctionItem, ReadsEachKeyOnItsOwnWhateverTheKind)
{
    ravu::test::expectKeyCases<SanctionItem> (fullSuspension, fullSuspensionRecord(), {
        { "permanent", nullptr, true },
        { "permanent", "null", false },
        { "permanent", "true", true, [] (auto& s) { s.permanent = true; } },
        { "kind", "\"ban\"", true, [] (auto& s) { s.kind = "ban"; } },
        { "kind", "\"warning\"", true, [] (auto& s) { s.kind = "warning"; } },
        { "ends_at", "null", true, [] (auto& s) { s.endsAt.reset(); } },
        { "starts_at", "1", false, [] (auto& s) { s.startsAt.reset(); } },
        { "status", nullptr, false, [] (auto& s) { s.status = {}; } },
    }, SanctionItem { "", "", "", "", "", {}, {}, true });

    ravu::test::expectRoundTrip (fullSuspensionRecord());
    ravu::test::expectRoundTrip (SanctionItem { "s5", "photo_removal", "r", "c", "voided", {}, {}, false });
}
