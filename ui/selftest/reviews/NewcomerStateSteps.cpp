// The signed-in user a newcomer again.
#include "ui/selftest/reviews/ReviewTests.h"

#include "core/model/ReviewItems.h"

namespace ravu::ui::reviews
{

// Queues steps that take the signed-in user into the newcomer state and out again, checking the
// mark in the member row and the profile against the fake server. Each action on the server is
// followed by a wait on the screen, so the order of the steps matters. Later steps read
// newcomerId, reviewers and published, which earlier ones fill in. The last steps reduce the
// friend requests to requestCount and wait for toasts to close.
void ReviewTests::addNewcomerStateSteps()
{
    step ([this] {
        closeJamProfile();
        if (auto* fake = core.fakeServer())
            fake->trimReviewsOfMe();
    }, 0);
    wait (utf8 ("room.updated → 내 행 새싹"), [this] { return jam() != nullptr && showsMark (t.memberRowOf (myId())); }, 4000);
    step ([this] {
        if (jam() != nullptr)
            captureReviewsPng ("sprout-me-row");
        clickOwnRow();
    }, 300);
    wait (utf8 ("내 프로필 (내가 새로 온 사람)"), [this] { return loadedWith (myId()); }, 4000);
    step ([this] {
        auto* m = jamProfile();
        if (! expect (m != nullptr, utf8 ("내 프로필")))
            return;
        check (m->isMe() && profileShowsMark (*m) && ! m->reviewBox.isVisible() && ! UiSelfTest::profileInfoLabels (*m).contains (core::review::receivedTitle()),
               utf8 ("내 프로필: 이름 옆 새싹, 요약 상자·평 줄 없음"));
        const auto l = profileNameLine (*m);
        const float d = l.mark.getX() - l.nameEnd;
        // The gap runs from the end of the name to the drawn shape: a name ending at 120 needs the
        // mark at 123, give or take 0.01.
        check (std::abs (d - 3.0f) <= 0.01f, utf8 ("내 프로필: 이름 끝 → 새싹 모양 3 (") + fixed (d, 2) + ")");
        captureReviewsPng ("sprout-me-profile");
        closeJamProfile();
    }, 300);

    // A member reaching five reviewers loses the mark.
    step ([this] {
        const auto& room = core.appStore().state().currentRoom;
        if (! expect (room.has_value() && myId().isNotEmpty(), utf8 ("지금 방")))
            return;
        for (const auto& m : room->members)
            if (m.newcomer.value_or (false) && m.user.id != myId())
            {
                newcomerId = m.user.id;
                break;
            }
        if (! expect (newcomerId.isNotEmpty(), utf8 ("새로 온 멤버")))
            return;
        if (auto* fake = core.fakeServer())
            fake->graduateNewcomer (newcomerId);
    }, 0);
    wait (utf8 ("5명이 되면 새싹이 사라짐"), [this] {
        if (jam() == nullptr || newcomerId.isEmpty())
            return false;
        const auto p = t.memberRowOf (newcomerId);
        // The row itself must exist, since a member who has gone would show no mark either.
        return p.row != nullptr && ! showsMark (p);
    }, 4000);

    // Held reviews change nothing until they are published.
    step ([this] {
        auto* fake = core.fakeServer();
        if (! expect (fake != nullptr && myId().isNotEmpty(), utf8 ("가짜 서버")))
            return;
        // Kept in a member because a later step asks for the review state of the first of them.
        reviewers = furtherReviewers();
        for (const auto& id : reviewers)
            fake->addReview (id, myId(), "neutral", {});
    }, 1500);
    step ([this] {
        auto* fake = core.fakeServer();
        if (! expect (jam() != nullptr && fake != nullptr && myId().isNotEmpty(), utf8 ("합주 화면")))
            return;
        // Looks at both the row on screen and the server's summary, so a change leaking out early
        // on either side is caught.
        check (showsMark (t.memberRowOf (myId())) && fake->reviewSummaryFor (myId(), myId()).newcomer,
               utf8 ("반영 전: 나를 평가한 사람이 6명이어도 내 새싹·내 받은 평가 그대로 (19.8)"));
        const auto s = fake->reviewStateFor (myId(), reviewers.isEmpty() ? juce::String() : reviewers[0]);
        check (s.canPickWelcomesNewcomers, utf8 ("반영 전: can_pick_welcomes_newcomers 도 그대로"));
    }, 0);
    step ([this] {
        if (auto* fake = core.fakeServer())
            published = fake->publishPendingReviews();
    }, 0);
    wait (utf8 ("반영 → room.updated → 내 새싹이 사라짐"), [this] {
        const auto p = t.memberRowOf (myId());
        return jam() != nullptr && myId().isNotEmpty() && p.row != nullptr && ! showsMark (p);
    }, 4000);
    step ([this] {
        auto* fake = core.fakeServer();
        // Requires at least one published person, so the mark's disappearance is tied to a publish
        // that really did something.
        check (published.published > 0 && fake != nullptr && myId().isNotEmpty() && ! fake->reviewSummaryFor (myId(), myId()).newcomer,
               utf8 ("반영한 사람 ") + juce::String (published.published) + utf8 ("명, 넘긴 사람 ")
                   + juce::String (published.skipped) + utf8 ("명"));
    }, 0);

    // Clean-up.
    step ([this] {
        closeJamProfile();
        const auto& requests = core.appStore().state().friendRequests;
        // front() on an empty list is undefined, hence the test. One request is declined and its
        // callback ignored; the wait below watches the store instead.
        if (! requests.empty())
            if (auto* hc = core.homeController())
                hc->declineFriendRequest (requests.front().id, [] (auto) {});
    }, 300);
    wait (utf8 ("더한 친구 요청 거절"), [this] { return (int) core.appStore().state().friendRequests.size() == requestCount; }, 6000);
    t.addToastClosedWait();
}

} // namespace ravu::ui::reviews
