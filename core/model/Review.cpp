/*
 * Converts reviews, the state of the review button and the received review summary to and from
 * JSON through one table per type. Two readers add steps of their own: a review accepts missing
 * items, and a summary drops its old lists before it reads new ones.
 */
#include "core/model/Review.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
// A review without items may leave the key out or send null.
void readItems (FieldReader& r, const juce::Identifier& key, Review& review)
{
    // JUCE parses JSON null as a void var, so this test covers null as well as a missing key. The
    // clear matters when the review is reused: without it, the items of an earlier read would
    // remain.
    if (const auto& items = propertyOf (r, key); items.isVoid() || items.isUndefined())
        review.items.clear();
    else
        readTextList (r, key, review.items);
}

constexpr Field<Review> reviewFields[] = {
    field<&Review::rating> ("rating"),
    field<&Review::items> ("items").readingWith (readItems),
};

constexpr Field<ReviewState> stateFields[] = {
    field<&ReviewState::canReview> ("can_review"),
    field<&ReviewState::reason> ("reason"),
    field<&ReviewState::availableAt> ("available_at"),
    field<&ReviewState::editUntil> ("edit_until"),
    field<&ReviewState::mine> ("mine"),
    field<&ReviewState::canPickWelcomesNewcomers, FieldForm::lenient> ("can_pick_welcomes_newcomers"),
};

// The item key is not checked against the catalogue here; review::knownItemCounts drops the
// unknown ones.
constexpr Field<ReviewItemCount> countFields[] = {
    field<&ReviewItemCount::item> ("item"),
    field<&ReviewItemCount::count> ("count"),
};

constexpr Field<ReviewSummary> summaryFields[] = {
    field<&ReviewSummary::newcomer> ("newcomer"),
    field<&ReviewSummary::summary> ("summary"),
    field<&ReviewSummary::praise> ("praise"),
    field<&ReviewSummary::negative> ("negative"),
};
} // namespace

juce::var toJson (const Review& review) { return writeFields (reviewFields, review); }
bool fromJson (const juce::var& value, Review& review) { return readFields (value, reviewFields, review); }

juce::var toJson (const ReviewState& state) { return writeFields (stateFields, state); }
bool fromJson (const juce::var& value, ReviewState& state) { return readFields (value, stateFields, state); }

juce::var toJson (const ReviewItemCount& count) { return writeFields (countFields, count); }
bool fromJson (const juce::var& value, ReviewItemCount& count) { return readFields (value, countFields, count); }

juce::var toJson (const std::vector<ReviewItemCount>& counts)
{
    return toJsonArray (counts);
}

juce::var toJson (const ReviewSummary& summary) { return writeFields (summaryFields, summary); }

bool fromJson (const juce::var& value, ReviewSummary& summary)
{
    // A list that does not read is absent, rather than kept as it was.
    summary.summary.reset();
    // The resets come before the value is looked at, so even a value that is no object leaves all
    // three lists absent. Example: a summary that holds old praise and reads a broken "praise"
    // list ends with no praise and returns false. The newcomer flag is not reset.
    summary.praise.reset();
    summary.negative.reset();
    return readFields (value, summaryFields, summary);
}

// Unlike the summary reader above, this does not reset first. A caller that reuses a record and
// wants null to mean "absent" has to reset the optional itself.
void readItemCounts (FieldReader& reader, const juce::Identifier& key, std::optional<std::vector<ReviewItemCount>>& counts)
{
    readWholeList (reader, key, counts);
}

} // namespace ravu::core
