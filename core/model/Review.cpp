#include "core/model/Review.h"

#include "core/base/Json.h"

namespace ravu::core
{

juce::var toJson (const Review& review)
{
    return jsonObject ({ { "rating", review.rating }, { "items", toJson (review.items) } });
}

bool fromJson (const juce::var& value, Review& review)
{
    FieldReader r (value);
    readText (r, "rating", review.rating);

    if (const auto& items = propertyOf (r, "items"); items.isVoid() || items.isUndefined())
        review.items.clear();
    else
        readTextList (r, "items", review.items);
    return r.ok;
}

juce::var toJson (const ReviewState& state)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("can_review", state.canReview);
    putOptional (*o, "reason", state.reason);
    putOptional (*o, "available_at", state.availableAt);
    putOptional (*o, "edit_until", state.editUntil);
    putOptionalReview (*o, "mine", state.mine);
    o->setProperty ("can_pick_welcomes_newcomers", state.canPickWelcomesNewcomers);
    return juce::var (o);
}

bool fromJson (const juce::var& value, ReviewState& state)
{
    FieldReader r (value);
    readFlag (r, "can_review", state.canReview);
    readOptionalText (r, "reason", state.reason);
    readOptionalText (r, "available_at", state.availableAt);
    readOptionalText (r, "edit_until", state.editUntil);
    readOptionalRecord (r, "mine", state.mine);
    state.canPickWelcomesNewcomers = lenientFlag (r, "can_pick_welcomes_newcomers");
    return r.ok;
}

juce::var toJson (const ReviewItemCount& count)
{
    return jsonObject ({ { "item", count.item }, { "count", count.count } });
}

bool fromJson (const juce::var& value, ReviewItemCount& count)
{
    FieldReader r (value);
    readText (r, "item", count.item);
    readInt (r, "count", count.count);
    return r.ok;
}

juce::var toJson (const std::vector<ReviewItemCount>& counts)
{
    return toJsonArray (counts);
}

juce::var toJson (const ReviewSummary& summary)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("newcomer", summary.newcomer);
    putOptionalRecord (*o, "summary", summary.summary);
    putOptionalRecord (*o, "praise", summary.praise);
    putOptionalRecord (*o, "negative", summary.negative);
    return juce::var (o);
}

bool fromJson (const juce::var& value, ReviewSummary& summary)
{
    FieldReader r (value);
    readFlag (r, "newcomer", summary.newcomer);

    summary.summary.reset();
    summary.praise.reset();
    summary.negative.reset();

    readWholeList (r, "summary", summary.summary);
    readItemCounts (r, "praise", summary.praise);
    readItemCounts (r, "negative", summary.negative);
    return r.ok;
}

void putOptionalReview (juce::DynamicObject& object, const juce::Identifier& key, const std::optional<Review>& review)
{
    putOptionalRecord (object, key, review);
}

void putOptionalReviewState (juce::DynamicObject& object, const juce::Identifier& key, const std::optional<ReviewState>& state)
{
    putOptionalRecord (object, key, state);
}

void readItemCounts (FieldReader& reader, const juce::Identifier& key, std::optional<std::vector<ReviewItemCount>>& counts)
{
    readWholeList (reader, key, counts);
}

} // namespace ravu::core
