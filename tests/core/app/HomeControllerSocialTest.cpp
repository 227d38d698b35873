/*
 * Runs a HomeController against a ServiceRig whose requests are answered by hand, so a test can
 * put a cancel, a pushed event or a clock step between a request and its answer. A test calls the
 * controller or changes the store, checks which requests were recorded, feeds an answer and then
 * reads the outcome from the store, the callback or the failure lists. Controller and store work
 * on the same state, so the order of these steps is what is being tested. The table-driven tests
 * build a fresh rig for each case, so nothing carries over from one case to the next.
 */
#include "core/app/HomeController.h"

#include "ServiceRig.h"
#include "StoreRecorder.h"

#include <gtest/gtest.h>

using namespace ravu::core;
using namespace ravu::test;
using State = HomeController::InviteState::State;

namespace
{

struct SocialTest : ::testing::Test
{
    // By the time this body runs, home already exists and reacts to the room being set by asking
    // for the friend list. That request is part of what a test finds in rig.rest.sent before it
    // does anything itself.
    SocialTest()
    {
        rig.signIn();
        rig.store.setCurrentRoom (joinedRoom ("r1", { "me1" }));
        home.onInviteFailed = [this] (ErrorCode c) { inviteFailures.push_back (c); };
        home.onFriendRequestFailed = [this] (ErrorCode c) { requestFailures.push_back (c); };
    }

    // The user id differs from the username ("id-bob" and "bob"), so a mix-up of the two would
    // show in a test.
    static FriendRequest request (const char* id, const char* from)
    {
        FriendRequest r;
        r.id = id;
        r.from.id = juce::String ("id-") + from;
        r.from.username = from;
        return r;
    }

    // Keeps the store's order, so a comparison checks the position of each request as well as its
    // presence.
    juce::StringArray requestIds() const
    {
        juce::StringArray ids;
        for (const auto& r : rig.store.state().friendRequests)
            ids.add (r.id);
        return ids;
    }

    static HttpResponse inviteAnswer (const char* id)
    {
        return ServiceRig::ok (ServiceRig::object ({ { "id", id }, { "deliver_at", "2030-01-01T00:00:00Z" } }));
    }

    // Must stay above home, which is built from the rig's parts and has to be destroyed before
    // them.
    ServiceRig rig;
    HomeController home { rig.api, rig.realtime, rig.store, rig.clock };
    std::vector<ErrorCode> inviteFailures, requestFailures;
};

} // namespace

TEST_F (SocialTest, InvitationIsPendingForThreeSecondsThenSent)
{
    int answered = 0;
    home.inviteUser ("u2", [&] (Result<InviteSent> r) { answered += r.ok() ? 1 : 0; });
    // A second invite to a user whose invite is still pending sends nothing, and its callback is
    // dropped: had it run, answered would be 10 or more instead of 1.
    home.inviteUser ("u2", [&] (Result<InviteSent>) { answered += 10; });
    EXPECT_EQ (rig.count ("POST", "/invites"), 1u);
    EXPECT_EQ (rig.rest.last().body["user_id"].toString(), "u2");
    EXPECT_EQ (home.inviteStateOf ("u2").state, State::pending);

    ASSERT_TRUE (rig.answer ("POST", "/invites", inviteAnswer ("i1")));
    EXPECT_EQ (answered, 1);
    rig.clock.advance (2999);
    EXPECT_EQ (home.inviteStateOf ("u2").state, State::pending);
    rig.clock.advance (1);
    EXPECT_EQ (home.inviteStateOf ("u2").state, State::sent);

    // Once the state is sent, neither another invite nor a cancel reaches the service.
    home.inviteUser ("u2", {});
    home.cancelInvite ("u2");
    EXPECT_EQ (rig.rest.sent.size(), 2u); // the room's friend list and the one invite
}

TEST_F (SocialTest, CancelBeforeTheAnswerTakesItBackWhenAnswered)
{
    bool answered = false;
    home.inviteUser ("u2", [&] (Result<InviteSent> r) { answered = r.ok(); });
    // The DELETE path needs the invite's id, which comes only with the answer. The state drops to
    // none at once, and the request to take the invite back follows when i7 is known.
    home.cancelInvite ("u2");
    EXPECT_EQ (home.inviteStateOf ("u2").state, State::none);
    EXPECT_EQ (rig.count ("DELETE", "/invites/i7"), 0u);

    ASSERT_TRUE (rig.answer ("POST", "/invites", inviteAnswer ("i7")));
    EXPECT_EQ (rig.count ("DELETE", "/invites/i7"), 1u);
    // The callback reports how the invite request itself went, so it is still a success after the
    // cancel.
    EXPECT_TRUE (answered);
    EXPECT_EQ (home.inviteStateOf ("u2").state, State::none);
}

TEST_F (SocialTest, CancelWithinTheWindowAndItsAnswers)
{
    // An empty answer stands for success. Only alreadyDelivered leaves the state at sent, because
    // the cancel came too late; after another failure the invite still counts as withdrawn.
    const struct { const char* name; std::optional<ErrorCode> answer; State after; } cases[] = {
        { "taken back", std::nullopt, State::none },
        { "already delivered", ErrorCode::alreadyDelivered, State::sent },
        { "other failure", ErrorCode::internal, State::none },
    };
    for (const auto& c : cases)
    {
        ServiceRig t;
        HomeController h (t.api, t.realtime, t.store, t.clock);
        h.inviteUser ("u2", {});
        ASSERT_TRUE (t.answer ("POST", "/invites", inviteAnswer ("i1")));
        h.cancelInvite ("u2");
        ASSERT_TRUE (t.answer ("DELETE", "/invites/i1", c.answer.has_value() ? ServiceRig::fail (*c.answer) : ServiceRig::done())) << c.name;
        EXPECT_EQ (h.inviteStateOf ("u2").state, c.after) << c.name;
    }
}

TEST_F (SocialTest, InviteFailures)
{
    home.inviteUser ("u2", {});
    home.inviteUser ("u3", {});
    // Answers go to the open requests in the order they were sent, so this one belongs to u2 and
    // the next to u3. alreadyInvited counts as sent and is not reported, while targetOffline
    // resets the state and reaches onInviteFailed.
    ASSERT_TRUE (rig.answer ("POST", "/invites", ServiceRig::fail (ErrorCode::alreadyInvited)));
    ASSERT_TRUE (rig.answer ("POST", "/invites", ServiceRig::fail (ErrorCode::targetOffline)));
    EXPECT_EQ (home.inviteStateOf ("u2").state, State::sent);
    EXPECT_EQ (home.inviteStateOf ("u3").state, State::none);
    EXPECT_EQ (inviteFailures, std::vector { ErrorCode::targetOffline });
}

TEST_F (SocialTest, AnsweringAFriendRequest)
{
    // Each case answers request b out of a, b, c. A failure puts b back between its neighbours,
    // not at the end, and is reported. notFound on a decline is the exception: the request is gone
    // anyway, so b stays removed and nothing is reported. Only a successful accept loads the
    // friends again.
    const struct { const char* name; bool accept; std::optional<ErrorCode> answer; const char* after; size_t friendLoads; bool reported; } cases[] = {
        { "accept fails: put back in place", true, ErrorCode::internal, "a,b,c", 0, true },
        { "decline fails: put back in place", false, ErrorCode::network, "a,b,c", 0, true },
        { "decline of an unknown request", false, ErrorCode::notFound, "a,c", 0, false },
        { "accepted", true, std::nullopt, "a,c", 1, false },
    };
    for (const auto& c : cases)
    {
        ServiceRig t;
        HomeController h (t.api, t.realtime, t.store, t.clock);
        std::vector<ErrorCode> failures;
        h.onFriendRequestFailed = [&] (ErrorCode code) { failures.push_back (code); };
        t.store.setFriendRequests ({ request ("a", "ann"), request ("b", "bob"), request ("c", "cy") });
        // Created after the list is set, so it sees only the changes that the accept or decline
        // makes.
        StoreRecorder seen (t.store);

        // Empty until the callback runs, which tells a callback that never came from one that
        // reported failure.
        std::optional<bool> ok;
        const auto callback = [&] (Result<Done> r) { ok = r.ok(); };
        if (c.accept)
            h.acceptFriendRequest ("b", callback);
        else
            h.declineFriendRequest ("b", callback);
        EXPECT_EQ (seen.changeIds(), std::vector { 4 }) << c.name; // removed at once

        const auto path = juce::String ("/friends/requests/b/") + (c.accept ? "accept" : "decline");
        ASSERT_TRUE (t.answer ("POST", path, c.answer.has_value() ? ServiceRig::fail (*c.answer) : ServiceRig::done())) << c.name;
        juce::StringArray ids;
        for (const auto& r : t.store.state().friendRequests)
            ids.add (r.id);
        EXPECT_EQ (ids.joinIntoString (","), c.after) << c.name;
        EXPECT_EQ (t.count ("GET", "/friends"), c.friendLoads) << c.name;
        EXPECT_EQ (failures.size(), c.reported ? 1u : 0u) << c.name;
        // The callback fails for notFound too, although onFriendRequestFailed stays silent and the
        // request stays removed.
        EXPECT_EQ (ok, std::optional (! c.answer.has_value())) << c.name;
    }
}

TEST_F (SocialTest, FriendRequestNameIsNormalisedAndAnAcceptedOneClearsTheirRequest)
{
    rig.store.setFriendRequests ({ request ("a", "Bob@x"), request ("b", "cy") });
    std::optional<juce::String> result;
    // Outer spaces and leading @ signs are dropped and letters lowered, but the inner @ stays: "
    // @@Bob@X " becomes "bob@x". The stored request from "Bob@x" must match it regardless of case
    // to be cleared by the accepted result.
    home.sendFriendRequest ("  @@Bob@X ", [&] (Result<juce::String> r) { result = r.value; });
    ASSERT_EQ (rig.count ("POST", "/friends/requests"), 1u);
    EXPECT_EQ (rig.rest.last().body["username"].toString(), "bob@x");

    ASSERT_TRUE (rig.answer ("POST", "/friends/requests", ServiceRig::ok (ServiceRig::object ({ { "result", "accepted" } }))));
    EXPECT_EQ (result, std::optional<juce::String> ("accepted"));
    EXPECT_EQ (requestIds().joinIntoString (","), "b");
}

/** The lobby's request list is asked for when it opens; what happens while the answer is on its
    way is newer than the answer: a pushed request stays, one declined here stays gone. */
TEST_F (SocialTest, RequestsThatChangeWhileTheListIsOnItsWayAreKept)
{
    rig.store.setFriendRequests ({ request ("a", "ann"), request ("b", "bob") });
    home.setActive (true);
    ASSERT_EQ (rig.count ("GET", "/friends/requests"), 1u);

    Realtime::Event pushed;
    pushed.type = Realtime::EventType::friendRequestReceived;
    pushed.friendRequest = request ("c", "cy");
    rig.store.eventReceived (pushed);
    // This decline is never answered in the test; making it is enough to keep b out of the older
    // list.
    home.declineFriendRequest ("b", {});

    juce::Array<juce::var> answered;
    for (const auto* id : { "a", "b", "d" })
        answered.add (toJson (request (id, id)));
    ASSERT_TRUE (rig.answer ("GET", "/friends/requests", ServiceRig::ok (ServiceRig::object ({ { "requests", answered } }))));
    // c is kept though the answer lacks it, b stays out though the answer has it, and d is new
    // from the answer. The pushed request stays in front.
    EXPECT_EQ (requestIds().joinIntoString (","), "c,a,d");
}

TEST_F (SocialTest, AnUnreadAnswerAskedForBeforeTheListWasReadDoesNotRaiseTheFlagAgain)
{
    home.setActive (true);
    ASSERT_EQ (rig.count ("GET", "/notifications/state"), 1u);
    rig.store.setUnreadNotifications (true);
    // Comes after the state request went out and before its answer, so the answer's has_unread of
    // true describes a time before the read and must be ignored.
    home.markNotificationsRead();
    EXPECT_FALSE (rig.store.state().hasUnreadNotifications);

    const auto unread = ServiceRig::ok (ServiceRig::object ({ { "has_unread", true } }));
    ASSERT_TRUE (rig.answer ("GET", "/notifications/state", unread));
    EXPECT_FALSE (rig.store.state().hasUnreadNotifications) << "the answer predates the read";

    home.refreshNotificationState();
    ASSERT_TRUE (rig.answer ("GET", "/notifications/state", unread));
    EXPECT_TRUE (rig.store.state().hasUnreadNotifications) << "a later answer still counts";
}

TEST_F (SocialTest, SanctionsAreMarkedSeenInBatchesOfHundred)
{
    std::vector<SanctionItem> sanctions;
    for (int i = 0; i < 250; ++i)
        sanctions.push_back (sanction (juce::String ("s" + juce::String (i)).toRawUTF8()));
    HomeSnapshot snapshot {};
    snapshot.me = ServiceRig::readyUser();
    snapshot.sanctionNotices = sanctions;
    rig.store.helloReceived (snapshot);
    ASSERT_EQ (rig.store.unseenSanctionCount(), 250);
    // Drops the requests made so far, so that indexes 0 to 2 below are the three batches.
    rig.rest.sent.clear();

    home.markNotificationsRead();
    // The count falls to zero before any batch has been answered.
    EXPECT_EQ (rig.store.unseenSanctionCount(), 0);
    ASSERT_EQ (rig.count ("POST", "/me/sanctions/seen"), 3u);
    EXPECT_EQ (rig.rest.sent[0].request.body["ids"].size(), 100);
    EXPECT_EQ (rig.rest.sent[1].request.body["ids"].size(), 100);
    EXPECT_EQ (rig.rest.sent[2].request.body["ids"].size(), 50);
    // Collects distinct ids only. The batches hold 100 + 100 + 50 ids, so 250 distinct ones prove
    // that none was repeated or left out at a batch border.
    juce::StringArray all;
    for (const auto& sent : rig.rest.sent)
        for (const auto& id : *sent.request.body["ids"].getArray())
            all.addIfNotAlreadyThere (id.toString());
    EXPECT_EQ (all.size(), 250);
}

namespace
{

// Builds an answer in which each member can be reviewed. The room title "played" differs on
// purpose from the "room r1" expected in the prompt, which shows that the prompt does not take its
// title from here.
HttpResponse recentMembers (const char* roomId, std::initializer_list<const char*> userIds)
{
    juce::Array<juce::var> members;
    for (const auto* id : userIds)
    {
        RecentMember m;
        m.user.id = id;
        m.user.username = id;
        m.room = { roomId, "played" };
        m.myReview = ReviewState {};
        m.myReview->canReview = true;
        members.add (toJson (m));
    }
    return ServiceRig::ok (ServiceRig::object ({ { "members", members } }));
}

} // namespace

TEST_F (SocialTest, ReviewPromptFollowsTheLeaveAndExpiresADayAfterIt)
{
    home.leaveRoom();
    EXPECT_EQ (rig.count ("GET", "/me/recent-members"), 0u); // waits for the leave's answer
    // The clock has not moved since leaveRoom(), so this is the moment of the leave, not that of
    // its answer 5000 ms later.
    const auto leftAt = rig.clock.now();
    rig.clock.advance (5000);
    ASSERT_TRUE (rig.answer ("POST", "/rooms/r1/leave", ServiceRig::done()));
    rig.clock.advance (5000);
    ASSERT_TRUE (rig.answer ("GET", "/me/recent-members", recentMembers ("r1", { "u2", "u3" })));

    const auto& prompt = rig.store.state().pendingReviews;
    ASSERT_TRUE (prompt.has_value());
    EXPECT_EQ (prompt->userIds.joinIntoString (","), "u2,u3");
    EXPECT_EQ (prompt->roomTitle, "room r1");
    EXPECT_EQ (prompt->leftAtMs, leftAt);

    // 10000 ms have passed since the leave, so this step ends one millisecond before
    // reviewLifetimeMs is over and the next one reaches it. Counting from either answer would keep
    // the prompt 5000 or 10000 ms longer.
    rig.clock.advance (HomeController::reviewLifetimeMs - 10001);
    EXPECT_TRUE (rig.store.state().pendingReviews.has_value());
    rig.clock.advance (1);
    EXPECT_FALSE (rig.store.state().pendingReviews.has_value());
}

TEST_F (SocialTest, RoomLeftNoticeDropsARecentMembersAnswerInFlight)
{
    // Clearing the room in the store, without leaveRoom(), asks for the recent members right away,
    // as there is no leave request to wait for.
    rig.store.setCurrentRoom (std::nullopt);
    ASSERT_EQ (rig.count ("GET", "/me/recent-members"), 1u);
    rig.store.notifyNotice ({ AppStore::roomLeft, "r1", "room r1", std::nullopt });
    // u2 could be reviewed, so without the notice this answer would be enough to raise a prompt.
    ASSERT_TRUE (rig.answer ("GET", "/me/recent-members", recentMembers ("r1", { "u2" })));
    EXPECT_FALSE (rig.store.state().pendingReviews.has_value());
}

// A friend request whose event was lost shows once the channel has resynced, and the public
// rooms are read again, since neither list comes with the hello.
TEST_F (SocialTest, AResyncAfterALostEventReadsTheFriendRequestsAndRoomsAgain)
{
    home.setActive (true);
    rig.realtime.connect ([] { return juce::String ("a1"); });
    HomeSnapshot snapshot;
    snapshot.me = ServiceRig::readyUser();
    rig.socket.sink->opened();
    rig.socket.sink->messageReceived (Realtime::makeEvent ("hello", 1, toJson (snapshot)));
    // answer() returns false once no such request is open, so this empties the queue. The answer
    // given further down can then only belong to a request made after the gap.
    while (rig.answer ("GET", "/friends/requests", ServiceRig::ok (ServiceRig::object ({ { "requests", juce::Array<juce::var>() } }))))
        ;
    // Rooms were read before this point as well, so the test compares with this count and expects
    // exactly one more read.
    const auto roomsBefore = rig.count ("GET", "/rooms");

    // Event 2, the request, is lost: event 3 shows the gap and the channel asks for a hello.
    rig.socket.sink->messageReceived (Realtime::makeEvent ("friend.removed", 3, ServiceRig::object ({ { "user_id", "x" } })));
    rig.socket.sink->messageReceived (Realtime::makeEvent ("hello", 4, toJson (snapshot)));

    juce::Array<juce::var> held;
    held.add (toJson (request ("b", "bob")));
    ASSERT_TRUE (rig.answer ("GET", "/friends/requests", ServiceRig::ok (ServiceRig::object ({ { "requests", held } }))));
    EXPECT_EQ (requestIds().joinIntoString (","), "b");
    EXPECT_EQ (rig.count ("GET", "/rooms"), roomsBefore + 1);
}

// Friends read again on leaving a room while the band leaves with the user: what the realtime
// channel pushed meanwhile is newer than the answer.
TEST_F (SocialTest, FriendsThatChangeWhileTheListIsOnItsWayKeepThePushedChange)
{
    auto entry = [] (const char* id, const char* status)
    {
        Friend f;
        f.user.id = id;
        f.user.username = id;
        f.status = status;
        return f;
    };
    // Fills both the entry and the user id, so that one helper serves added, updated and removed
    // friends.
    auto push = [this] (Realtime::EventType type, const Friend& f)
    {
        Realtime::Event e;
        e.type = type;
        e.friendEntry = f;
        e.userId = f.user.id;
        rig.store.eventReceived (e);
    };
    rig.store.setFriends ({ entry ("b", "in_room"), entry ("c", "in_room"), entry ("e", "in_room") });
    rig.store.setCurrentRoom (std::nullopt);
    // At least one, because the fixture's room already caused a friends request that may still be
    // open; the loop below answers them all with the same list.
    ASSERT_GE (rig.count ("GET", "/friends"), 1u);

    push (Realtime::EventType::friendUpdated, entry ("b", "offline"));
    push (Realtime::EventType::friendRemoved, entry ("c", ""));
    push (Realtime::EventType::friendAdded, entry ("d", "online"));

    juce::Array<juce::var> answered;
    // The answer is outdated for b, c and d, each of which was pushed after the request. Nothing
    // was pushed for e, so its change from in_room to online must be taken from here.
    for (const auto& f : { entry ("b", "in_room"), entry ("c", "in_room"), entry ("d", "in_room"), entry ("e", "online") })
        answered.add (toJson (f));
    while (rig.answer ("GET", "/friends", ServiceRig::ok (ServiceRig::object ({ { "friends", answered } }))))
        ;
    juce::StringArray shown;
    for (const auto& f : rig.store.state().friends)
        shown.add (f.user.id + " " + f.status);
    // Sorted so that the check does not depend on the order in which the store keeps friends.
    shown.sort (false);
    EXPECT_EQ (shown.joinIntoString (","), "b offline,d online,e online");
}
