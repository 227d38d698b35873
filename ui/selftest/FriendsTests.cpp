// The friend request group: accepting and declining received requests from the notification
// list at home and inside a room, each sent for its own request id, and a failed accept rolled
// back with a toast and retried with the same id.
#include "ui/selftest/FriendsTests.h"

#include "core/base/Text.h"
#include "ui/app/NotificationList.h"
#include "ui/toolkit/Popover.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
const char* const failureToast = "친구 요청을 처리하지 못했어요. 다시 시도해 주세요";
// The trailing slash matters: only calls about one particular request match, not a POST that sends
// a new one.
const char* const requestsPath = "/friends/requests/";

// Searches depth first in child order, testing a child before its own children but never the
// starting component. A button counts only if it is showing, that is, if its parents are visible
// too.
juce::Button* firstShowingButton (juce::Component& under, const juce::String& text)
{
    for (auto* child : under.getChildren())
    {
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isShowing() && b->getButtonText() == text)
            return b;
        if (auto* b = firstShowingButton (*child, text))
            return b;
    }
    return nullptr;
}

// Builds a log line in the form logFriendRequestCalls writes. With the id r1 and "/accept" it
// gives "POST /friends/requests/r1/accept".
juce::String call (const char* method, const juce::String& id, const char* action)
{
    return juce::String (method) + " " + requestsPath + id + action;
}

/** Adds each friend request call the fake service sees to the log, as method and path. */
void logFriendRequestCalls (juce::StringArray& log, const core::HttpRequest& request)
{
    if (request.path.contains (requestsPath))
        log.add (request.method + " " + request.path);
}

/** The fake service's answer to every friend request call: none at all. */
std::optional<core::HttpResponse> noAnswerToRequests (const core::HttpRequest& request)
{
    // Status 0: the service gave no answer at all.
    if (request.path.contains (requestsPath))
        return core::HttpResponse {};
    return std::nullopt;
}
} // namespace

//==============================================================================
juce::StringArray FriendsTests::friendRequestIds() const
{
    // Keeps the store's order, so comparing it with an expected list checks the number and order
    // of requests as well as their ids.
    juce::StringArray ids;
    for (const auto& r : core.appStore().state().friendRequests)
        ids.add (r.id);
    return ids;
}

// Looked up again on each call, so no step holds on to a list that has been closed since.
juce::Component* FriendsTests::friendsStep5() const
{
    return UiSelfTest::findOfType<NotificationList> (t.notificationPanel());
}

// Takes the id of the user, not of the request; the two are different fields of a request.
bool FriendsTests::friendsStep6 (const juce::String& userId) const
{
    return core.appStore().findFriend (userId) != nullptr;
}

// Presses the topmost matching button in the list. If the list is closed or has no such button it
// does nothing, and the wait or check that follows reports the failure.
void FriendsTests::friendsStep9 (const juce::String& text)
{
    if (auto* list = friendsStep5())
        if (auto* b = firstShowingButton (*list, text))
            click (*b);
}

bool FriendsTests::listHasAccept() const
{
    auto* list = friendsStep5();
    return list != nullptr && firstShowingButton (*list, utf8 ("수락")) != nullptr;
}

// The three sequences share one group, and the log is never emptied between them. The home list
// adds entries 0 and 1, the failure sequence 2 and 3, the room sequence 4. Adding, removing or
// reordering a request call shifts the indexes that the later checks use.
void FriendsTests::build (UiSelfTest& t)
{
    auto group = std::make_shared<FriendsTests> (t);
    group->addSection (utf8 ("친구 요청: 홈 알림 목록"));
    group->addFriendsHomeListSteps();
    group->addSection (utf8 ("친구 요청: 실패하면 되돌리고 토스트"));
    group->addFriendsFailureSteps();
    group->addSection (utf8 ("친구 요청: 방 안에서 내 프로필 › 알림"));
    group->addFriendsInRoomSteps();
}

// Tells whether the sender of the first copied request has become a friend. It is polled by waits,
// so an empty copy simply counts as not yet.
bool FriendsTests::firstCopiedIsFriend() const
{
    return ! copied.empty() && friendsStep6 (copied.front().from.id);
}

/** Accepting and declining from the lobby's notification list sends each row's own id. */
void FriendsTests::addFriendsHomeListSteps()
{
    t.addGoHomeSteps();
    // The hook holds the group as well, since it writes to its log. friendsStep3 clears it at the
    // end of the last sequence, which lets that reference go.
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->onRequest = [self = shared_from_this()] (const core::HttpRequest& request) { logFriendRequestCalls (self->log, request); };
    }, 0);
    // Both are needed: the first is accepted, the second declined.
    wait (utf8 ("받은 친구 요청 2개"), [this] { return core.appStore().state().friendRequests.size() == 2; }, 4000);
    step ([this] {
        // Copied before any button is pressed, because an answered request leaves the store and
        // its ids are still needed for the checks.
        copied = core.appStore().state().friendRequests;
        if (auto* h = home())
            h->toggleNotifications();
    }, 150);
    wait (utf8 ("알림 목록 열림"), [this] { return friendsStep5() != nullptr && friendsStep5()->isShowing(); }, 4000);
    step ([this] { friendsStep9 (utf8 ("수락")); }, 0);
    wait (utf8 ("수락이 서버로"), [this] { return log.size() == 1; }, 4000);
    wait (utf8 ("수락한 사람이 친구 목록에"), [this] { return firstCopiedIsFriend(); }, 4000);
    step ([this] { friendsStep10(); }, 0);
    // Only the second request is left by now, so the first decline button found is the one on its
    // row.
    step ([this] { friendsStep9 (utf8 ("거절")); }, 0);
    wait (utf8 ("거절이 서버로"), [this] { return log.size() == 2; }, 4000);
    step ([this] { friendsStep8(); }, 300);
}

/** A failed accept puts the request back with a toast, and a second press accepts it. */
void FriendsTests::addFriendsFailureSteps()
{
    // The list is still open from the home sequence, so the new row must appear in it without
    // being reopened; the wait below depends on that.
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->simulateFriendRequest();
    }, 0);
    wait (utf8 ("새 친구 요청"), [this] { return core.appStore().state().friendRequests.size() == 1 && listHasAccept(); }, 4000);
    step ([this] {
        copied = core.appStore().state().friendRequests;
        // Put in place before the press, so that this accept already goes unanswered. The call is
        // still logged, as entry 2.
        if (auto* fake = core.fakeServer())
            fake->respondOverride = noAnswerToRequests;
        friendsStep9 (utf8 ("수락"));
    }, 0);
    wait (utf8 ("실패 토스트"), [this] { return t.hasToastTitled (utf8 (failureToast)); }, 4000);
    step ([this] { friendsStep2(); }, 300);
    // The override has been removed by friendsStep2, so this second press on the same row gets a
    // normal answer.
    step ([this] { friendsStep9 (utf8 ("수락")); }, 0);
    wait (utf8 ("다시 누르면 수락됨"), [this] { return firstCopiedIsFriend(); }, 4000);
    step ([this] { friendsStep7(); }, 300);
}

/** In a room, the profile menu's notifications open the list over the room screen and accept there. */
void FriendsTests::addFriendsInRoomSteps()
{
    t.addEnterRoomSteps (false);
    step ([this] { friendsStep1(); }, 0);
    wait (utf8 ("방 안에서 새 친구 요청"), [this] { return core.appStore().state().friendRequests.size() == 1; }, 4000);
    step ([this] {
        copied = core.appStore().state().friendRequests;
        auto* r = root();
        if (r == nullptr)
            return;
        // With the sidebar visible, the way to the notifications is its profile button and then
        // the menu. Without it, the room screen has its own bell, which is pressed directly.
        if (r->sidebar().isVisible())
            click (r->sidebar(), r->sidebar().profileButtonBounds().getCentre());
        else if (auto* j = jam(); expect (j != nullptr, utf8 ("합주 화면")))
            if (auto* bell = UiSelfTest::findByTooltip (*j, utf8 ("알림")))
                click (*bell);
    }, 150);
    step ([this] {
        // Clicks the middle of the menu, 56 below its top edge: for a menu whose top is at 100,
        // that is y = 156. If no profile menu is open, nothing is clicked.
        if (auto* menu = root() != nullptr ? root()->profileMenu() : nullptr)
            click (*menu, { menu->menuBounds.getCentreX(), menu->menuBounds.getY() + 56 });
    }, 300);
    // The list must open over the room: the room screen is still shown and has not been minimised.
    wait (utf8 ("알림 목록 열림 (방 화면 그대로)"), [this] {
        auto* r = root();
        return friendsStep5() != nullptr && friendsStep5()->isShowing() && r != nullptr && ! r->isJamMinimised() && t.roomScreenShown();
    }, 4000);
    step ([this] { friendsStep9 (utf8 ("수락")); }, 0);
    wait (utf8 ("방 안에서 수락"), [this] { return firstCopiedIsFriend(); }, 4000);
    step ([this] { friendsStep3(); }, 300);
}

void FriendsTests::friendsStep1()
{
    auto* r = root();
    auto* j = jam();
    if (expect (r != nullptr && j != nullptr, utf8 ("합주 화면")))
    {
        auto shown = [j] (const char* tip) {
            auto* c = UiSelfTest::findByTooltip (*j, utf8 (tip));
            return c != nullptr && c->isVisible();
        };
        // These three buttons stand in for the sidebar, so the room screen shows all of them when
        // it is hidden and none when it is visible.
        const bool lobby = shown ("로비 보기"), bell = shown ("알림"), settings = shown ("설정");
        auto& side = r->sidebar();
        if (side.isVisible())
        {
            check (! lobby && ! bell && ! settings, utf8 ("방 화면 윗줄: 로비·알림·설정 버튼 없음"));
            auto& title = j->titleButton();
            // The title's bounds are relative to its parent, so they are converted to the root's
            // coordinates before measuring. A sidebar ending at 240 and a title starting at 258
            // give the expected 18.
            const int distance = r->getLocalArea (title.getParentComponent(), title.getBounds()).getX() - side.getRight();
            check (j->leaveButton().isVisible() && distance == 18,
                   utf8 ("방 이름은 사이드바 끝에서 18, 방 나가기는 그대로 (") + juce::String (distance) + ")");
        }
        else
        {
            check (lobby && bell && settings, utf8 ("사이드바가 숨으면 로비·알림·설정 버튼"));
        }
    }
    // Sent whatever the checks above found, because the next wait needs a request to arrive.
    if (auto* fake = core.fakeServer())
        fake->simulateFriendRequest();
}

// Runs between the accept and the decline, while the log holds one entry and one request is left.
// It shows that the accept carried the id of the pressed row and removed that request alone.
void FriendsTests::friendsStep10()
{
    if (! expect (copied.size() >= 2, utf8 ("받은 친구 요청 2개")))
        return;
    const auto first = log.isEmpty() ? juce::String() : log[0];
    check (first == call ("POST", copied[0].id, "/accept"), utf8 ("첫 줄 수락: 그 줄의 id (") + first + ")");
    check (friendRequestIds() == juce::StringArray (copied[1].id), utf8 ("수락한 요청만 목록에서 빠짐"));
    check (listHasAccept(), utf8 ("남은 줄"));
}

void FriendsTests::friendsStep8()
{
    if (! expect (copied.size() >= 2, utf8 ("받은 친구 요청 2개")))
        return;
    const auto second = log.size() > 1 ? log[1] : juce::String();
    check (second == call ("POST", copied[1].id, "/decline"), utf8 ("남은 줄 거절: 그 줄의 id (") + second + ")");
    // The list must be empty yet still open; the failure sequence goes on in it.
    check (friendRequestIds().isEmpty() && friendsStep5() != nullptr && ! listHasAccept(), utf8 ("목록 비움"));
}

// Checks the rollback: the same request is back in the store and in the list, and its sender is
// not a friend.
void FriendsTests::friendsStep2()
{
    if (expect (! copied.empty(), utf8 ("새 친구 요청")))
    {
        check (friendRequestIds() == juce::StringArray (copied[0].id), utf8 ("요청이 목록에 되돌아옴"));
        check (listHasAccept(), utf8 ("알림 목록에 줄이 다시 보임"));
        check (! friendsStep6 (copied[0].from.id), utf8 ("친구가 되지 않음"));
    }
    // Removed even if the checks fail, or the retry and the room sequence would get no answer
    // either.
    if (auto* fake = core.fakeServer())
        fake->respondOverride = nullptr;
}

void FriendsTests::friendsStep7()
{
    // Entry 3 is the retry, after the accept, the decline and the failed accept. Its id must equal
    // the one copied before the failure.
    if (expect (! copied.empty(), utf8 ("새 친구 요청")))
        check (log.size() == 4 && log[3] == call ("POST", copied[0].id, "/accept"), utf8 ("재시도: 같은 id"));
    check (friendRequestIds().isEmpty(), utf8 ("목록 비움"));
    // The list has been open since the home sequence, so this toggle closes it before the room
    // sequence starts.
    if (auto* h = home())
        h->toggleNotifications();
}

void FriendsTests::friendsStep3()
{
    if (expect (! copied.empty(), utf8 ("방 안에서 새 친구 요청")))
        check (log.size() == 5 && log[4] == call ("POST", copied[0].id, "/accept"), utf8 ("알림 목록 줄 수락: 그 줄의 id"));
    check (friendRequestIds().isEmpty(), utf8 ("목록 비움"));
    if (auto* fake = core.fakeServer())
        fake->onRequest = nullptr;
}

} // namespace ravu::ui
