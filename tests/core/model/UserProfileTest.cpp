/*
 * Checks how UserProfile and RecentMember are read from JSON and written back. Most profile cases
 * start from one sample text and change a single key through profileWith, so a different outcome
 * can only come from that key. The bool from fromJson and the stored fields are checked
 * separately, because a read that returns false still stores the keys it could use. The round
 * trips go through JSON text, so a value that the writer and the reader treat differently shows up
 * as an unequal record.
 */
#include "core/model/UserProfile.h"

#include "support/JsonTesting.h"

#include <gtest/gtest.h>

namespace
{

using namespace ravu::core;

using ravu::test::json;
using ravu::test::text;

// Both flags of the report differ, as do both flags of my_review, so a reader that mixed up two
// keys would fail the comparisons below.
constexpr const char* profileJson = R"({
    "user": {"id": "u1", "username": "mina", "nickname": null, "part": null, "photo_version": null},
    "relation": "friend", "status": "in_room", "last_seen_at": null,
    "room": {"id": "r1", "title": "Jam", "joinable": true},
    "can_send_friend_request": false, "can_invite": true,
    "report": {"room_id": "r1", "reported_in_room": false, "photo_reported": true},
    "review_summary": {"newcomer": false, "summary": ["kind"], "praise": null, "negative": null},
    "my_review": {"can_review": true, "can_pick_welcomes_newcomers": false},
    "social_links": [{"platform": "instagram", "handle": "mina"}]})";

/** The profile above with one key replaced by a JSON value, or removed when the value is null. */
juce::var profileWith (const char* key, const char* valueJson)
{
    // Parsed again on each call: copies of a juce::var share one object, so changing a kept var
    // would carry one case's edit into the next.
    auto profile = json (profileJson);
    // A null pointer and the text "null" are different inputs: the first takes the key away, the
    // second keeps it with a JSON null as its value.
    if (valueJson == nullptr)
        profile.getDynamicObject()->removeProperty (key);
    else
        profile.getDynamicObject()->setProperty (key, json (valueJson));
    return profile;
}

TEST (UserProfileRecord, ReadsEveryKey)
{
    UserProfile profile;
    ASSERT_TRUE (fromJson (json (profileJson), profile));
    EXPECT_EQ (profile.user.username, "mina");
    EXPECT_EQ (profile.relation, "friend");
    EXPECT_EQ (profile.room, (RoomRef { "r1", "Jam", true }));
    EXPECT_EQ (profile.report, (ReportState { "r1", false, true }));
    EXPECT_EQ (profile.reviewSummary, (ReviewSummary { false, juce::StringArray { "kind" }, {}, {} }));
    // can_review fills the first member and can_pick_welcomes_newcomers the last; the four between
    // have no key in the sample and stay empty.
    EXPECT_EQ (profile.myReview, (ReviewState { true, {}, {}, {}, {}, false }));
    EXPECT_EQ (profile.socialLinks, (std::vector<SocialLink> { { "instagram", "mina" } }));
}

// A review part that is null, malformed or missing is dropped without failing the profile, and the
// other review part is still read.
TEST (UserProfileRecord, ReviewPartsAreReadLeniently)
{
    const struct
    {
        const char* key;
        const char* value; // nullptr: key removed
        bool ok;
        bool hasSummary, hasMyReview;
    } cases[] = {
        { "review_summary", "null", true, false, true },
        { "review_summary", R"({"newcomer": "yes"})", true, false, true },
        { "review_summary", nullptr, true, false, true },
        { "my_review", "{}", true, true, false },
        { "my_review", "[]", true, true, false },
        { "my_review", R"({"can_review": 1})", true, true, false },
    };
    for (const auto& c : cases)
    {
        UserProfile profile;
        // Both parts are filled beforehand, so finding one empty afterwards proves that the read
        // cleared it and did not just leave it alone.
        profile.myReview = ReviewState {};
        profile.reviewSummary = ReviewSummary {};
        EXPECT_EQ (fromJson (profileWith (c.key, c.value), profile), c.ok) << c.key << " " << c.value;
        EXPECT_EQ (profile.reviewSummary.has_value(), c.hasSummary) << c.key;
        EXPECT_EQ (profile.myReview.has_value(), c.hasMyReview) << c.key;
    }
}

TEST (UserProfileRecord, FailingKeysKeepReading)
{
    UserProfile profile;
    // Unlike the review parts, a report that is present but incomplete makes the whole read return
    // false, and the field ends up empty.
    EXPECT_FALSE (fromJson (profileWith ("report", R"({"reported_in_room": true})"), profile));
    EXPECT_FALSE (profile.report.has_value());
    EXPECT_TRUE (profile.myReview.has_value()); // later keys still read
    EXPECT_TRUE (profile.socialLinks.has_value());

    UserProfile noRelation;
    // A missing relation is a failure too and leaves the text empty, whereas a profile nobody has
    // filled is written with "none".
    EXPECT_FALSE (fromJson (profileWith ("relation", nullptr), noRelation));
    EXPECT_EQ (noRelation.relation, "");

    UserProfile roomless;
    // An unreadable room keeps the earlier value: without "joinable", r2 is refused and "old"
    // stays. A JSON null is a valid answer meaning no room, so the second read succeeds and clears
    // it.
    roomless.room = RoomRef { "old", "Old", false };
    EXPECT_FALSE (fromJson (profileWith ("room", R"({"id": "r2", "title": "New"})"), roomless));
    EXPECT_EQ (roomless.room, (RoomRef { "old", "Old", false }));
    EXPECT_TRUE (fromJson (profileWith ("room", "null"), roomless));
    EXPECT_FALSE (roomless.room.has_value());

    UserProfile skipped;
    // The entry without a handle is skipped and the read still succeeds, so two entries give one
    // link.
    EXPECT_TRUE (fromJson (profileWith ("social_links", R"([{"platform": "threads"}, {"platform": "threads", "handle": "a"}])"), skipped));
    EXPECT_EQ (skipped.socialLinks, (std::vector<SocialLink> { { "threads", "a" } }));
}

TEST (UserProfileRecord, WritesNullFormsAndOmitsAbsentLinks)
{
    UserProfile profile;
    profile.user = { "u1", "mina", {}, {}, {} };
    profile.report = ReportState { {}, true, false };

    const auto written = toJson (profile);
    // Compared as text, so the order of the keys counts. An absent optional is written as null,
    // except social_links, whose key is left out.
    EXPECT_EQ (text (written),
               R"({"user": {"id": "u1", "username": "mina", "nickname": null, "part": null, "photo_version": null}, )"
               R"("relation": "none", "status": null, "last_seen_at": null, "room": null, "can_send_friend_request": false, )"
               R"("can_invite": false, "report": {"room_id": null, "reported_in_room": true, "photo_reported": false}, )"
               R"("review_summary": null, "my_review": null})");

    // An empty list is not the same as an absent one: it is written as [], while the absent list
    // above gave no key at all.
    profile.socialLinks = std::vector<SocialLink> {};
    EXPECT_EQ (text (toJson (profile)["social_links"]), "[]");
}

TEST (UserProfileRecord, RoundTrip)
{
    UserProfile profile;
    ASSERT_TRUE (fromJson (json (profileJson), profile));
    // Fills parts that are null or missing in the sample, so that the round trip covers them with
    // real values as well.
    profile.reviewSummary->praise = std::vector<ReviewItemCount> { { "kind", 4 } };
    profile.myReview->mine = Review { "like", { "kind" } };
    profile.lastSeenAt = "2024-05-06T07:08:09Z";

    UserProfile back;
    EXPECT_TRUE (fromJson (juce::JSON::parse (text (toJson (profile))), back));
    EXPECT_EQ (back, profile);
}

TEST (RecentMemberRecord, ReadsAndWrites)
{
    RecentMember member;
    // The read returns false and the null room leaves a default RoomBrief, but the time that
    // follows is still stored.
    EXPECT_FALSE (fromJson (json (R"({"user": {"id": "u2", "username": "jo"}, "room": null,
                                       "last_together_at": "2024-01-01T00:00:00Z", "my_review": {"can_review": "no"}})"), member));
    EXPECT_EQ (member.room, RoomBrief {});
    EXPECT_EQ (member.lastTogetherAt, "2024-01-01T00:00:00Z");
    EXPECT_FALSE (member.myReview.has_value());

    // Replaces the parts that the read above left at their defaults, so that the record can be
    // read back in full below.
    member.room = { "r9", "Night" };
    member.myReview = ReviewState { false, "expired", {}, {}, {}, false };
    // Uses a separate record without time and review to show that both keys are written as null
    // and not left out.
    EXPECT_EQ (text (toJson (RecentMember { member.user, { "r9", "Night" }, {}, {} })),
               R"({"user": {"id": "u2", "username": "jo", "nickname": null, "part": null, "photo_version": null}, )"
               R"("room": {"id": "r9", "title": "Night"}, "last_together_at": null, "my_review": null})");

    RecentMember back;
    EXPECT_TRUE (fromJson (juce::JSON::parse (text (toJson (member))), back));
    EXPECT_EQ (back, member);
}

} // namespace
