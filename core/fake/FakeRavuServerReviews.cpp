/*
 * Decides who may review whom, stores the reviews and derives summaries, newcomer marks and praise
 * milestones from them. A PUT is validated and written to reviews, but summaries and isNewcomer
 * read publishedReviews, which publishReviews fills from it for one target at a time. Eligibility
 * combines the last-met stamps in metTogether with the accumulated milliseconds in togetherTime,
 * both kept per pair and room. Code that may shift newcomer marks takes newcomerMarks beforehand
 * and hands it to announceNewcomerChanges afterwards. The developer controls write the same maps
 * directly, without the route's checks.
 */
#include "core/fake/FakeRavuServer.h"
#include "core/base/ThreadCheck.h"
#include "core/fake/FakeRequestCall.h"

#include "core/base/IsoTime.h"
#include "core/base/Json.h"
#include "core/base/Text.h"
#include "core/model/ReviewItems.h"

namespace ravu::core
{

namespace
{
constexpr int64_t dayMs = 86400000;
constexpr int64_t fiveMinutesMs = 300000;

// Takes its argument by value, so sorting leaves the stored review alone. It lets two item lists
// be compared regardless of order.
juce::StringArray sortedCopy (juce::StringArray items)
{
    items.sort (false);
    return items;
}
} // namespace

// Queries -------------------------------------------------------------------------------------

bool FakeRavuServer::isNewcomer (const juce::String& userId) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    int counted = 0;
    // Only published reviews by accounts that still exist count: four leave the user a newcomer, a
    // fifth ends it.
    for (const auto& [key, review] : publishedReviews)
        if (key.second == userId && account (key.first) != nullptr)
            ++counted;
    return counted < 5;
}

ReviewState FakeRavuServer::reviewStateFor (const juce::String& viewer, const juce::String& target) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    struct Entry
    {
        // total is the shared time in ms, last the latest meeting, and live marks the room both
        // are in now.
        int64_t total = 0, last = 0;
        bool live = false;
    };

    const auto now = scheduler.now();
    const auto key = pairKey (viewer, target);
    // Both sources merge by room id. A room known to just one of them gets zero for the other
    // value.
    std::map<juce::String, Entry> table;

    if (auto met = metTogether.find (key); met != metTogether.end())
        for (const auto& [roomId, at] : met->second)
            table[roomId].last = at;
    if (auto together = togetherTime.find (key); together != togetherTime.end())
        for (const auto& [roomId, ms] : together->second)
            table[roomId].total += ms;

    juce::String currentRoom;
    if (const auto* r = roomOf (viewer); r != nullptr && isMember (*r, target))
    {
        // Shared time starts when the later of the two joined. If they joined at 10:00 and 10:03
        // and it is 10:05, this stay adds two minutes to what earlier stays left in togetherTime.
        int64_t joined = 0;
        for (const auto& m : r->members)
            if (m.user == viewer || m.user == target)
                joined = std::max (joined, m.joinedAt);

        currentRoom = r->id;
        auto& e = table[r->id];
        e.total += now - joined;
        e.live = true;
        e.last = now;
    }

    ReviewState state;
    // seen, recent and eligible are successive steps, each needing the one before. The furthest
    // step reached by some room decides the outcome: none gives not_together, seen gives expired,
    // recent gives too_short, and eligible allows the review.
    bool seen = false, recent = false, eligible = false, eligibleLive = false;
    int64_t latest = 0;
    for (const auto& [roomId, e] : table)
    {
        // Stored time without a meeting stamp does not count as having met.
        if (e.last <= 0 && ! e.live)
            continue;
        seen = true;
        if (! e.live && e.last < now - dayMs)
            continue;
        recent = true;
        // The five minutes must be reached within one room. Three minutes in one and four in
        // another remain too short.
        if (e.total < fiveMinutesMs)
            continue;
        eligible = true;
        eligibleLive = eligibleLive || e.live;
        latest = std::max (latest, e.last);
    }

    if (eligible)
    {
        state.canReview = true;
        // The deadline is one day after the latest eligible meeting. While they are together in an
        // eligible room there is none, as the window keeps moving.
        if (! eligibleLive)
            state.editUntil = formatIsoTime (latest + dayMs);
    }
    else if (recent)
    {
        state.reason = juce::String ("too_short");
        // With two minutes shared so far this gives now + 3 minutes. A live room under five
        // minutes is the only case with such a time, because past rooms gain no more.
        if (currentRoom.isNotEmpty())
            state.availableAt = formatIsoTime (now - table[currentRoom].total + fiveMinutesMs);
    }
    else
        state.reason = juce::String (seen ? "expired" : "not_together");

    // The viewer's own review comes from reviews, so it shows at once, before it is published, and
    // also when it can no longer be edited.
    if (auto mine = reviews.find ({ viewer, target }); mine != reviews.end())
        state.mine = Review { mine->second.rating, mine->second.items };

    state.canPickWelcomesNewcomers = isNewcomer (viewer);
    return state;
}

ReviewSummary FakeRavuServer::reviewSummaryFor (const juce::String& viewer, const juce::String& target) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    int n = 0;
    std::map<juce::String, int> counts;
    // The filter matches isNewcomer, so the count of five means the same in both places.
    for (const auto& [key, r] : publishedReviews)
        if (key.second == target && account (key.first) != nullptr)
        {
            ++n;
            for (const auto& item : r.items)
                ++counts[item];
        }

    ReviewSummary summary;
    summary.newcomer = n < 5;
    // Below five reviews the caller gets the newcomer flag alone and no counts.
    if (summary.newcomer)
        return summary;

    const auto listOf = [&] (bool negative)
    {
        std::vector<ReviewItemCount> list;
        // Walking the catalogue rather than counts leaves out unknown keys and fixes the order
        // that the stable sort below keeps for equal counts.
        for (const auto& item : review::items())
            if (item.negative == negative && counts[item.key] > 0)
                list.push_back ({ item.key, counts[item.key] });
        std::stable_sort (list.begin(), list.end(), [] (const auto& a, const auto& b) { return a.count > b.count; });
        return list;
    };

    const auto positive = listOf (false);
    juce::StringArray keys;
    // An item needs 30 percent of the reviews, compared in integers, and at least three mentions.
    // With 12 reviews, 4 pass (40 >= 36) and 3 do not (30 < 36). The list is sorted, so the three
    // most frequent are taken.
    for (const auto& c : positive)
        if (c.count * 10 >= n * 3 && c.count >= 3 && keys.size() < 3)
            keys.add (c.item);
    summary.summary = keys;
    // Taking the minimum keeps the end iterator inside a list shorter than four.
    summary.praise = std::vector<ReviewItemCount> (positive.begin(), positive.begin() + std::min<size_t> (4, positive.size()));

    // Negative counts are filled in only when users look at their own summary.
    if (viewer == target)
    {
        const auto negative = listOf (true);
        summary.negative = std::vector<ReviewItemCount> (negative.begin(), negative.begin() + std::min<size_t> (5, negative.size()));
    }
    return summary;
}

// Writing and publishing ----------------------------------------------------------------------

std::optional<HttpResponse> FakeRavuServer::handleReviewRoutes (Call& call)
{
    const auto& seg = call.segments;
    if (call.method == "GET" && call.path == "notifications")
    {
        juce::Array<juce::var> list;
        for (const auto& n : notificationsOf (call.user))
            list.add (toJson (n));
        return answer (200, jsonObject ({ { "notifications", list } }));
    }

    if (! (call.method == "PUT" && seg.size() == 3 && seg[0] == "users" && seg[2] == "review"))
        return std::nullopt;

    const auto& me = call.user;
    const auto target = seg[1];
    if (target == me)
        return errorResponse (ErrorCode::invalidRequest, {}, "id");
    if (account (target) == nullptr)
        return errorResponse (ErrorCode::notFound);
    if (isSuspended (me))
        return suspendedResponse (me);

    const auto ratingValue = call.body.getProperty ("rating", {});
    // A rating that is not text becomes an empty string, which the next test refuses.
    const auto rating = ratingValue.isString() ? ratingValue.toString() : juce::String();
    if (rating != "like" && rating != "neutral" && rating != "dislike")
        return errorResponse (ErrorCode::invalidRequest, {}, "rating");

    juce::StringArray items;
    const auto itemsValue = call.body.getProperty ("items", {});
    // Leaving out items is allowed and means an empty list; any other value has to be an array of
    // strings.
    if (! itemsValue.isVoid())
    {
        const auto* array = itemsValue.getArray();
        if (array == nullptr)
            return errorResponse (ErrorCode::invalidRequest, {}, "items");
        for (const auto& v : *array)
        {
            if (! v.isString())
                return errorResponse (ErrorCode::invalidRequest, {}, "items");
            items.add (v.toString());
        }
    }

    // A neutral rating takes no items, the other two take up to three.
    bool itemsOk = items.size() <= 3 && ! (rating == "neutral" && ! items.isEmpty());
    for (int i = 0; i < items.size() && itemsOk; ++i)
    {
        const auto* item = review::findItem (items[i]);
        // Items must match the rating's side: negative ones for dislike, positive ones for like.
        // indexOf returns the first position, so a second "kind" at index 1 yields 0 and fails as
        // a duplicate. welcomes_newcomers is open only to reviewers who are newcomers themselves.
        itemsOk = item != nullptr && item->negative == (rating == "dislike") && rating != "neutral" && items.indexOf (items[i]) == i
                  && (items[i] != "welcomes_newcomers" || isNewcomer (me));
    }
    if (! itemsOk)
        return errorResponse (ErrorCode::invalidRequest, {}, "items");

    const auto state = reviewStateFor (me, target);
    if (! state.canReview)
        return errorResponse (state.reason == juce::String ("too_short") ? ErrorCode::reviewTooShort
                              : state.reason == juce::String ("expired") ? ErrorCode::reviewExpired
                                                                         : ErrorCode::reviewNotTogether);

    const auto now = scheduler.now();
    auto& times = reviewTimes[me];
    // Edits count as writes too. The limit of 30 per hour is tested after validation and
    // eligibility, so refused requests use up nothing.
    std::erase_if (times, [&] (int64_t t) { return t < now - 3600000; });
    if (times.size() >= 30)
        return errorResponse (ErrorCode::rateLimited);

    // This replaces the reviewer's earlier review of the same target. Public counts stay as they
    // are until publishReviews runs.
    reviews[{ me, target }] = { rating, items, now };
    times.push_back (now);
    // The state is computed again so that the reply contains the review just stored.
    return answer (200, toJson (reviewStateFor (me, target)));
}

int FakeRavuServer::pendingReviewChanges (const juce::String& target) const
{
    int pending = 0;
    for (const auto& [key, r] : reviews)
    {
        if (key.second != target || account (key.first) == nullptr)
            continue;
        auto published = publishedReviews.find (key);
        // New reviews count, and so do those with another rating or another set of items. A
        // changed time or item order alone does not.
        if (published == publishedReviews.end() || published->second.rating != r.rating
            || sortedCopy (published->second.items) != sortedCopy (r.items))
            ++pending;
    }
    return pending;
}

int FakeRavuServer::nextPraiseMilestone (int n)
{
    // Yields the smallest number above n in the series 5, 10, 20, 50, 100, 200 and so on; 1 and 2
    // are cut by m >= 5. For 20 it returns 50. Beyond the last one, 500 million, the result is 0,
    // which ends the loop in publishReviews.
    for (int64_t power = 1; power <= 100000000; power *= 10)
        for (int64_t factor : { 1, 2, 5 })
            if (const auto m = power * factor; m >= 5 && m > n)
                return static_cast<int> (m);
    return 0;
}

void FakeRavuServer::publishReviews (const juce::String& target, bool quiet)
{
    // Published reviews that no longer exist in reviews go first, so after the copy the target's
    // published set equals the written one.
    std::erase_if (publishedReviews, [&] (const auto& entry) { return entry.first.second == target && reviews.count (entry.first) == 0; });
    for (const auto& [key, r] : reviews)
        if (key.second == target)
            publishedReviews[key] = r;

    int likes = 0;
    for (const auto& [key, r] : publishedReviews)
        if (key.second == target && r.rating == "like" && account (key.first) != nullptr)
            ++likes;

    auto& announced = praiseMilestones[target];
    int reached = 0;
    // Climbs to the highest milestone passed. With 5 announced and 23 likes it steps over 10 to 20
    // and stops at 50, so one notification for 20 is sent.
    for (auto m = nextPraiseMilestone (announced); m > 0 && likes >= m; m = nextPraiseMilestone (m))
        reached = m;

    if (reached > 0)
    {
        // The mark is stored even when quiet, so a later publish does not announce it again. It is
        // left alone when likes fall.
        announced = reached;
        if (! quiet)
            sendPraiseMilestone (target, reached);
    }
}

std::map<juce::String, std::vector<bool>> FakeRavuServer::newcomerMarks() const
{
    std::map<juce::String, std::vector<bool>> marks;
    // The marks follow member order, so two snapshots are comparable only while the membership
    // stays the same.
    for (const auto& [id, r] : rooms)
        for (const auto& m : r.members)
            marks[id].push_back (isNewcomer (m.user));
    return marks;
}

void FakeRavuServer::announceNewcomerChanges (const std::map<juce::String, std::vector<bool>>& before)
{
    const auto after = newcomerMarks();
    // Only rooms present in both snapshots are compared. Members get the update, while the public
    // list does not, hence the false.
    for (const auto& [id, marks] : after)
        if (auto old = before.find (id); old != before.end() && old->second != marks)
            if (const auto* r = room (id))
                publishRoomUpdated (*r, false);
}

FakeRavuServer::PublishResult FakeRavuServer::publishPendingReviews()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Has to be taken before the first publish, or the changes would already be in it.
    const auto before = newcomerMarks();
    std::set<juce::String> targets;
    for (const auto& [key, r] : reviews)
        targets.insert (key.second);

    PublishResult result;
    for (const auto& target : targets)
    {
        const auto pending = pendingReviewChanges (target);
        // A target is published once three reviews are new or changed. One or two count as
        // skipped, and none counts as neither.
        if (pending >= 3)
        {
            publishReviews (target, false);
            ++result.published;
        }
        else if (pending > 0)
            ++result.skipped;
    }

    announceNewcomerChanges (before);
    persist();
    return result;
}

void FakeRavuServer::recordTogetherTime (const RoomRecord& r, const juce::String& leaving)
{
    // The leaving user must still be in the member list when this is called, because the join time
    // is read from there.
    auto me = std::find_if (r.members.begin(), r.members.end(), [&] (const MemberEntry& m) { return m.user == leaving; });
    if (me == r.members.end())
        return;

    // Adds the overlap since the later join to the time from earlier visits. Joins at 0 s and 60 s
    // with a leave at 240 s add 180 s; the maximum with 0 keeps the total from shrinking.
    for (const auto& m : r.members)
        if (m.user != leaving)
            togetherTime[pairKey (leaving, m.user)][r.id] += std::max<int64_t> (0, scheduler.now() - std::max (me->joinedAt, m.joinedAt));
}

// Notifications -------------------------------------------------------------------------------

void FakeRavuServer::addNotification (const NotificationRecord& record)
{
    notifications.push_back (record);
    // The record is stored first, so a client that reacts by asking for the list finds it there.
    publish (record.userId, "notification.received", toJson (toServerNotification (record, true)));
}

void FakeRavuServer::sendPraiseMilestone (const juce::String& userId, int count)
{
    addNotification ({ newId ("n_"), userId, "praise_milestone", count, scheduler.now(), {} });
}

void FakeRavuServer::sendReportActioned (const juce::String& reporterId, const juce::String& reportedId)
{
    addNotification ({ newId ("n_"), reporterId, "report_actioned", 0, scheduler.now(), reportedId });
}

ServerNotification FakeRavuServer::toServerNotification (const NotificationRecord& r, bool unread) const
{
    ServerNotification n { r.id, r.type, formatIsoTime (r.createdAt), unread, std::nullopt, std::nullopt };
    if (r.type == "praise_milestone")
        n.count = r.count;
    // The user is filled in only while that account exists; otherwise the notification is still
    // returned, without a user.
    if (r.type == "report_actioned" && account (r.subjectUserId) != nullptr)
        n.user = userPublic (r.subjectUserId);
    return n;
}

std::vector<ServerNotification> FakeRavuServer::notificationsOf (const juce::String& userId) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // With no read mark the value is 0, which makes all of the user's notifications with a
    // positive time unread.
    const auto readAt = notificationsReadAt.count (userId) > 0 ? notificationsReadAt.at (userId) : 0;
    std::vector<ServerNotification> list;
    // Walks backwards for newest first. The limit of 50 applies to this user's entries, not to
    // those passed over.
    for (auto it = notifications.rbegin(); it != notifications.rend() && list.size() < 50; ++it)
        if (it->userId == userId)
            list.push_back (toServerNotification (*it, it->createdAt > readAt));
    return list;
}

bool FakeRavuServer::hasUnreadServerNotifications (const juce::String& userId) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto readAt = notificationsReadAt.count (userId) > 0 ? notificationsReadAt.at (userId) : 0;
    // Looks at the whole store, so an unread entry beyond the 50 listed ones still counts.
    return std::any_of (notifications.begin(), notifications.end(), [&] (const NotificationRecord& n)
                        { return n.userId == userId && n.createdAt > readAt; });
}

// Developer controls --------------------------------------------------------------------------

juce::StringArray FakeRavuServer::fixtureReviewers() const
{
    juce::StringArray ids;
    // The order follows the account map's keys, so the same accounts give the same reviewers in
    // each run.
    for (const auto& [id, a] : accounts)
        if (a.seeded && ! a.deleted)
            ids.add (id);
    return ids;
}

void FakeRavuServer::seedReviewFixtureFriends()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // limit caps the number of reviewers, and review builds the record for the k-th one, counting
    // from 0.
    struct Plan
    {
        juce::String target;
        int limit;
        std::function<ReviewRecord (int k)> review;
    };

    // The time of 0 is a placeholder that the loop below overwrites.
    const auto like = [] (juce::StringArray items) { return ReviewRecord { "like", std::move (items), 0 }; };
    const auto me = signedInUserId();
    std::vector<Plan> plans {
        { fixtureGreyPhotoUser, 14, [&] (int k) {
              // With all 14 reviewers this gives 14 steady_tempo, 11 welcomes_newcomers, 8
              // good_setup and 6 comfortable_vibe. All four pass the 30 percent rule, so the cap
              // of three drops the last from the summary keys.
              return like (k <= 4   ? juce::StringArray { "steady_tempo", "welcomes_newcomers", "good_setup" }
                           : k <= 7  ? juce::StringArray { "steady_tempo", "welcomes_newcomers", "comfortable_vibe" }
                           : k <= 10 ? juce::StringArray { "steady_tempo", "welcomes_newcomers" }
                                     : juce::StringArray { "steady_tempo", "good_setup", "comfortable_vibe" });
          } },
        { fixtureManyReviewsUser, 14, [&] (int k) {
              return like (k <= 2   ? juce::StringArray { "steady_tempo", "good_setup", "kind" }
                           : k <= 8  ? juce::StringArray { "steady_tempo", "good_setup", "play_again" }
                           : k <= 10 ? juce::StringArray { "steady_tempo", "good_setup" }
                                     : juce::StringArray { "steady_tempo", "play_again", "kind" });
          } },
        { fixturePhotoUser, 6, [&] (int k) {
              // With all six reviewers the target is past newcomer, yet no item reaches three
              // mentions, so the summary keys stay empty.
              return k == 0 ? like ({ "kind" }) : k == 1 ? like ({ "good_setup" })
                     : k <= 3 ? ReviewRecord { "neutral", {}, 0 } : ReviewRecord { "dislike", { "latency" }, 0 };
          } },
        { fixtureFewReviewsUser, 3, [&] (int) { return like ({ "kind" }); } },
    };
    if (me.isNotEmpty())
        plans.push_back ({ me, 12, [&] (int k) {
                              // Twelve reviewers yield ten likes and two dislikes, so the user's
                              // own view also has negative counts to show.
                              return k <= 4 ? like ({ "kind", "comfortable_vibe" }) : k <= 6 ? like ({ "kind", "comfortable_vibe", "play_again" })
                                     : k <= 8 ? like ({ "kind", "play_again" }) : k == 9 ? like ({ "play_again" })
                                     : k == 10 ? ReviewRecord { "dislike", { "latency" }, 0 } : ReviewRecord { "dislike", { "latency", "too_loud" }, 0 };
                          } });

    const auto before = newcomerMarks();
    const auto now = scheduler.now();
    for (const auto& plan : plans)
    {
        if (account (plan.target) == nullptr)
            continue;

        int k = 0;
        for (const auto& reviewer : fixtureReviewers())
        {
            if (k >= plan.limit)
                break;
            // Passing over someone does not advance k, so the plan's sequence has no holes.
            if (reviewer == plan.target || reviewer == me)
                continue;
            auto r = plan.review (k);
            // Times step back an hour per reviewer, starting one hour ago, which gives
            // trimReviewsOfMe a clear order of age.
            r.at = now - static_cast<int64_t> (k + 1) * 3600000;
            reviews[{ reviewer, plan.target }] = r;
            ++k;
        }
        // Published quietly: milestones are recorded, but no notifications go out.
        publishReviews (plan.target, true);
    }
    announceNewcomerChanges (before);
    persist();
}

void FakeRavuServer::seedReviewFixtureRoom()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto me = signedInUserId();
    if (me.isEmpty())
        return;

    const auto before = newcomerMarks();
    const auto now = scheduler.now();
    const juce::String roomId ("r_f_weekend");
    roomTitles[roomId] = text::utf8 ("주말 오후 합주");

    struct Member
    {
        const char* id;
        int minutes;
        int hoursAgo;
        bool reviewed;
    };
    // With nothing stored yet for this room, 10 and 12 minutes pass the five-minute rule and 3
    // minutes do not. All three meetings lie within the last day, so the short one reads as
    // too_short, not expired.
    for (const auto& m : { Member { fixtureWeekendUnreviewed, 10, 2, false }, Member { fixtureWeekendReviewed, 12, 5, true },
                           Member { fixtureWeekendShort, 3, 1, false } })
    {
        if (account (m.id) == nullptr)
            continue;

        const auto key = pairKey (me, m.id);
        togetherTime[key][roomId] += m.minutes * 60000LL;
        metTogether[key][roomId] = now - m.hoursAgo * 3600000LL;
        if (m.reviewed)
            reviews[{ me, m.id }] = { "like", { "steady_tempo", "kind" }, now - 3600000 };
        else
        {
            // Erasing from both maps makes this member appear as not yet reviewed, whatever was
            // there before.
            reviews.erase ({ me, m.id });
            publishedReviews.erase ({ me, m.id });
        }
        persist();
    }
    announceNewcomerChanges (before);
    persist();
}

// Sets the stored time so that stored plus current time comes to 300 - secondsShort seconds for
// each other member. With 120 s in the room and secondsShort 10, it stores 290 - 120 = 170 s, and
// reviewing opens ten seconds later. If the current stay is already longer, 0 is stored and the
// total remains above the goal.
void FakeRavuServer::setTogetherMinutes (int secondsShort)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto me = signedInUserId();
    const auto* r = roomOf (me);
    if (r == nullptr)
        return;

    int64_t myJoin = 0;
    for (const auto& m : r->members)
        if (m.user == me)
            myJoin = m.joinedAt;

    for (const auto& m : r->members)
        if (m.user != me)
            togetherTime[pairKey (me, m.user)][r->id]
                = std::max<int64_t> (0, std::max (myJoin, m.joinedAt) + (300 - secondsShort) * 1000LL - scheduler.now());
    persist();
}

void FakeRavuServer::simulatePraiseMilestone()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto me = signedInUserId();
    if (me.isEmpty())
        return;

    auto& milestone = praiseMilestones[me];
    // The stored milestone moves as well, so repeated calls go on from 5 to 10 to 20, and real
    // likes up to that number raise no second notice.
    milestone = nextPraiseMilestone (milestone);
    sendPraiseMilestone (me, milestone);
    persist();
}

void FakeRavuServer::trimReviewsOfMe()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto me = signedInUserId();
    if (me.isEmpty())
        return;

    const auto before = newcomerMarks();
    std::map<juce::String, int64_t> byReviewer;
    // reviews comes second on purpose: for a reviewer found in both maps, the time of the written
    // review overwrites the published one.
    for (const auto* map : { &publishedReviews, &reviews })
        for (const auto& [key, r] : *map)
            if (key.second == me && account (key.first) != nullptr)
                byReviewer[key.first] = r.at;

    std::vector<std::pair<int64_t, juce::String>> ordered;
    for (const auto& [reviewer, at] : byReviewer)
        ordered.emplace_back (at, reviewer);
    // Oldest first, with the reviewer's id deciding between equal times.
    std::sort (ordered.begin(), ordered.end());

    // Keeps the three newest: of five, indices 0 and 1 are erased. The sum i + 3 avoids
    // subtracting from an unsigned size, which would wrap for fewer than three.
    for (size_t i = 0; i + 3 < ordered.size(); ++i)
    {
        reviews.erase ({ ordered[i].second, me });
        publishedReviews.erase ({ ordered[i].second, me });
    }
    announceNewcomerChanges (before);
    persist();
}

void FakeRavuServer::graduateNewcomer (const juce::String& userId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (account (userId) == nullptr)
        return;

    const auto before = newcomerMarks();
    const auto me = signedInUserId();
    const auto written = [&]
    {
        // Counts written reviews rather than published ones, because the new ones are published
        // only after the loop.
        return std::count_if (reviews.begin(), reviews.end(), [&] (const auto& e) { return e.first.second == userId && account (e.first.first) != nullptr; });
    };

    for (const auto& reviewer : fixtureReviewers())
    {
        if (reviewer == userId || reviewer == me || reviews.count ({ reviewer, userId }) > 0)
            continue;
        // Five is the number at which isNewcomer turns false, so no more than needed are added.
        if (written() >= 5)
            break;
        reviews[{ reviewer, userId }] = { "like", { "kind" }, scheduler.now() };
    }
    publishReviews (userId, true);
    announceNewcomerChanges (before);
    persist();
}

void FakeRavuServer::clearMyReviews()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto me = signedInUserId();
    const auto before = newcomerMarks();
    // Removing from both maps takes effect in other users' summaries at once, without waiting for
    // a publish.
    std::erase_if (reviews, [&] (const auto& e) { return e.first.first == me; });
    std::erase_if (publishedReviews, [&] (const auto& e) { return e.first.first == me; });
    // Forgetting the write times also gives back the full hourly allowance.
    reviewTimes.erase (me);
    announceNewcomerChanges (before);
    persist();
}

void FakeRavuServer::addReview (const juce::String& reviewer, const juce::String& target, const juce::String& rating, const juce::StringArray& items)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Stored without the route's checks and left unpublished, so it counts as pending until
    // publishReviews runs for the target.
    reviews[{ reviewer, target }] = { rating, items, scheduler.now() };
}

} // namespace ravu::core
