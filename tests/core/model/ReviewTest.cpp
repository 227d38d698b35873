/*
 * Checks how review records are read from JSON and written back. fromJson returns false when a
 * part does not read, yet it still fills in the rest, so the tests compare the resulting record as
 * well as the result. Targets often start with old content, which shows what each reader clears
 * and what it keeps. readItemCounts reports failure through the ok flag of its FieldReader
 * instead.
 */
#include "core/model/Review.h"

#include "support/JsonTesting.h"

#include <gtest/gtest.h>

namespace
{

using namespace ravu::core;

using ravu::test::json;
using ravu::test::text;

TEST (ReviewRecords, ReadReviews)
{
    // Missing or null items are fine and mean an empty list, but another type is a failure. A bad
    // element ends the list and keeps what came before it: ["kind", 3] fails and leaves "kind". A
    // rating of the wrong type becomes empty.
    const struct
    {
        const char* json;
        bool ok;
        Review expected;
    } cases[] = {
        { R"({"rating": "like", "items": ["kind", "steady_tempo"]})", true, { "like", { "kind", "steady_tempo" } } },
        { R"({"rating": "like", "items": null})", true, { "like", {} } },
        { R"({"rating": "like"})", true, { "like", {} } },
        { R"({"rating": "like", "items": ["kind", 3]})", false, { "like", { "kind" } } },
        { R"({"rating": "like", "items": "kind"})", false, { "like", {} } },
        { R"({"rating": 1, "items": []})", false, { "", {} } },
        { R"([])", false, { "", {} } },
    };
    for (const auto& c : cases)
    {
        // No expected record holds "stale", so old content has to go even when reading fails,
        // including when the value is not an object.
        Review review { "stale", { "stale" } };
        EXPECT_EQ (fromJson (json (c.json), review), c.ok) << c.json;
        EXPECT_EQ (review, c.expected) << c.json;
    }
}

TEST (ReviewRecords, ReadItemCountsAndStates)
{
    ReviewItemCount count;
    // A fraction is cut off, 2.5 to 2. A number given as a string is not converted: it fails and
    // sets the count to 0 instead of leaving the earlier 2.
    EXPECT_TRUE (fromJson (json (R"({"item": "kind", "count": 2.5})"), count));
    EXPECT_EQ (count, (ReviewItemCount { "kind", 2 }));
    EXPECT_FALSE (fromJson (json (R"({"item": "kind", "count": "2"})"), count));
    EXPECT_EQ (count.count, 0);

    ReviewState state;
    // The string "true" does not count as a boolean here, but for this key it only gives false and
    // does not fail the record.
    EXPECT_TRUE (fromJson (json (R"({"can_review": true, "can_pick_welcomes_newcomers": "true"})"), state));
    EXPECT_TRUE (state.canReview);
    EXPECT_FALSE (state.canPickWelcomesNewcomers);
    EXPECT_FALSE (state.reason.has_value());

    // The same state is read into again. The review in the JSON lacks a rating and fails, which
    // must not stop the keys after it from being read.
    state.mine = Review { "like", { "kind" } };
    EXPECT_FALSE (fromJson (json (R"({"can_review": false, "reason": "too_short", "mine": {"items": []},
                                       "can_pick_welcomes_newcomers": true})"), state));
    EXPECT_EQ (state.mine, (Review { "like", { "kind" } })); // an unreadable review keeps the one held
    EXPECT_EQ (state.reason, "too_short");
    EXPECT_TRUE (state.canPickWelcomesNewcomers);

    // Unlike the held review, a reason of the wrong type is cleared, so the earlier "too_short"
    // does not survive.
    EXPECT_FALSE (fromJson (json (R"({"reason": 5})"), state));
    EXPECT_FALSE (state.reason.has_value());
}

TEST (ReviewRecords, ReadSummaries)
{
    const std::vector<ReviewItemCount> kind2 { { "kind", 2 } };
    // A list in a summary reads as a whole or is absent: ["a", 1] leaves no list at all, whereas
    // the items of a Review keep the part before the bad element. An empty list is a value of its
    // own and differs from an absent one. A missing "newcomer" fails and gives false, although a
    // default summary has true.
    const struct
    {
        const char* json;
        bool ok;
        ReviewSummary expected;
    } cases[] = {
        { R"({"newcomer": false, "summary": ["kind"], "praise": [{"item": "kind", "count": 2}], "negative": []})",
          true, { false, juce::StringArray { "kind" }, kind2, std::vector<ReviewItemCount> {} } },
        { R"({"newcomer": false, "summary": ["a", 1]})", false, { false, {}, {}, {} } },
        { R"({"newcomer": false, "summary": "kind"})", false, { false, {}, {}, {} } },
        { R"({"newcomer": false, "praise": [{"item": "kind", "count": 2}, {"item": "x"}]})", false, { false, {}, {}, {} } },
        { R"({"newcomer": true, "praise": []})", true, { true, {}, std::vector<ReviewItemCount> {}, {} } },
        { R"({"newcomer": true, "summary": null, "praise": null, "negative": {"item": "x", "count": 1}})", false, { true, {}, {}, {} } },
        { R"({"summary": ["kind"]})", false, { false, juce::StringArray { "kind" }, {}, {} } },
        { R"({"newcomer": "yes"})", false, { false, {}, {}, {} } },
    };
    for (const auto& c : cases)
    {
        // Every field starts filled, so a list that is absent, null or unreadable has to be
        // cleared to match.
        ReviewSummary summary { true, juce::StringArray { "stale" }, kind2, kind2 };
        EXPECT_EQ (fromJson (json (c.json), summary), c.ok) << c.json;
        EXPECT_EQ (summary, c.expected) << c.json;
    }
}

TEST (ReviewRecords, ItemCountsKeepTheirListUnlessAWholeListReads)
{
    // The helper replaces the list only when all of its elements read. Null and a missing key
    // leave the earlier list in place without an error, so a caller that wants old lists gone must
    // clear them itself.
    const std::vector<ReviewItemCount> earlier { { "kind", 1 } };
    const struct
    {
        const char* json;
        bool ok;
        std::vector<ReviewItemCount> expected;
    } cases[] = {
        { R"({"c": null})", true, earlier },
        { R"({})", true, earlier },
        { R"({"c": {"item": "x", "count": 1}})", false, earlier },
        { R"({"c": [{"item": "x", "count": 1}, {"count": 1}]})", false, earlier },
        { R"({"c": [{"item": "x", "count": 1}, {"item": "y", "count": 2}]})", true, { { "x", 1 }, { "y", 2 } } },
    };
    for (const auto& c : cases)
    {
        const auto value = json (c.json);
        FieldReader reader (value);
        std::optional<std::vector<ReviewItemCount>> counts = earlier;
        readItemCounts (reader, "c", counts);
        EXPECT_EQ (reader.ok, c.ok) << c.json;
        EXPECT_EQ (counts, c.expected) << c.json;
    }
}

TEST (ReviewRecords, WriteAbsentPartsAsNull)
{
    // The comparison is on text, so the key order is fixed too. Absent parts are written as null
    // and their keys are not left out.
    EXPECT_EQ (text (toJson (ReviewState {})),
               R"({"can_review": false, "reason": null, "available_at": null, "edit_until": null, "mine": null, "can_pick_welcomes_newcomers": false})");
    EXPECT_EQ (text (toJson (ReviewSummary {})), R"({"newcomer": true, "summary": null, "praise": null, "negative": null})");
    EXPECT_EQ (text (toJson (std::vector<ReviewItemCount> { { "kind", 2 } })), R"([{"item": "kind", "count": 2}])");
}

TEST (ReviewRecords, RoundTrip)
{
    // The flags differ from their defaults, so a field lost in writing or reading would show. The
    // empty negative list in the summary below must come back as an empty list and not as an
    // absent one.
    const ReviewState state { true, "too_short", "2024-01-02T03:04:05Z", "2024-01-03T03:04:05Z",
                              Review { "dislike", { "latency", "too_loud" } }, true };
    ReviewState stateBack;
    EXPECT_TRUE (fromJson (juce::JSON::parse (text (toJson (state))), stateBack));
    EXPECT_EQ (stateBack, state);

    const ReviewSummary summary { false, juce::StringArray { "kind", "play_again" },
                                  std::vector<ReviewItemCount> { { "kind", 3 }, { "play_again", 1 } },
                                  std::vector<ReviewItemCount> {} };
    ReviewSummary summaryBack;
    EXPECT_TRUE (fromJson (juce::JSON::parse (text (toJson (summary))), summaryBack));
    EXPECT_EQ (summaryBack, summary);
}

} // namespace
