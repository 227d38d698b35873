// A praise notice, then a friend request above it.
#include "ui/selftest/reviews/ReviewTests.h"

#include "ui/app/NotificationList.h"
#include "core/model/ReviewItems.h"
#include "core/model/DisplayName.h"

namespace ravu::ui::reviews
{

// Raises a praise notice and then a friend request, and checks that the list shows the newer
// request first. It ends with the own profile open on the jam screen.
void ReviewTests::addPraiseNoticeSteps()
{
    step ([this] {
        // Cleared first, so that the wait below reacts to this notice and not to an unread mark
        // left from before.
        core.appStore().setUnreadNotifications (false);
        if (auto* fake = core.fakeServer())
            fake->simulatePraiseMilestone();
    }, 0);
    wait (utf8 ("칭찬 알림 → 점"), [this] {
        const auto& s = core.appStore().state();
        return s.hasUnreadNotifications && ! s.notifications.empty();
    }, 3000);
    step ({}, 1200);
    step ([this] {
        // The count is taken before the request is simulated; with 2 requests now, the wait below
        // passes once there are 3.
        requestCount = (int) core.appStore().state().friendRequests.size();
        if (auto* fake = core.fakeServer())
            fake->simulateFriendRequest();
    }, 0);
    wait (utf8 ("친구 요청 도착"), [this] { return (int) core.appStore().state().friendRequests.size() > requestCount; }, 3000);
    step ([this] {
        if (auto* j = jam())
            j->toggleNotifications();
    }, 600);
    step ([this] {
        auto* j = jam();
        auto* list = j != nullptr ? UiSelfTest::findOfType<NotificationList> (j->notificationPopover()) : nullptr;
        if (! expect (list != nullptr, utf8 ("알림 모달")))
            return;
        const auto& state = core.appStore().state();
        const auto rows = list->describeRows();
        const auto w = core::review::praiseMilestoneText (state.notifications.empty() ? 0 : state.notifications.front().count.value_or (0));
        const int i = rows.indexOf (w);
        const int k = state.friendRequests.empty() ? -1 : rows.indexOf (core::displayName (state.friendRequests.front().from));
        // indexOf gives -1 for a missing row, so both positions must be 0 or more before their
        // order means anything. A smaller index is higher in the list.
        check (i >= 0 && k >= 0 && k < i, utf8 ("새 친구 요청이 칭찬 알림 위: ") + rows.joinIntoString (", "));
        check (w == utf8 ("20명이 좋았던 점을 남겼어요"), utf8 ("문구 (씨앗 10명 뒤 다음 기준 20): ") + w);
        captureReviewsPng ("notifications");
        list->pressRowAction (0);
    }, 300);
    wait (utf8 ("[보기] → 내 프로필"), [this] {
        auto* m = jamProfile();
        return m != nullptr && m->isMe() && m->isLoaded();
    }, 3000);
}

} // namespace ravu::ui::reviews
