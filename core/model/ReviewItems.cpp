/*
 * Holds the catalogue of review items and the rules and texts built on it. Keys from outside are
 * looked up in the catalogue, and unknown ones are dropped before picks, counts or the summary
 * sentence use them. Picks follow two rules: at most three, and all of one polarity, from which
 * the rating follows. The rest decides what the review button shows, who can be reviewed and which
 * notifications appear.
 */
#include "core/model/ReviewItems.h"

#include "core/model/DisplayName.h"
#include "core/base/IsoTime.h"
#include "core/base/Text.h"

#include <algorithm>

namespace ravu::core::review
{

namespace
{

using text::utf8;

constexpr const char* playAgain = "play_again";
constexpr const char* welcomesNewcomers = "welcomes_newcomers";

/** The polarity of the picks: that of the first pick; none when it is not in the catalogue. */
std::optional<bool> polarityOf (const juce::StringArray& picks)
{
    // One pick speaks for all, because canPick admits only keys of the first pick's polarity.
    if (const auto* first = picks.isEmpty() ? nullptr : findItem (picks[0]))
        return first->negative;
    return std::nullopt;
}

} // namespace

const std::vector<Item>& items()
{
    // Built once on the first call and never changed after, so the item pointers handed out by
    // findItem and itemsFor stay valid while the program runs.
    static const std::vector<Item> catalogue = [] {
        struct Row
        {
            const char *key;
            bool negative;
            const char *label, *joining, *thirdPoint;
        };
        // Row order is the order in which itemsFor lists the items. The joining and third-point
        // texts are empty where summarySentence never uses them: for negative items and for
        // "play_again". Any other positive item needs all three texts, as it can come first,
        // second or third.
        static constexpr Row rows[] = {
            { "steady_tempo", false, "박자가 안정적이에요", "박자가 안정적이고", "박자도 안정적이에요" },
            { "good_setup", false, "세팅이 잘 되어 있어요", "세팅이 잘 되어 있고", "세팅도 잘 되어 있어요" },
            { "kind", false, "친절해요", "친절하고", "친절하다는 평도 많아요" },
            { "comfortable_vibe", false, "분위기를 편하게 만들어요", "분위기를 편하게 만들고", "분위기도 편하게 만들어요" },
            { "welcomes_newcomers", false, "처음 온 사람을 잘 챙겨요", "처음 온 사람을 잘 챙기고", "처음 온 사람도 잘 챙겨요" },
            { "play_again", false, "또 같이 하고 싶어요", "", "" },
            { "latency", true, "딜레이가 있어요", "", "" },
            { "audio_dropouts", true, "소리가 끊기거나 잡음이 많아요", "", "" },
            { "too_loud", true, "볼륨이 너무 커요", "", "" },
            { "uncomfortable_vibe", true, "분위기를 불편하게 만들어요", "", "" },
            { "leaves_silently", true, "말없이 나가요", "", "" },
        };
        std::vector<Item> list;
        for (const auto& r : rows)
            list.push_back ({ r.key, r.negative, utf8 (r.label), utf8 (r.joining), utf8 (r.thirdPoint) });
        return list;
    }();
    return catalogue;
}

const Item* findItem (const juce::String& key)
{
    // The match is exact, case included.
    const auto& all = items();
    const auto it = std::find_if (all.begin(), all.end(), [&] (const Item& item) { return item.key == key; });
    return it != all.end() ? &*it : nullptr;
}

juce::String itemLabel (const juce::String& key)
{
    const auto* item = findItem (key);
    return item != nullptr ? item->label : juce::String();
}

juce::StringArray knownItemKeys (const juce::StringArray& keys)
{
    juce::StringArray known;
    // Keeps the order of first appearance and drops repeats. Callers rely on every returned key
    // being in the catalogue and use findItem on it without a null check.
    for (const auto& key : keys)
        if (findItem (key) != nullptr)
            known.addIfNotAlreadyThere (key);
    return known;
}

std::vector<ReviewItemCount> knownItemCounts (const std::vector<ReviewItemCount>& counts)
{
    std::vector<ReviewItemCount> known;
    // Repeated items stay, unlike in knownItemKeys.
    std::copy_if (counts.begin(), counts.end(), std::back_inserter (known),
                  [] (const ReviewItemCount& c) { return findItem (c.item) != nullptr; });
    return known;
}

std::vector<const Item*> itemsFor (bool negative, bool allowWelcomesNewcomers)
{
    std::vector<const Item*> list;
    for (const auto& item : items())
        if (item.negative == negative && (allowWelcomesNewcomers || item.key != welcomesNewcomers))
            list.push_back (&item);
    return list;
}

juce::StringArray picksFromReview (const std::optional<Review>& mine, bool allowWelcomesNewcomers)
{
    juce::StringArray picks;
    // A neutral rating has no polarity to match, so it yields no picks.
    if (! mine.has_value() || (mine->rating != "like" && mine->rating != "dislike"))
        return picks;

    const bool negative = mine->rating == "dislike";
    // Only accepted keys use up the limit of three. Example: a "like" with kind, latency, kind,
    // play_again gives kind and play_again.
    for (const auto& key : knownItemKeys (mine->items))
        if (picks.size() < 3 && findItem (key)->negative == negative
            && (allowWelcomesNewcomers || key != welcomesNewcomers))
            picks.add (key);
    return picks;
}

bool canPick (const juce::StringArray& picks, const juce::String& key)
{
    // A picked key stays available at the limit, so that it can be taken off again.
    if (picks.contains (key))
        return true;
    const auto* item = findItem (key);
    if (item == nullptr || picks.size() >= 3)
        return false;
    // With "latency" picked, "kind" is refused because the polarities differ. With nothing picked,
    // either polarity may start.
    const auto polarity = polarityOf (picks);
    return ! polarity.has_value() || *polarity == item->negative;
}

// A key that may not be added leaves the picks unchanged. Neither this nor canPick checks whether
// "welcomes_newcomers" is allowed; itemsFor and picksFromReview do that.
void togglePick (juce::StringArray& picks, const juce::String& key)
{
    if (picks.contains (key))
        picks.removeString (key);
    else if (canPick (picks, key))
        picks.add (key);
}

juce::String ratingForPicks (const juce::StringArray& picks)
{
    const auto polarity = polarityOf (picks);
    // No picks means "neutral", so a review can be given without choosing an item.
    if (! polarity.has_value())
        return "neutral";
    return *polarity ? "dislike" : "like";
}

juce::String summarySentence (const juce::StringArray& keys)
{
    std::vector<const Item*> good;
    // "play_again" takes one of the three places, so three points remain only when it is not among
    // them. For kind, play_again, good_setup, steady_tempo the last is cut, and kind and
    // good_setup become the points.
    for (const auto& key : knownItemKeys (keys))
        if (const auto* item = findItem (key); ! item->negative && good.size() < 3)
            good.push_back (item);
    if (good.empty())
        return {};

    const bool hasPlayAgain = std::any_of (good.begin(), good.end(), [] (const Item* i) { return i->key == playAgain; });
    const bool playAgainFirst = good.front()->key == playAgain;
    std::vector<const Item*> points;
    std::copy_if (good.begin(), good.end(), std::back_inserter (points), [] (const Item* i) { return i->key != playAgain; });

    juce::StringArray sentences;
    if (points.size() == 1)
        sentences.add (points[0]->label + ".");
    // The first point takes its joining form and the second its full label, which makes one
    // sentence; a third point gets its own.
    if (points.size() >= 2)
        sentences.add (points[0]->joining + " " + points[1]->label + ".");
    if (points.size() == 3)
        sentences.add (points[2]->thirdPoint + ".");

    // Index -1 appends in a JUCE StringArray. The sentence therefore leads when "play_again" was
    // the first key and closes the text otherwise.
    if (hasPlayAgain)
        sentences.insert (playAgainFirst ? 0 : -1, utf8 ("또 같이 하고 싶다는 평이 많아요."));
    return sentences.joinIntoString (" ");
}

ButtonState buttonState (const ReviewState& state, int64_t nowMs)
{
    const auto openState = state.mine.has_value() ? ButtonState::edit : ButtonState::review;
    if (state.canReview)
        return openState;
    // Only "too_short" can still turn into a review with time; with any other reason, or none,
    // there is no button.
    if (state.reason.value_or ("") != "too_short")
        return ButtonState::none;
    if (! state.availableAt.has_value())
        return ButtonState::locked;

    int64_t opensAt = 0;
    // Lets a state read earlier open by the clock alone. If reviewing opens at 1000, the button is
    // locked at 999 and open at 1000. A time that does not parse keeps it locked.
    const bool open = parseIsoTime (*state.availableAt, opensAt) && opensAt > 0 && nowMs >= opensAt;
    return open ? openState : ButtonState::locked;
}

// Returns 0 when there is no opening time to wait for. That alone does not mean the button is
// open: with "too_short" and no time given, buttonState answers locked.
int64_t availableAt (const ReviewState& state)
{
    if (state.canReview || state.reason.value_or ("") != "too_short" || ! state.availableAt.has_value())
        return 0;
    return parseIsoTime (*state.availableAt);
}

juce::String buttonLabel (ButtonState state, bool hasMine)
{
    switch (state)
    {
        case ButtonState::review: return utf8 ("평가하기");
        case ButtonState::edit:   return utf8 ("평가 수정");
        // The locked state does not tell whether a review exists, so hasMine picks the text; the
        // other states ignore it.
        case ButtonState::locked: return utf8 (hasMine ? "평가 수정" : "평가하기");
        case ButtonState::none:   break;
    }
    return {};
}

juce::StringArray reviewableUserIds (const std::vector<RecentMember>& members, const juce::String& roomId)
{
    juce::StringArray ids;
    // Without this, an empty id would match members whose room id is empty too.
    if (roomId.isEmpty())
        return ids;
    // Counts only members who can be reviewed now and have no review yet. Someone listed twice for
    // the room is returned once.
    for (const auto& m : members)
        if (m.room.id == roomId && m.myReview.has_value() && m.myReview->canReview && ! m.myReview->mine.has_value()
            && m.user.id.isNotEmpty())
            ids.addIfNotAlreadyThere (m.user.id);
    return ids;
}

juce::String reviewableCountText (int count)
{
    return utf8 ("같이 연주한 ") + juce::String (count) + utf8 ("명을 평가할 수 있어요");
}

bool isShownNotification (const ServerNotification& notification)
{
    if (notification.type == "praise_milestone")
        return true;
    // The text for this type contains the user's name, so a notification without a user is not
    // shown. Types not named here are hidden from the feed.
    return notification.type == "report_actioned" && notification.user.has_value() && notification.user->id.isNotEmpty();
}

juce::String praiseMilestoneText (int count)
{
    return juce::String (count) + utf8 ("명이 좋았던 점을 남겼어요");
}

// The prefix ends in a space while the suffix attaches directly to the name, so the parts can be
// joined around a name as they are.
juce::String reportActionedPrefix() { return utf8 ("신고하신 "); }
juce::String reportActionedSuffix() { return utf8 ("님에게 조치했어요"); }

juce::String reportActionedText (const UserPublic& user)
{
    return reportActionedPrefix() + displayName (user) + reportActionedSuffix();
}

juce::String receivedTitle()    { return utf8 ("받은 평가"); }
juce::String noTopItemsText()   { return utf8 ("아직 많이 고른 항목은 없어요"); }
juce::String unlockHint()       { return utf8 ("5분 같이 연주하면 평가할 수 있어요"); }
juce::String sectionTitle (bool negative) { return utf8 (negative ? "아쉬웠던 점" : "좋았던 점"); }
// The 3 in this text repeats the limit in canPick and picksFromReview, so they have to change
// together.
juce::String pickLimitHint()    { return utf8 ("최대 3개까지 고를 수 있어요. 안 골라도 돼요."); }
juce::String submittedText()    { return utf8 ("평가를 남겼어요"); }
juce::String actionText()       { return utf8 ("평가하기"); }
juce::String praiseWhereText()  { return utf8 ("받은 평가는 프로필에서 볼 수 있어요"); }
juce::String reportThanksText() { return utf8 ("신고해 주셔서 감사해요."); }

} // namespace ravu::core::review
