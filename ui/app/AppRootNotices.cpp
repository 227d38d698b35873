/*
 * Builds and removes the toasts and the join-failure dialog of the main view. Each toast is owned
 * by toastList, whose first element sits lowest on screen, and its key tells what it stands for:
 * "jr:" plus an id for a join request, the bare id for an invite, empty for plain messages. The
 * sync methods compare those keys with the store's state, erase toasts that no longer apply and
 * add the new ones. Button handlers and closeToast only post their work, so a toast is not
 * destroyed while its own click is still running. Time limits are kept apart in toastDue and
 * polled by one timer.
 */
#include "ui/app/AppRoot.h"

#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"
#include "core/model/DisplayName.h"
#include "core/model/ReviewItems.h"
#include "core/model/UserPrefs.h"
#include "engine/app/RavuCore.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/SanctionTexts.h"
#include "ui/toolkit/SurfaceShadow.h"

namespace ravu::ui
{
namespace
{

using core::text::utf8;

struct CodeText
{
    core::ErrorCode code;
    const char* text;
};

// Codes without a row here give an empty text, and the error hook then shows nothing.
constexpr CodeText joinRequestErrors[] = {
    { core::ErrorCode::roomFull, "방이 가득 차서 수락하지 못했어요" },
    { core::ErrorCode::requestUnavailable, "요청한 사람이 지금 들어올 수 없어요" },
    { core::ErrorCode::targetNotInRoom, "이미 방에서 나간 멤버예요" },
};

constexpr CodeText inviteErrors[] = {
    { core::ErrorCode::notFriend, "친구에게만 초대를 보낼 수 있어요" },
    { core::ErrorCode::notAccepting, "지금은 초대를 받을 수 없는 친구예요" },
    { core::ErrorCode::roomFull, "방이 가득 차서 초대할 수 없어요" },
    { core::ErrorCode::notInRoom, "방에 있을 때만 초대할 수 있어요" },
    { core::ErrorCode::targetOffline, "친구가 지금 오프라인이에요" },
    { core::ErrorCode::targetInRoom, "친구가 다른 방에서 합주 중이에요" },
};

// N is deduced from the array, so one scan serves both tables and rows can be added without
// touching a count. The first matching row wins.
template <size_t N>
juce::String textFor (const CodeText (&table)[N], core::ErrorCode code)
{
    for (const auto& row : table)
        if (row.code == code)
            return utf8 (row.text);
    return {};
}

// One row per notice kind. Plain char pointers keep the table constexpr; they become juce::String
// only when a notice arrives.
struct NoticeText
{
    core::AppStore::NoticeKind kind;
    const char* title;
    const char* body; // null: the notice's room title
    int style;
};

constexpr NoticeText noticeTexts[] = {
    { core::AppStore::kicked, "방에서 내보내졌어요", nullptr, 0 },
    { core::AppStore::roomClosed, "방장이 방을 닫았어요", nullptr, 0 },
    { core::AppStore::roomChangedWhileAway, "다른 기기에서 들어간 방으로 연결됐어요", nullptr, 0 },
    { core::AppStore::roomLostWhileAway, "방에서 나왔어요", "연결이 오래 끊겨서 방에서 나왔어요", 1 },
};

constexpr int toastMs = 6000;
// Longer than toastMs because invites and join requests wait for an answer.
constexpr int promptMs = 10000;

} // namespace

juce::String AppRoot::micPermissionNotice()
{
    return utf8 ("마이크 권한이 꺼져 있어서 내 소리가 들어오지 않아요");
}

// Kinds 2 and 3 have their own texts; every other value falls through to the general text about
// the internet connection.
std::pair<juce::String, juce::String> AppRoot::jamLinkText (int kind)
{
    if (kind == 2)
        return { utf8 ("합주 서버에 연결하지 못했어요"),
                 utf8 ("합주 서버와 UDP로 주고받지 못했어요.\n회사·학교 와이파이나 방화벽이\nUDP를 막는 경우가 많아요.\n"
                       "다른 네트워크로 바꾸거나\n방화벽에서 Ravu를 허용해 주세요.\n다시 연결하는 중이에요") };
    if (kind == 3)
        return { utf8 ("합주 서버에 연결하지 못했어요"), utf8 ("합주 서버가 답하지 않아요.\n다시 연결하는 중이에요") };
    return { utf8 ("연결이 끊겼어요"), utf8 ("인터넷 연결을 확인해 주세요.\n다시 연결하는 중이에요") };
}

// The controllers are reached through the core and keep these callbacks, so the callbacks hold the
// view weakly. Each hook gets its own copy of toastFor, so nothing refers to this method's locals
// after it returns.
void AppRoot::fillErrorHooks()
{
    juce::Component::SafePointer<AppRoot> weak (this);
    auto toastFor = [weak] (const juce::String& text) {
        if (weak != nullptr && text.isNotEmpty())
            weak->showToast (text, {}, 0, toastMs);
    };
    if (auto* room = core.roomController())
        room->onActionFailed = [toastFor] (core::ErrorCode code) { toastFor (textFor (joinRequestErrors, code)); };
    if (auto* controller = core.homeController())
    {
        controller->onInviteFailed = [toastFor] (core::ErrorCode code) { toastFor (textFor (inviteErrors, code)); };
        controller->onFriendRequestFailed = [toastFor] (core::ErrorCode) {
            toastFor (utf8 ("친구 요청을 처리하지 못했어요. 다시 시도해 주세요"));
        };
    }
}

// Counterpart of fillErrorHooks: a hook set there has to be emptied here too. Either controller
// may be null, and is then skipped.
void AppRoot::clearErrorHooks()
{
    if (auto* room = core.roomController())
        room->onActionFailed = nullptr;
    if (auto* controller = core.homeController())
    {
        controller->onInviteFailed = nullptr;
        controller->onFriendRequestFailed = nullptr;
    }
}

// Takes ownership and returns a reference that is valid while the toast stays in toastList.
// Callers set key, style or texts afterwards, so they lay out again once the content is final.
Toast& AppRoot::addToast (std::unique_ptr<Toast> toast, bool atBottom)
{
    auto& added = *toast;
    if (atBottom)
        toastList.insert (toastList.begin(), std::move (toast));
    else
        toastList.push_back (std::move (toast));
    // Placed before it shows, so that only its own place is painted.
    addChildComponent (added);
    layoutToasts();
    added.setVisible (true);
    return added;
}

// For messages without a key, which the sync passes leave alone. The returned pointer is not
// owning and dies with the toast, so a caller that keeps it needs a SafePointer, as micToast does.
Toast* AppRoot::showToast (const juce::String& title, const juce::String& body, int style, int durationMs)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto& toast = addToast (std::make_unique<Toast> (title, body, juce::String()), true);
    toast.style = style;
    toast.resized();
    toast.repaint();
    juce::Component::SafePointer<AppRoot> weak (this);
    juce::Component::SafePointer<Toast> weakToast (&toast);
    toast.onClose = [weak, weakToast] {
        if (weak != nullptr)
            weak->closeToast (weakToast.getComponent());
    };
    closeAfter (toast, durationMs);
    // addToast placed the toast before its style was set; this pass uses the final state.
    layoutToasts();
    return &toast;
}

// A toast shown at counter 50000 with 6000 ms is due at 56000. The timer looks every 100 ms, so it
// closes on the first tick at or after that. Running out of time goes through closeToast and does
// not call the toast's onClose.
void AppRoot::closeAfter (Toast& toast, int ms)
{
    toastDue.emplace_back (&toast, juce::Time::getMillisecondCounterHiRes() + ms);
    if (! toastTimer.isTimerRunning())
    {
        toastTimer.tick = [this] { closeDueToasts(); };
        toastTimer.startTimer (100);
    }
}

void AppRoot::closeDueToasts()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    for (auto it = toastDue.begin(); it != toastDue.end();)
    {
        // The toast was already removed some other way; only its entry is left to drop.
        if (it->first == nullptr)
            it = toastDue.erase (it);
        else if (it->second <= now)
        {
            // closeToast only posts the removal, so toastDue is not changed under the iterator.
            closeToast (it->first.getComponent());
            it = toastDue.erase (it);
        }
        else
            ++it;
    }
    if (toastDue.empty())
        toastTimer.stopTimer();
}

// Deferred so that a toast can ask for its own removal from a click handler. Null is accepted, and
// so are repeated calls: the first posted call deletes the toast and the later ones find the
// SafePointer empty.
void AppRoot::closeToast (Toast* toast)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    juce::Component::SafePointer<AppRoot> weak (this);
    juce::Component::SafePointer<Toast> weakToast (toast);
    juce::MessageManager::callAsync ([weak, weakToast] {
        if (weak != nullptr && weakToast != nullptr)
            weak->removeToast (weakToast.getComponent());
    });
}

// Deletes the toast at once, so it must not be called from that toast's own callbacks; closeToast
// is the way in from there.
void AppRoot::removeToast (Toast* toast)
{
    auto it = std::find_if (toastList.begin(), toastList.end(), [toast] (auto& t) { return t.get() == toast; });
    if (it == toastList.end())
        return;
    toastList.erase (it);
    layoutToasts();
}

// Stacks upwards from the bottom right corner. With a view 700 high and no room bar, bottom starts
// at 688; a card 60 high covers 628 to 688, and the next one ends at 619, leaving a gap of 9. The
// bounds are larger than the card by the shadow margin on each side, which is why m is subtracted
// from the position and added twice to the size.
void AppRoot::layoutToasts()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    int bottom = home != nullptr && home->isVisible() && home->isRoomBarShown() ? getHeight() - 69 : getHeight() - 12;
    const int m = SurfaceShadow::margin();
    for (auto& toast : toastList)
    {
        const int h = toast->heightFor (Toast::cardWidth);
        toast->setBounds (getWidth() - 292 - m, bottom - h - m, std::max (0, Toast::cardWidth + 2 * m), std::max (0, h + 2 * m));
        // False keeps the keyboard focus where it is, so a toast does not interrupt typing.
        toast->toFront (false);
        bottom -= h + 9;
    }
}

void AppRoot::showJoinError (const core::ApiError& error)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    showJoinFailure ((int) core::HomeController::joinFailureKind (error));
}

// Takes the kind as an int, matching the dialog maker's parameter. A room that is gone has nothing
// to act on, so it gets just a toast.
void AppRoot::showJoinFailure (int kind)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    using K = core::HomeController::JoinFailureKind;
    // An outdated build gets the card too: it carries the update action.
    if (kind == (int) K::roomGone)
    {
        showToast (utf8 ("이미 닫힌 방이에요"), {}, 0, toastMs);
        return;
    }
    // At most one failure dialog exists; the old one goes before the next is made.
    joinFail.reset();
    if (! dialogs.joinFail)
    {
        // Without the dialog the same texts reach the user as a toast.
        const auto texts = joinFailTexts (kind);
        showToast (texts.title, texts.text, 1, toastMs);
        return;
    }
    // Posted because the dialog calls this from its own button, and resetting joinFail there would
    // delete it in the middle of the click.
    auto close = [this] { post ([] (AppRoot& root) { root.joinFail.reset(); }); };
    auto update = [this, close] {
        if (updateHooks.proceed)
            updateHooks.proceed();
        close();
    };
    // The maker may return null, in which case nothing is shown.
    joinFail = dialogs.joinFail (kind, close, update);
    if (joinFail == nullptr)
        return;
    addAndMakeVisible (*joinFail);
    resized();
    // True gives the dialog the keyboard focus, unlike toasts.
    joinFail->toFront (true);
}

// Unkeyed messages and join requests stay.
void AppRoot::dropRoomToasts()
{
    // Runs backwards so that an erase does not shift the elements still to be visited.
    for (int i = (int) toastList.size(); --i >= 0;)
        if (toastList[(size_t) i]->key.isNotEmpty() && ! toastList[(size_t) i]->key.startsWith ("jr:"))
            toastList.erase (toastList.begin() + i);
    layoutToasts();
}

// Invite toasts show only outside a room. While in one, the method returns before recording ids,
// so an invite that arrives then and is still in the store can get its toast on a later pass.
void AppRoot::syncInviteToasts()
{
    const auto& s = core.appStore().state();
    const bool room = s.currentRoom.has_value();
    for (int i = (int) toastList.size(); --i >= 0;)
    {
        const auto& key = toastList[(size_t) i]->key;
        if (key.isEmpty() || key.startsWith ("jr:"))
            continue;
        const bool received = std::any_of (s.invites.begin(), s.invites.end(), [&] (const core::Invite& inv) { return inv.id == key; });
        if (! received || room)
            toastList.erase (toastList.begin() + i);
    }
    if (room)
    {
        layoutToasts();
        return;
    }
    bool created = false;
    for (const auto& invite : s.invites)
    {
        const bool exists = std::any_of (toastList.begin(), toastList.end(), [&] (auto& t) { return t->key == invite.id; });
        // The id stays recorded after its toast has timed out, so an invite still listed in the
        // store does not pop up again on each change.
        if (exists || shownInviteIds.contains (invite.id))
            continue;
        shownInviteIds.add (invite.id);
        auto& toast = addToast (std::make_unique<Toast> (core::displayName (invite.from) + utf8 ("님이 초대했어요"), invite.room.title, utf8 ("수락")), false);
        toast.key = invite.id;
        toast.getCloseButton().setVisible (false);
        toast.repaint();
        toast.addSecondaryButton (utf8 ("거절"));
        // Copied because the handlers run long after the loop's reference is gone.
        const auto id = invite.id;
        toast.onAction = [this, id] { acceptInviteLater (id); };
        // Posted, since dismissing can change the store and lead to this toast being erased while
        // its handler runs.
        toast.onSecondary = [this, id] {
            post ([id] (AppRoot& root) {
                if (auto* controller = root.core.homeController())
                    controller->dismissInvite (id);
            });
        };
        toast.onClose = toast.onSecondary;
        // Running out of time only hides the toast; the invite is neither accepted nor dismissed.
        closeAfter (toast, promptMs);
        created = true;
    }
    layoutToasts();
    // One alert per pass, however many toasts were added. The sound is on unless the preference
    // turns it off.
    if (created && core::UserPrefs().getBoolValue ("toastSound", true) && playAlert)
        playAlert();
}

// The controller is looked up when the posted call runs, not when the button is clicked. The
// answer comes later still, so the callback holds the view weakly again. Success needs nothing
// here; a closed room or ended invite gets a short toast, and other errors go to showJoinError.
void AppRoot::acceptInviteLater (const juce::String& inviteId)
{
    post ([inviteId] (AppRoot& root) {
        auto* controller = root.core.homeController();
        if (controller == nullptr)
            return;
        juce::Component::SafePointer<AppRoot> weak (&root);
        controller->acceptInvite (inviteId, [weak] (core::Result<core::JoinResult> result) {
            if (weak == nullptr || result.ok())
                return;
            if (result.error.code == core::ErrorCode::roomClosed)
                weak->showToast (utf8 ("방이 닫혀서 들어갈 수 없어요"), {}, 0, toastMs);
            else if (result.error.code == core::ErrorCode::notFound)
                weak->showToast (utf8 ("이미 끝난 초대예요"), {}, 0, toastMs);
            else
                weak->showJoinError (result.error);
        });
    });
}

// Only the host of the current room sees these. Losing that role, leaving the room or the request
// vanishing from the store removes the toast; as with invites, a recorded id is not shown twice.
void AppRoot::syncJoinRequestToasts()
{
    const auto& s = core.appStore().state();
    const bool hosting = s.currentRoom.has_value() && s.me.has_value() && s.currentRoom->hostId == s.me->id;
    for (int i = (int) toastList.size(); --i >= 0;)
    {
        const auto& key = toastList[(size_t) i]->key;
        if (! key.startsWith ("jr:"))
            continue;
        const bool listed = std::any_of (s.joinRequests.begin(), s.joinRequests.end(),
                                         [&] (const core::JoinRequest& r) { return "jr:" + r.id == key; });
        if (! hosting || ! listed)
            toastList.erase (toastList.begin() + i);
    }
    if (hosting)
        for (const auto& request : s.joinRequests)
        {
            const auto key = "jr:" + request.id;
            const bool exists = std::any_of (toastList.begin(), toastList.end(), [&] (auto& t) { return t->key == key; });
            if (exists || shownJoinRequestIds.contains (request.id))
                continue;
            shownJoinRequestIds.add (request.id);
            // currentRoom is certain to hold a value here because hosting requires it.
            const auto body = partLabel (request.user.part.value_or ("other")) + utf8 (" · ") + s.currentRoom->title;
            auto& toast = addToast (std::make_unique<Toast> (core::displayName (request.user) + utf8 ("님이 입장을 요청했어요"), body, utf8 ("승인")), false);
            toast.key = key;
            toast.getCloseButton().setVisible (false);
            toast.repaint();
            toast.addSecondaryButton (utf8 ("거절"));
            const auto id = request.id;
            toast.onAction = [this, id] {
                post ([id] (AppRoot& root) {
                    if (auto* room = root.core.roomController())
                        room->acceptJoinRequest (id, [] (core::Result<core::RoomDetail>) {});
                });
            };
            toast.onSecondary = [this, id] {
                post ([id] (AppRoot& root) {
                    if (auto* room = root.core.roomController())
                        room->declineJoinRequest (id);
                });
            };
            // Letting the time pass sends no answer to the person asking.
            closeAfter (toast, promptMs);
        }
    layoutToasts();
}

// Keeps one prompt in step with the store's pending reviews. It has no time limit: its button and
// its close both clear the pending reviews, and the toast goes when this runs again and finds
// none.
void AppRoot::syncReviewPrompt()
{
    const auto& pending = core.appStore().state().pendingReviews;
    if (! pending.has_value())
    {
        if (reviewToast != nullptr)
            closeToast (reviewToast.getComponent());
        // The removal is only posted, so the pointer is cleared now; otherwise a new prompt
        // arriving first could be matched against the toast about to go.
        reviewToast = nullptr;
        return;
    }
    // Room id and leaving time together, so leaving the same room twice gives two prompts, while a
    // changed count for one visit updates the toast in place.
    const auto key = "review-prompt:" + pending->roomId + ":" + juce::String (pending->leftAtMs);
    const auto body = core::review::reviewableCountText (pending->userIds.size());
    if (reviewToast != nullptr && reviewToast->key == key)
    {
        reviewToast->style = 0;
        reviewToast->title = pending->roomTitle;
        reviewToast->body = body;
        reviewToast->resized();
        reviewToast->repaint();
        layoutToasts();
        return;
    }
    if (reviewToast != nullptr)
        closeToast (reviewToast.getComponent());
    auto& toast = addToast (std::make_unique<Toast> (pending->roomTitle, body, core::review::actionText()), true);
    toast.key = key;
    toast.multiLine = true;
    toast.resized();
    toast.repaint();
    toast.onAction = [this] {
        post ([] (AppRoot& root) {
            root.core.appStore().setPendingReviews (std::nullopt);
            if (root.onShowAccountPage)
                root.onShowAccountPage();
        });
    };
    toast.onClose = [this] { post ([] (AppRoot& root) { root.core.appStore().setPendingReviews (std::nullopt); }); };
    reviewToast = &toast;
    layoutToasts();
}

// Only closes the microphone toast, when permission is no longer denied or VST mode is on;
// showMicToastIfDenied is what opens it.
void AppRoot::checkMicToast()
{
    const auto& s = core.appStore().state();
    const bool denied = s.micPermission == 3 || s.micPermission == 4;
    if (micToast != nullptr && (s.vstMode || ! denied))
        closeToast (micToast.getComponent());
}

void AppRoot::showMicToastIfDenied()
{
    const auto& s = core.appStore().state();
    if (s.vstMode || (s.micPermission != 3 && s.micPermission != 4))
        return;
    // The posted removal holds its own pointer to the old toast, so giving micToast the new one
    // does not redirect it.
    if (micToast != nullptr)
        closeToast (micToast.getComponent());
    micToast = showToast (micPermissionNotice(), {}, 1, toastMs);
}

// A lost connection is announced anywhere, a new one only while in a room. Without a host name the
// text says "DAW".
void AppRoot::dawToasts (bool turnedOn)
{
    const auto& s = core.appStore().state();
    if (! turnedOn)
        showToast (utf8 ("DAW 연결이 끊겼어요"), {}, 0, toastMs);
    else if (s.currentRoom.has_value())
        showToast ((s.vstHost.isNotEmpty() ? s.vstHost : juce::String ("DAW")) + utf8 ("에 연결됐어요"), {}, 0, toastMs);
}

// Kinds without a row in noticeTexts are ignored.
void AppRoot::noticeReceived (const core::AppStore::Notice& notice)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    for (const auto& row : noticeTexts)
        if (row.kind == notice.kind)
        {
            showToast (utf8 (row.title), row.body != nullptr ? utf8 (row.body) : notice.roomTitle, row.style, toastMs);
            return;
        }
}

// One toast is reused through an outage: state 1 fills in the trouble text, another non-zero state
// turns the same toast into the reconnected message, and 0 closes it. It has no close button or
// time limit, so it depends on state 0 to go away.
void AppRoot::connectionStateChanged (core::ConnectionWatch::State state)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (state == 0)
    {
        if (connectionToast != nullptr)
            closeToast (connectionToast.getComponent());
        // Cleared at once so that a new drop before the posted removal makes a fresh toast.
        connectionToast = nullptr;
        return;
    }
    if (connectionToast == nullptr)
    {
        auto& toast = addToast (std::make_unique<Toast> (juce::String(), juce::String(), juce::String()), true);
        toast.getCloseButton().setVisible (false);
        toast.repaint();
        connectionToast = &toast;
    }
    if (state == 1)
    {
        const auto [title, body] = jamLinkText (core.jamLinkState());
        connectionToast->title = title;
        connectionToast->body = body;
        connectionToast->style = 1;
    }
    else
    {
        connectionToast->style = 0;
        connectionToast->title = utf8 ("다시 연결됐어요");
        connectionToast->body = {};
    }
    connectionToast->resized();
    connectionToast->repaint();
    // The toast was first placed with empty texts, so the stack is laid out again for its real
    // height.
    layoutToasts();
}

} // namespace ravu::ui
