#pragma once

#include "core/base/FieldReader.h"

#include <optional>
#include <vector>

namespace ravu::core
{

/** A review that the viewer wrote of another player: a rating and the picked review items. */
struct Review
{
    juce::String rating;     // "like", "neutral" or "dislike"
    juce::StringArray items; // keys of the review item catalogue

    bool operator== (const Review&) const = default;
};

/** Whether and how the viewer may review a user now, and the review already written. */
struct ReviewState
{
    bool canReview = false;
    std::optional<juce::String> reason;      // "too_short", "expired" or "not_together"
    std::optional<juce::String> availableAt; // with "too_short": when reviewing opens
    std::optional<juce::String> editUntil;
    std::optional<Review> mine;
    bool canPickWelcomesNewcomers = false;

    bool operator== (const ReviewState&) const = default;
};

/** How many reviewers picked one review item. */
struct ReviewItemCount
{
    juce::String item;
    int count = 0;

    bool operator== (const ReviewItemCount&) const = default;
};

/** The reviews a user received, as the profile shows them. */
struct ReviewSummary
{
    bool newcomer = true;
    std::optional<juce::StringArray> summary; // item keys for the summary sentence
    std::optional<std::vector<ReviewItemCount>> praise;
    std::optional<std::vector<ReviewItemCount>> negative;

    bool operator== (const ReviewSummary&) const = default;
};

// Writers and readers in the service's JSON form. Pure; any thread, on values the caller owns.

juce::var toJson (const Review& review);

/** A missing or null "items" gives no items without failure. */
bool fromJson (const juce::var& value, Review& review);

/** Absent optionals as null. */
juce::var toJson (const ReviewState& state);

/** An unreadable "mine" fails and leaves it as it was; "can_pick_welcomes_newcomers" is true
    only for JSON true and never fails. */
bool fromJson (const juce::var& value, ReviewState& state);

juce::var toJson (const ReviewItemCount& count);
bool fromJson (const juce::var& value, ReviewItemCount& count);

/** An array of {"item", "count"} objects in list order. */
juce::var toJson (const std::vector<ReviewItemCount>& counts);

/** Absent lists as null. */
juce::var toJson (const ReviewSummary& summary);

/** "newcomer" is required. Each list is absent when missing or null; a list that does not read
    throughout is absent and fails (no part of it remains). */
bool fromJson (const juce::var& value, ReviewSummary& summary);

/** Missing or null leaves the optional as it was; a value that is no array, or an element that
    does not read, fails and leaves it as it was; otherwise it holds the whole new list. */
void readItemCounts (FieldReader& reader, const juce::Identifier& key, std::optional<std::vector<ReviewItemCount>>& counts);

} // namespace ravu::core
