#pragma once

#include "core/model/ServerNotification.h"
#include "core/model/UserProfile.h"

#include <cstdint>
#include <vector>

namespace ravu::core::review
{

/** The review item catalogue with its Korean texts, the picking rules, the review button, the
    people still to review after a room, and the texts of the review screens and of the two
    review-related server notifications. Pure functions and constants; any thread. */

/** One catalogue entry. The joining and third-point phrases are empty for "play_again" and
    the negative items. */
struct Item
{
    juce::String key;        // the wire name in reviews and summaries
    bool negative = false;
    juce::String label;      // the item as a full sentence
    juce::String joining;    // connective form ending in "고", when another item follows
    juce::String thirdPoint; // the item as a further point, with "도"
};

/** The eleven entries: six good, then five bad. */
const std::vector<Item>& items();

/** The entry with exactly this key, or nullptr. */
const Item* findItem (const juce::String& key);

/** The entry's label; empty for a key that is not in the catalogue. */
juce::String itemLabel (const juce::String& key);

/** The keys that are in the catalogue, each once (first occurrence), in input order. */
juce::StringArray knownItemKeys (const juce::StringArray& keys);

/** The counts whose item is in the catalogue, in input order, repeats kept. */
std::vector<ReviewItemCount> knownItemCounts (const std::vector<ReviewItemCount>& counts);

/** The entries of one polarity in catalogue order; "welcomes_newcomers" only when allowed. */
std::vector<const Item*> itemsFor (bool negative, bool allowWelcomesNewcomers);

// Picks: item keys in picking order, at most three, all of one polarity (that of the first).

/** The picks a saved review restores: its known items of the rating's polarity, at most three. */
juce::StringArray picksFromReview (const std::optional<Review>& mine, bool allowWelcomesNewcomers);

/** True for a key already picked (it can be taken back), or a catalogue key that fits: fewer
    than three picks of its polarity (or of none). */
bool canPick (const juce::StringArray& picks, const juce::String& key);

/** Takes a picked key back, otherwise adds it when canPick allows. */
void togglePick (juce::StringArray& picks, const juce::String& key);

/** "neutral" without polarity, "dislike" for bad picks, "like" for good ones. */
juce::String ratingForPicks (const juce::StringArray& picks);

/** The Korean sentence of a review summary's item keys; empty without good known items. */
juce::String summarySentence (const juce::StringArray& keys);

/** The state of the review button. */
enum class ButtonState : int
{
    none = 0,   // no button
    review = 1, // may write a first review
    edit = 2,   // may change the review written
    locked = 3  // may review later
};

/** A "too_short" state unlocks by itself at available_at, without asking the service again. */
ButtonState buttonState (const ReviewState& state, int64_t nowMs);

/** Milliseconds of available_at for a locked "too_short" state; 0 otherwise. */
int64_t availableAt (const ReviewState& state);

juce::String buttonLabel (ButtonState state, bool hasMine);

/** The ids of the people met in the room that may be reviewed now and were not yet: once each,
    in list order; none for an empty room id. */
juce::StringArray reviewableUserIds (const std::vector<RecentMember>& members, const juce::String& roomId);

juce::String reviewableCountText (int count);

/** "praise_milestone", and "report_actioned" carrying a user with an id; nothing else. */
bool isShownNotification (const ServerNotification& notification);

juce::String praiseMilestoneText (int count);
juce::String reportActionedText (const UserPublic& user);
juce::String reportActionedPrefix(); // "신고하신 ", for screens that style the name apart
juce::String reportActionedSuffix();

// Fixed texts of the review screens.
juce::String receivedTitle();
juce::String noTopItemsText();
juce::String unlockHint();
juce::String sectionTitle (bool negative);
juce::String pickLimitHint();
juce::String submittedText();
juce::String actionText();
juce::String praiseWhereText();
juce::String reportThanksText();

} // namespace ravu::core::review
