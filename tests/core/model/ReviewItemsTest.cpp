/*
 * Checks the review catalogue and the rules built on it: which items may be picked together, the
 * rating that follows, the picks restored from a saved review, the summary sentence, the button
 * state, the users open to review and the notification texts. Whether an item is negative matters
 * throughout, as it limits what can be combined and what is restored or summarised. Most tests
 * walk a table of cases and print the input of a failing row. Korean literals go through utf8,
 * because the plain juce::String constructor for char pointers is meant for ASCII.
 */
#include "core/model/ReviewItems.h"
#include "core/base/Text.h"

#include "core/base/IsoTime.h"

#include <gtest/gtest.h>

namespace
{

using namespace ravu::core;
using ravu::core::text::utf8;
using namespace ravu::core::review;


TEST (ReviewCatalogue, LooksUpKeysExactly)
{
    // Eleven items with five negative ones leave six positive, the number that itemsFor (false,
    // true) has to return below.
    ASSERT_EQ (items().size(), 11u);
    EXPECT_EQ (std::count_if (items().begin(), items().end(), [] (const Item& i) { return i.negative; }), 5);
    // Keys are case-sensitive. An unknown key gives nullptr from findItem and an empty label from
    // itemLabel.
    EXPECT_EQ (findItem ("Kind"), nullptr);
    EXPECT_EQ (itemLabel ("Kind"), "");
    EXPECT_EQ (itemLabel ("kind"), utf8 ("친절해요"));
    EXPECT_EQ (findItem ("leaves_silently")->label, utf8 ("말없이 나가요"));

    // Both filters drop the unknown "foo" but treat repeats differently: knownItemKeys keeps the
    // first "kind" only, while knownItemCounts keeps both entries with their own counts, 1 and 3,
    // and does not add them up.
    EXPECT_EQ (knownItemKeys ({ "kind", "foo", "kind", "latency" }), (juce::StringArray { "kind", "latency" }));
    EXPECT_EQ (knownItemCounts ({ { "kind", 1 }, { "foo", 2 }, { "kind", 3 } }),
               (std::vector<ReviewItemCount> { { "kind", 1 }, { "kind", 3 } }));

    const auto keysOf = [] (const std::vector<const Item*>& list) {
        juce::StringArray keys;
        for (const auto* i : list)
            keys.add (i->key);
        return keys;
    };
    // The first argument chooses the negative items, and the second admits one more positive item,
    // taking five to six. For negative items the second argument adds nothing. The order of the
    // lists is part of the check.
    EXPECT_EQ (keysOf (itemsFor (false, false)),
               (juce::StringArray { "steady_tempo", "good_setup", "kind", "comfortable_vibe", "play_again" }));
    EXPECT_EQ (keysOf (itemsFor (false, true)).size(), 6);
    EXPECT_EQ (keysOf (itemsFor (true, true)),
               (juce::StringArray { "latency", "audio_dropouts", "too_loud", "uncomfortable_vibe", "leaves_silently" }));
}

TEST (ReviewPicks, PickingRules)
{
    // At most three items can be picked, and positive and negative ones do not mix. Taking a pick
    // back is always allowed, so "kind" can be toggled in a full list that contains it, while
    // "comfortable_vibe" is refused. An unknown key cannot be added. When canPick is false,
    // togglePick must leave the list as it was.
    const struct
    {
        juce::StringArray picks;
        const char* key;
        bool canPick;
        juce::StringArray afterToggle;
    } cases[] = {
        { { "kind", "steady_tempo", "good_setup" }, "latency", false, { "kind", "steady_tempo", "good_setup" } },
        { { "kind", "steady_tempo", "good_setup" }, "kind", true, { "steady_tempo", "good_setup" } },
        { { "kind", "steady_tempo", "good_setup" }, "comfortable_vibe", false, { "kind", "steady_tempo", "good_setup" } },
        { { "latency" }, "kind", false, { "latency" } },
        { { "latency" }, "too_loud", true, { "latency", "too_loud" } },
        { {}, "kind", true, { "kind" } },
        { {}, "nope", false, {} },
        { { "nope" }, "latency", true, { "nope", "latency" } }, // picks without polarity take either kind
        { { "kind", "kind" }, "kind", true, {} },                // every occurrence is taken back
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (canPick (c.picks, c.key), c.canPick) << c.picks.joinIntoString (",") << " + " << c.key;
        // togglePick changes its argument, so it works on a copy and the failure message can still
        // show the picks from before.
        auto picks = c.picks;
        togglePick (picks, c.key);
        EXPECT_EQ (picks, c.afterToggle) << c.picks.joinIntoString (",") << " + " << c.key;
    }

    // The first pick decides in these cases: "latency" alone gives "dislike", "kind" ahead of
    // "latency" gives "like", and an unknown key in front gives "neutral" even though "kind"
    // follows.
    EXPECT_EQ (ratingForPicks ({ "latency" }), "dislike");
    EXPECT_EQ (ratingForPicks ({ "kind", "latency" }), "like");
    EXPECT_EQ (ratingForPicks ({}), "neutral");
    EXPECT_EQ (ratingForPicks ({ "nope", "kind" }), "neutral");
}

TEST (ReviewPicks, RestoredFromASavedReview)
{
    // The saved rating chooses the polarity to keep, in saved order and with at most three picks.
    // Filtering has to come before the cut: taking the first three of this list would give
    // latency, kind and welcomes_newcomers, and leave only "kind" when welcomes are not allowed.
    // "Like" with a capital is not a known rating, so it restores nothing, as do "neutral" and no
    // review.
    const juce::StringArray mixed { "latency", "kind", "welcomes_newcomers", "steady_tempo", "good_setup", "comfortable_vibe" };
    const struct
    {
        std::optional<Review> mine;
        bool allowWelcomes;
        juce::StringArray picks;
    } cases[] = {
        { Review { "like", mixed }, false, { "kind", "steady_tempo", "good_setup" } },
        { Review { "like", mixed }, true, { "kind", "welcomes_newcomers", "steady_tempo" } },
        { Review { "dislike", mixed }, true, { "latency" } },
        { Review { "neutral", mixed }, true, {} },
        { Review { "Like", mixed }, true, {} },
        { std::nullopt, true, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (picksFromReview (c.mine, c.allowWelcomes), c.picks) << (c.mine ? c.mine->rating : "none");
}

TEST (ReviewSummaryText, Sentences)
{
    // Negative, unknown and repeated keys are dropped, and at most three of the rest are used, in
    // the given order. The first two are joined into one sentence and a third gets its own.
    // "play_again" is not joined with another item, so next to "kind" it makes two sentences, and
    // as the third key it keeps its own wording. With nothing usable the result is empty.
    const struct
    {
        juce::StringArray keys;
        const char* sentence;
    } cases[] = {
        { { "kind", "steady_tempo" }, "친절하고 박자가 안정적이에요." },
        { { "steady_tempo", "good_setup", "kind" }, "박자가 안정적이고 세팅이 잘 되어 있어요. 친절하다는 평도 많아요." },
        { { "play_again", "kind" }, "또 같이 하고 싶다는 평이 많아요. 친절해요." },
        { { "kind", "play_again" }, "친절해요. 또 같이 하고 싶다는 평이 많아요." },
        { { "kind", "good_setup", "play_again", "steady_tempo" }, "친절하고 세팅이 잘 되어 있어요. 또 같이 하고 싶다는 평이 많아요." },
        { { "play_again" }, "또 같이 하고 싶다는 평이 많아요." },
        { { "latency", "foo", "kind", "kind" }, "친절해요." },
        { { "latency" }, "" },
        { {}, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (summarySentence (c.keys), utf8 (c.sentence)) << c.keys.joinIntoString (",");
}

TEST (ReviewButton, StatesAndLabels)
{
    // Times are in milliseconds, so now + 1000 is exactly the 12:00:01 used as the opening time in
    // the table.
    const auto now = parseIsoTime ("2024-03-01T12:00:00Z");
    const auto written = std::optional<Review> (Review { "like", { "kind" } });
    const struct
    {
        // With canReview set, an existing review chooses between edit and review. Without it only
        // "too_short" leads to a visible button, locked until availableAt is reached; the moment
        // itself already counts as open, even though canReview is still false. A missing or
        // unreadable time keeps the button locked.
        ReviewState state;
        int64_t now;
        ButtonState expected;
    } cases[] = {
        { { true, {}, {}, {}, {}, false }, now, ButtonState::review },
        { { true, {}, {}, {}, written, false }, now, ButtonState::edit },
        { { false, "expired", {}, {}, {}, false }, now, ButtonState::none },
        { { false, {}, {}, {}, {}, false }, now, ButtonState::none },
        { { false, "too_short", {}, {}, {}, false }, now, ButtonState::locked },
        { { false, "too_short", "2024-03-01T12:00:01Z", {}, {}, false }, now, ButtonState::locked },
        { { false, "too_short", "2024-03-01T12:00:01Z", {}, {}, false }, now + 1000, ButtonState::review },
        { { false, "too_short", "2024-03-01T12:00:01Z", {}, written, false }, now + 1000, ButtonState::edit },
        { { false, "too_short", "soon", {}, {}, false }, now, ButtonState::locked },
        { { false, "too_short", "2024-02-30T12:00:00Z", {}, {}, false }, now, ButtonState::locked }, // no such day
    };
    for (const auto& c : cases)
        EXPECT_EQ (buttonState (c.state, c.now), c.expected) << c.state.reason.value_or ("-") << " " << c.state.availableAt.value_or ("-");

    // The opening time is reported only while the review is held back as "too_short"; otherwise
    // the result is 0.
    EXPECT_EQ (availableAt ({ false, "too_short", "2024-03-01T12:00:01Z", {}, {}, false }), now + 1000);
    EXPECT_EQ (availableAt ({ true, "too_short", "2024-03-01T12:00:01Z", {}, {}, false }), 0);
    EXPECT_EQ (availableAt ({ false, "expired", "2024-03-01T12:00:01Z", {}, {}, false }), 0);

    // The flag tells whether a review exists and matters only for the locked button. The other
    // states have fixed labels, and none or a value outside the enum gives an empty one.
    EXPECT_EQ (buttonLabel (ButtonState::review, true), utf8 ("평가하기"));
    EXPECT_EQ (buttonLabel (ButtonState::edit, false), utf8 ("평가 수정"));
    EXPECT_EQ (buttonLabel (ButtonState::locked, true), utf8 ("평가 수정"));
    EXPECT_EQ (buttonLabel (ButtonState::locked, false), utf8 ("평가하기"));
    EXPECT_EQ (buttonLabel (ButtonState::none, true), "");
    EXPECT_EQ (buttonLabel (ButtonState (7), true), "");
}

TEST (ReviewPrompt, ReviewableUserIds)
{
    const ReviewState open { true, {}, {}, {}, {}, false };
    const ReviewState reviewed { true, {}, {}, {}, Review { "like", {} }, false };
    const ReviewState closed { false, "expired", {}, {}, {}, false };
    const auto member = [] (const char* id, const char* room, std::optional<ReviewState> state) {
        return RecentMember { { id, "name", {}, {}, {} }, { room, "t" }, {}, state };
    };
    // Only "a" and "f" qualify for r1. The others fail on one point each: another room, a review
    // already written, no state, a closed state or an empty id. The second open "a" in r1 must not
    // be listed twice.
    const std::vector<RecentMember> members { member ("a", "r1", open),     member ("b", "r2", open),
                                              member ("c", "r1", reviewed), member ("d", "r1", std::nullopt),
                                              member ("e", "r1", closed),   member ("", "r1", open),
                                              member ("f", "r1", open),     member ("a", "r1", open) };
    EXPECT_EQ (reviewableUserIds (members, "r1"), (juce::StringArray { "a", "f" }));
    EXPECT_TRUE (reviewableUserIds (members, "").isEmpty());
    EXPECT_EQ (reviewableCountText (2), utf8 ("같이 연주한 2명을 평가할 수 있어요"));
}

TEST (ReviewNotifications, ShownTypesAndTexts)
{
    // The second user has a name but no id. Its notification is hidden for that reason, although a
    // text can still be made from it.
    const UserPublic named { "u1", "mina", utf8 ("미나"), {}, {} };
    const UserPublic nameless { "", "ghost", {}, {}, {} };
    const struct
    {
        ServerNotification notification;
        bool shown;
    } cases[] = {
        { { "n1", "praise_milestone", "", false, 5, {} }, true },
        { { "n2", "report_actioned", "", false, {}, named }, true },
        { { "n3", "report_actioned", "", false, {}, nameless }, false },
        { { "n4", "report_actioned", "", false, {}, {} }, false },
        { { "n5", "friend_joined", "", false, {}, named }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isShownNotification (c.notification), c.shown) << c.notification.id;

    EXPECT_EQ (praiseMilestoneText (10), utf8 ("10명이 좋았던 점을 남겼어요"));
    // The nickname is preferred, and the user name "ghost" stands in when there is none.
    EXPECT_EQ (reportActionedText (named), utf8 ("신고하신 미나님에게 조치했어요"));
    EXPECT_EQ (reportActionedText (nameless), utf8 ("신고하신 ghost님에게 조치했어요"));
    // The two halves around a name must add up to the same sentence that reportActionedText
    // builds, so a change of wording has to be made in both.
    EXPECT_EQ (reportActionedPrefix() + "x" + reportActionedSuffix(), utf8 ("신고하신 x님에게 조치했어요"));
    EXPECT_EQ (sectionTitle (true), utf8 ("아쉬웠던 점"));
    EXPECT_EQ (sectionTitle (false), utf8 ("좋았던 점"));
    EXPECT_EQ (pickLimitHint(), utf8 ("최대 3개까지 고를 수 있어요. 안 골라도 돼요."));
}

} // namespace
