/*
 * Checks the fake's photo uploads, reviews, recent members and prepared fixtures. FakeTogether
 * seats two users in one room: anna uploads and reviews, while bert is the one reviewed and also
 * looks at her photos. A review takes two steps, being written first and made public later by
 * publishPendingReviews, which also raises the notifications. Most outcomes depend on how long
 * people were together, so the tests move the manual clock by exact amounts.
 */
#include "FakeWorld.h"

#include "core/base/IsoTime.h"
#include "support/DamagedPictures.h"

#include <juce_graphics/juce_graphics.h>

using namespace ravu;
using namespace ravu::core;

namespace
{
// Encodes a picture cleared to black, so one size gives the same bytes on each call. The software
// image type keeps the pixels in plain memory whatever the platform's native type is.
juce::MemoryBlock jpegOf (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** Two signed-up users sitting together in seeded room 1. */
struct FakeTogether : ::testing::Test
{
    // Both join without the clock moving, so their time together begins at zero when a test
    // starts.
    FakeTogether()
    {
        world.call ("POST", "/rooms/r_seed_1/join", {}, anna.access);
        world.call ("POST", "/rooms/r_seed_1/join", {}, bert.access);
    }

    // Written by anna about bert; the items are sent as an array even when there are none.
    HttpResponse review (const char* rating, juce::StringArray items = {})
    {
        juce::Array<juce::var> list;
        for (const auto& i : items)
            list.add (i);
        return world.call ("PUT", "/users/" + bert.id + "/review", jsonObject ({ { "rating", rating }, { "items", list } }), anna.access);
    }

    test::FakeWorld world { true };
    test::FakeWorld::User anna = world.signUp ("anna");
    test::FakeWorld::User bert = world.signUp ("bert");
};
} // namespace

TEST_F (FakeTogether, uploadsAreCheckedBeforeDecodingAndStoredReencoded)
{
    const auto put = [&] (const juce::MemoryBlock& bytes) { return world.call ("PUT", "/me/photo", juce::var (bytes), anna.access); };

    // One pixel short of the 256 by 256 that is accepted further down.
    EXPECT_EQ (put (jpegOf (255, 256)).body["error"]["field"].toString(), "photo");
    juce::MemoryBlock png;
    {
        // The stream sets the block to its final size when it is destroyed, hence the inner scope
        // before png is used.
        juce::MemoryOutputStream out (png, false);
        juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::RGB, 256, 256, true), out);
    }
    EXPECT_EQ (put (png).status, 400);
    // The length is passed because the bytes include a zero, at which a plain string would end.
    juce::MemoryBlock liar ("\xff\xd8\xff\xc0\x00\x11\x08\xff\xff\xff\xff", 11);
    EXPECT_EQ (put (liar).status, 400) << "a frame header claiming a huge picture is refused unread";
    // 512 x 1024 + 1 bytes, one above the limit.
    juce::MemoryBlock oversized (524289, true);
    EXPECT_EQ (put (oversized).status, 400);
    EXPECT_EQ (put (test::withOversizedHuffmanTable (jpegOf (256, 256)).bytes).status, 400) << "a damaged picture is refused";

    const auto upload = jpegOf (256, 256);
    const auto accepted = put (upload);
    ASSERT_EQ (accepted.status, 200) << juce::JSON::toString (accepted.body);
    const auto version = accepted.body["photo_version"].toString();
    EXPECT_EQ (version.length(), 16);
    const auto served = world.call ("GET", "/users/" + anna.id + "/photo/" + version, {}, bert.access);
    ASSERT_EQ (served.status, 200);
    ASSERT_NE (served.body.getBinaryData(), nullptr);
    // What is served differs from what was sent, so other users receive the fake's own encoding
    // and not the uploader's bytes.
    EXPECT_NE (*served.body.getBinaryData(), upload);

    // The same bytes again still give a new version, so a version marks an upload and not a
    // picture.
    EXPECT_EQ (put (upload).status, 200);
    EXPECT_EQ (world.call ("GET", "/users/" + anna.id + "/photo/" + version, {}, bert.access).status, 404) << "only the current version is served";
    const auto report = world.call ("POST", "/reports", jsonObject ({ { "target_id", anna.id }, { "reason", "photo" }, { "photo_version", version } }), bert.access);
    EXPECT_EQ (report.status, 201) << "a replaced photo stays reportable for a day";

    // With the two accepted above, these eight make ten. The five refused uploads have not been
    // counted, or the limit would strike inside this loop.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (put (upload).status, 200);
    const auto eleventh = put (upload);
    EXPECT_EQ (eleventh.status, 429);
    // The wait lies within one hour, the span over which uploads are counted.
    EXPECT_GE (eleventh.retryAfterSeconds, 1);
    EXPECT_LE (eleventh.retryAfterSeconds, 3600);

    // The setting hits the next photo request of whatever kind, here a DELETE.
    world.fake->photoFailNext = 1;
    world.fake->photoFailStatus = 500;
    EXPECT_EQ (world.call ("DELETE", "/me/photo", {}, anna.access).status, 500);
}

TEST_F (FakeTogether, reviewsOpenAfterFiveMinutesAndPublishInBatches)
{
    EXPECT_EQ (test::FakeWorld::errorCode (review ("like")), "review_too_short");
    const auto state = world.call ("GET", "/users/" + bert.id, {}, anna.access).body["my_review"];
    EXPECT_EQ (state["reason"].toString(), "too_short");
    // Five minutes are 300000 ms. The clock has not moved since both joined, so the full wait is
    // still ahead.
    EXPECT_EQ (state["available_at"].toString(), formatIsoTime (world.scheduler.now() + 300000));

    world.scheduler.advance (300000);
    // In turn: a neutral rating takes no items, "latency" does not go with a like, an item may not
    // appear twice, and four are too many. All of these run after the waiting time, so the items
    // are what is refused.
    EXPECT_EQ (review ("neutral", { "kind" }).body["error"]["field"].toString(), "items");
    EXPECT_EQ (review ("like", { "latency" }).body["error"]["field"].toString(), "items");
    EXPECT_EQ (review ("like", { "kind", "kind" }).body["error"]["field"].toString(), "items");
    EXPECT_EQ (review ("like", { "kind", "good_setup", "play_again", "steady_tempo" }).body["error"]["field"].toString(), "items");
    const auto written = review ("like", { "kind" });
    ASSERT_EQ (written.status, 200);
    EXPECT_EQ (written.body["mine"]["rating"].toString(), "like");
    // Nobody can review themselves; the error names the id in the path.
    EXPECT_EQ (world.call ("PUT", "/users/" + anna.id + "/review", jsonObject ({ { "rating", "like" } }), anna.access).body["error"]["field"].toString(), "id");

    // addReview puts a review in place directly, without a meeting or a request.
    world.fake->addReview ("u_seed_01", bert.id, "like", { "kind" });
    // Anna's review and this one make two, which is not enough to publish, so bert is skipped.
    EXPECT_EQ (world.fake->publishPendingReviews().skipped, 1);
    world.fake->addReview ("u_seed_02", bert.id, "like", { "kind" });
    const auto result = world.fake->publishPendingReviews();
    // The third review releases the batch. The result is 1 although three reviews went out,
    // because it counts the people reviewed.
    EXPECT_EQ (result.published, 1);
    // Three published reviews still leave bert a newcomer.
    EXPECT_EQ (world.fake->reviewSummaryFor (bert.id, bert.id).newcomer, true);

    // Seven more on top of the three already published bring the total to ten.
    for (const auto* reviewer : { "u_seed_03", "u_seed_04", "u_seed_05", "u_seed_06", "u_seed_07", "u_seed_08", "u_seed_09" })
        world.fake->addReview (reviewer, bert.id, "like", { "kind" });
    world.fake->publishPendingReviews();
    const auto notices = world.call ("GET", "/notifications", {}, bert.access).body["notifications"];
    ASSERT_EQ (notices.size(), 1) << "crossing 5 and 10 at once gives one notification for the highest";
    EXPECT_EQ (static_cast<int> (notices[0]["count"]), 10);
    EXPECT_TRUE (static_cast<bool> (world.call ("GET", "/notifications/state", {}, bert.access).body["has_unread"]));
    world.call ("POST", "/notifications/read", {}, bert.access);
    EXPECT_FALSE (static_cast<bool> (world.call ("GET", "/notifications/state", {}, bert.access).body["has_unread"]));
}

TEST_F (FakeTogether, recentMembersListOnceWithTheLatestMeetingForADay)
{
    world.scheduler.advance (60000);
    world.call ("POST", "/rooms/r_seed_1/leave", {}, bert.access);
    const auto members = world.call ("GET", "/me/recent-members", {}, anna.access).body["members"];
    ASSERT_GT (members.size(), 1);
    EXPECT_TRUE (members[0]["last_together_at"].isVoid()) << "people in my room come first";
    // Bert has left, so he is listed after the people who are still in the room.
    EXPECT_EQ (members[members.size() - 1]["user"]["id"].toString(), bert.id);

    // A day on the access token has long expired: ask the fake directly.
    world.scheduler.advance (86400000);
    EXPECT_EQ (world.fake->recentMembersOf (anna.id).back().user.id, bert.id) << "a meeting exactly a day old still counts";
    // 86400000 ms are exactly one day after bert left; one millisecond more drops him from the
    // list.
    world.scheduler.advance (1);
    for (const auto& m : world.fake->recentMembersOf (anna.id))
        EXPECT_NE (m.user.id, bert.id);
}

TEST (FakePhotos, seedUsersWearSamplePhotosExceptTheNoPhotoFixture)
{
    test::FakeWorld world (true);
    EXPECT_TRUE (world.fake->accountOf (FakeRavuServer::fixturePhotoUser)->photoVersion.has_value());
    EXPECT_TRUE (world.fake->accountOf (FakeRavuServer::fixtureGreyPhotoUser)->photoVersion.has_value());
    EXPECT_FALSE (world.fake->accountOf (FakeRavuServer::fixtureNoPhotoUser)->photoVersion.has_value());
    EXPECT_FALSE (world.fake->accountOf ("u_seed_04")->photoVersion.has_value());
    const auto photo = FakeRavuServer::makeSamplePhoto (3, false);
    const auto image = juce::ImageFileFormat::loadFrom (photo.getData(), photo.getSize());
    EXPECT_EQ (image.getWidth(), 256);
    // The pixel is taken close to the corner, where the background shows.
    EXPECT_NEAR (image.getPixelAt (2, 2).getRed(), 0x9e, 3) << "palette entry 3 fills the background (JPEG is lossy)";
}

TEST (FakeReviewFixtures, weekendRoomAndReceivedReviewsGiveTheirStates)
{
    test::FakeWorld world (true);
    const auto me = world.signUp ("anna");
    world.fake->seedReviewFixtureRoom();
    // Taken once, as the clock stands still from here on and the end times below can be compared
    // exactly.
    const auto now = world.scheduler.now();

    const auto unreviewed = world.fake->reviewStateFor (me.id, FakeRavuServer::fixtureWeekendUnreviewed);
    EXPECT_TRUE (unreviewed.canReview);
    EXPECT_EQ (unreviewed.editUntil, formatIsoTime (now + 22 * 3600000LL));
    const auto reviewed = world.fake->reviewStateFor (me.id, FakeRavuServer::fixtureWeekendReviewed);
    EXPECT_EQ (reviewed.editUntil, formatIsoTime (now + 19 * 3600000LL));
    ASSERT_TRUE (reviewed.mine.has_value());
    EXPECT_EQ (reviewed.mine->rating, "like");
    const auto shortStay = world.fake->reviewStateFor (me.id, FakeRavuServer::fixtureWeekendShort);
    EXPECT_EQ (shortStay.reason, juce::String ("too_short"));
    // There is no time to wait for, unlike in the earlier test where the two were still together
    // and the answer named the moment when reviewing opens.
    EXPECT_FALSE (shortStay.availableAt.has_value());

    world.fake->seedReviewFixtureFriends();
    const auto many = world.fake->reviewSummaryFor (me.id, FakeRavuServer::fixtureManyReviewsUser);
    EXPECT_FALSE (many.newcomer);
    ASSERT_TRUE (many.summary.has_value() && many.praise.has_value());
    // The joined string fixes the order of the three items as well as their names.
    EXPECT_EQ (many.summary->joinIntoString (","), "steady_tempo,good_setup,play_again");
    EXPECT_EQ (many.praise->front().count, 14);
    EXPECT_FALSE (many.negative.has_value()) << "only one's own summary lists the negative items";
    EXPECT_TRUE (world.fake->reviewSummaryFor (me.id, me.id).negative.has_value());
    // Having some reviews is not enough to lose the newcomer state, which the user with many
    // reviews above no longer has.
    EXPECT_TRUE (world.fake->isNewcomer (FakeRavuServer::fixtureFewReviewsUser));
    EXPECT_TRUE (world.fake->notificationsOf (me.id).empty()) << "fixtures publish quietly";
}
