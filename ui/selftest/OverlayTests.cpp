// The overlay group's sequences: popovers, dialogs, a profile and toasts opened and closed over
// the room screen and over the public rooms.
#include "ui/selftest/OverlayTests.h"

#include "core/base/Text.h"
#include "ui/modals/JoinCodeModal.h"
#include "ui/modals/ProfileModal.h"
#include "ui/toolkit/ModalBase.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
const juce::KeyPress escape (juce::KeyPress::escapeKey);

// Opens the menu that clickProfileMenuItem clicks in. The two belong in separate steps with a
// pause between, since the menu has to exist before its item can be found.
void clickProfileRow (UiSelfTest& t)
{
    if (auto* r = t.root())
        t.click (r->sidebar(), r->sidebar().profileButtonBounds().getCentre());
}

// Does nothing when the menu is not open; the wait or check that follows then fails in its place.
// The sequences use item 1 for notifications and item 2 for settings.
void clickProfileMenuItem (UiSelfTest& t, int index)
{
    auto* r = t.root();
    if (auto* menu = r != nullptr ? r->profileMenu() : nullptr)
        t.click (*menu, menu->itemBounds (index).getCentre());
}

/** Clicks the dialog cover over the sidebar's place, outside every card. */
void clickCover (UiSelfTest& t)
{
    // Half the sidebar's width keeps the point left of a centred card: 120 for a sidebar 240 wide,
    // 32 for one folded to 64. The lower bound of 8 keeps it off the window's edge when the
    // sidebar has next to no width.
    if (auto* r = t.root())
        t.click (*r, { juce::jmax (8, r->sidebar().getWidth() / 2), r->getHeight() / 2 });
}

// This and the next two lookups share one signature, so that homeModal and roomModal can be handed
// to atRest. They search anew on each call and hold no pointer to a dialog that may have closed.
juce::Component* homeModal (const UiSelfTest& t)
{
    auto* h = t.home();
    return h != nullptr ? h->openModal() : nullptr;
}

juce::Component* homePopover (const UiSelfTest& t)
{
    auto* h = t.home();
    return h != nullptr ? h->notificationPopover() : nullptr;
}

juce::Component* roomModal (const UiSelfTest& t)
{
    auto* j = t.jam();
    return j != nullptr ? j->openModal() : nullptr;
}

/** The dialog that layer() gives is up and at rest: its cover then shows the scrim as it stays. */
std::function<bool()> atRest (const UiSelfTest& t, juce::Component* (*layer) (const UiSelfTest&))
{
    // Runs at each poll of a wait, so the dialog is looked up again each time and may appear after
    // the wait began. Opacity is asked along with the animation, so a dialog that stands still but
    // is not fully shown does not pass. A layer that is no ModalBase passes as soon as it shows.
    return [&t, layer] {
        auto* c = layer (t);
        auto* base = dynamic_cast<ModalBase*> (c);
        return c != nullptr && c->isShowing() && (base == nullptr || (! base->isAnimating() && base->currentFrame().opacity >= 1.0f));
    };
}

// Stands in for overlayStep5 outside a room, where there is no room state to compare.
bool onPublicRooms (const UiSelfTest& t)
{
    auto* r = t.root();
    return r != nullptr && r->homeSection() == 1 && r->homeScreen().isShowing();
}
} // namespace

void OverlayTests::build (UiSelfTest& t)
{
    // The order matters: entering the room records the baseline that the room sequences compare
    // with, the folded sidebar comes after those that need it open, and the public rooms come last
    // because they leave the room.
    auto group = std::make_shared<OverlayTests> (t);
    group->addSection (utf8 ("겹침: 방 화면에서 열고 닫아도 방 화면 그대로"));
    group->addEnterSteps();
    group->addRoomPopoverSteps();
    group->addRoomSettingsSteps();
    group->addRoomDialogSteps();
    group->addRoomToastSteps();
    group->addFoldedSidebarSteps();
    group->addSection (utf8 ("겹침: 공개 방에서 열고 닫아도 공개 방 그대로"));
    group->addPublicRoomsSteps();
}

/** Enters a room and records its screen as it is before the overlays. */
void OverlayTests::addEnterSteps()
{
    t.addToastClosedWait();
    t.addEnterRoomSteps (false);
    // Runs before any overlay opens; the later steps read sidebarShown and the recorded room state
    // from here.
    step ([this] { overlayStep9(); }, 600);
}

void OverlayTests::addOpenNotifications()
{
    // sidebarShown is tested inside the step and not around it: while the sequence is being put
    // together overlayStep9 has not run, and the field still has its default.
    step ([this] {
        if (sidebarShown)
            clickProfileRow (t);
        else if (auto* j = jam(); expect (j != nullptr, utf8 ("합주 화면")))
            j->toggleNotifications();
    }, 300);
    // A step of its own, so the menu opened by the one before is there. With the sidebar hidden
    // the list is already open and this does nothing.
    step ([this] {
        if (sidebarShown)
            clickProfileMenuItem (t, 1);
    }, 400);
}

/** The notification popover opens over the room screen, closes by its button and by Esc, and
    opening it closes the room screen's join request popover. */
void OverlayTests::addRoomPopoverSteps()
{
    addOpenNotifications();
    // The popover belongs to the home screen when opened from the sidebar and to the room screen
    // when opened by its toggle, so the wait asks the one that was used.
    wait (utf8 ("알림 팝오버 열림"), [this] {
        if (sidebarShown)
            return homePopover (t) != nullptr && homePopover (t)->isShowing();
        auto* j = jam();
        return j != nullptr && j->notificationPopover() != nullptr && j->notificationPopover()->isShowing();
    }, 4000);
    step ([this] { overlayStep7(); }, 300);
    // Both popovers must be gone, whichever way was taken.
    step ([this] {
        auto* j = jam();
        check (homePopover (t) == nullptr && j != nullptr && j->notificationPopover() == nullptr, utf8 ("알림 닫기 → 닫힘"));
        overlayStep5 (utf8 ("알림 닫기"));
    }, 0);
    addOpenNotifications();
    wait (utf8 ("알림 팝오버 다시 열림"), [this] {
        auto* j = jam();
        return homePopover (t) != nullptr || (j != nullptr && j->notificationPopover() != nullptr);
    }, 4000);
    step ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 ("합주 화면")))
            return;
        // Puts the keys on the room screen first, so that Esc is tried from where a player would
        // press it and not from whatever the last click focused.
        j->grabKeyboardFocus();
        pressKey (escape);
    }, 300);
    step ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 ("합주 화면")))
            return;
        check (homePopover (t) == nullptr && j->notificationPopover() == nullptr, utf8 ("Esc → 알림 닫힘"));
        overlayStep5 (utf8 ("알림 Esc"));
        // Leaves the join request popover open on purpose: the next steps open the notifications
        // over it.
        j->toggleJoinRequests();
    }, 300);
    // Goes by the profile menu only. With the sidebar hidden nothing is opened here, and the check
    // for a single popover is skipped below.
    step ([this] { if (sidebarShown) clickProfileRow (t); }, 300);
    step ([this] { if (sidebarShown) clickProfileMenuItem (t, 1); }, 400);
    step ([this] {
        auto* j = jam();
        if (sidebarShown)
            check (homePopover (t) != nullptr && j != nullptr && j->joinRequestPopover() == nullptr,
                   utf8 ("팝오버는 하나만: 알림을 열면 방 화면의 입장 요청 팝오버는 닫힘"));
        overlayStep5 (utf8 ("입장 요청 → 알림"));
        // Closes what either screen may still have open, so the settings sequence starts from the
        // bare room screen.
        if (auto* h = home())
            h->closeModals();
        if (j != nullptr)
            j->closePopups();
    }, 300);
}

/** The settings dialog opens from the profile menu over the room screen and Esc closes it. */
void OverlayTests::addRoomSettingsSteps()
{
    // With the sidebar hidden the root's callback opens the settings, and the menu step after this
    // one does nothing.
    step ([this] {
        if (sidebarShown)
            clickProfileRow (t);
        else if (expect (jam() != nullptr, utf8 ("합주 화면")) && root()->onOpenSettings)
            root()->onOpenSettings (0);
    }, 300);
    step ([this] { if (sidebarShown) clickProfileMenuItem (t, 2); }, 700);
    wait (utf8 ("설정 열림"), [this] { return overlayStep1(); }, 4000);
    step ([this] { overlayStep5 (utf8 ("프로필 › 설정 열기")); }, 0);
    // The settings dialog is a child of the root's parent, so Esc is given to that parent;
    // overlayStep1 looks in the same place.
    step ([this] {
        if (auto* r = root(); r != nullptr && r->getParentComponent() != nullptr)
            r->getParentComponent()->keyPressed (escape);
    }, 0);
    wait (utf8 ("설정 닫힘"), [this] { return ! overlayStep1(); }, 4000);
    step ([this] { overlayStep5 (utf8 ("설정 닫기")); }, 300);
}

/** Add friend, room settings and a friend's profile open over the room screen and close by the
    cover or Esc, leaving the keys with the room screen. */
void OverlayTests::addRoomDialogSteps()
{
    step ([this] {
        if (sidebarShown)
            overlayStep3();
        else if (auto* h = home())
            h->openAddFriendModal();
    }, 400);
    // overlayStep2 reads the cover's colour, so the dialog must have finished fading in.
    wait (utf8 ("창이 뜨고 멈춤"), atRest (t, homeModal), 4000);
    step ([this] {
        overlayStep2 (homeModal (t), utf8 ("친구 추가 (방 화면)"));
        overlayStep5 (utf8 ("친구 추가 열기"));
    }, 0);
    step ([this] { clickCover (t); }, 400);
    step ([this] {
        check (homeModal (t) == nullptr, utf8 ("덮개를 누르면 친구 추가 닫힘"));
        overlayStep5 (utf8 ("친구 추가 닫기"));
        auto* j = jam();
        // The focus may be on the room screen or on anything inside it. Elsewhere, the room's
        // shortcut keys would stop working after a dialog closes; the info line then tells where
        // the focus went.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        const bool focusOnRoom = j != nullptr && within (focused, *j);
        if (! focusOnRoom)
            info (utf8 ("overlay 친구 추가를 닫은 뒤 방 화면 포커스 없음: ") + t.describeFocus());
        check (focusOnRoom, utf8 ("닫으면 방 화면이 글자 입력을 받는다 (단축키 M·N)"));
    }, 0);
    step ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 ("합주 화면")))
            return;
        check (j->roomSettingsButton().isShowing(), utf8 ("방장: 방 설정 버튼"));
        click (j->roomSettingsButton());
    }, 400);
    wait (utf8 ("창이 뜨고 멈춤"), atRest (t, roomModal), 4000);
    step ([this] {
        overlayStep2 (roomModal (t), utf8 ("방 설정 (방 화면)"));
        overlayStep5 (utf8 ("방 설정 열기"));
    }, 0);
    step ([this] { clickCover (t); }, 400);
    step ([this] {
        auto* j = jam();
        // Asks the room screen this time, as room settings is its own dialog and not the home
        // screen's.
        check (j != nullptr && ! j->hasOpenModal(), utf8 ("사이드바 위 덮개를 누르면 방 설정 닫힘"));
        overlayStep5 (utf8 ("방 설정 닫기"));
    }, 0);
    // No pause is needed after this step, because the two waits that follow take up the time until
    // the profile is open and still.
    step ([this] { overlayStep8(); }, 0);
    wait (utf8 ("친구 프로필 열림"), [this] { auto* j = jam(); return j != nullptr && j->hasOpenModal(); }, 4000);
    wait (utf8 ("창이 뜨고 멈춤"), atRest (t, roomModal), 4000);
    step ([this] {
        if (! expect (jam() != nullptr, utf8 ("합주 화면")))
            return;
        overlayStep2 (roomModal (t), utf8 ("친구 프로필 (방 화면)"));
        // The profile comes in its launcher's host, which holds the profile dialog.
        bool profile = dynamic_cast<ProfileModal*> (roomModal (t)) != nullptr;
        // Looks one level down only, at the host's direct children.
        if (auto* modal = roomModal (t))
            for (auto* child : modal->getChildren())
                profile = profile || dynamic_cast<ProfileModal*> (child) != nullptr;
        check (profile, utf8 ("방 화면의 프로필 창"));
        overlayStep5 (utf8 ("친구 프로필 열기"));
        pressKey (escape);
    }, 400);
    step ([this] {
        auto* j = jam();
        check (j != nullptr && ! j->hasOpenModal(), utf8 ("Esc → 프로필 닫힘"));
        overlayStep5 (utf8 ("친구 프로필 닫기"));
    }, 0);
}

/** A toast shown over the room screen closes by its button and leaves the room screen as it was. */
void OverlayTests::addRoomToastSteps()
{
    const auto toastTitle = utf8 ("겹침 확인 토스트");
    // Two at once, so that the stack's spacing is there to read.
    step ([this, toastTitle] {
        // The 6000 keeps both toasts up well past the steps below, which take under a second of
        // pauses; when they are gone by the last check, their buttons closed them and not their
        // time.
        if (auto* r = root())
            for (int i = 0; i < 2; ++i)
                r->showToast (toastTitle, {}, 0, 6000);
    }, 400);
    step ([this] { checkToastStack(); }, 0);
    step ([this, toastTitle] {
        auto* r = root();
        if (r == nullptr)
            return;
        // Collected before any click, since closing a toast can change the list and a loop running
        // over it would then be broken.
        std::vector<Toast*> ours;
        for (auto& toast : r->toasts())
            if (toast->title == toastTitle)
                ours.push_back (toast.get());
        for (auto* toast : ours)
            if (auto* b = UiSelfTest::findFirstButton (*toast))
                click (*b);
    }, 400);
    step ([this, toastTitle] {
        check (! t.hasToastTitled (toastTitle), utf8 ("토스트 닫기 → 닫힘"));
        overlayStep5 (utf8 ("토스트 닫기"));
    }, 0);
}

/** With the sidebar folded, add friend and room settings open and close by the cover as well. */
void OverlayTests::addFoldedSidebarSteps()
{
    // With the sidebar hidden there is nothing to fold; overlayStep4 then opens add friend
    // directly and the rest runs the same.
    step ([this] {
        if (auto* r = root(); r != nullptr && sidebarShown)
            r->sidebar().setCollapsed (true);
    }, 0);
    // overlayStep4 reads an icon's place and clicks it, so the folding has to be over first.
    t.addRestWait (utf8 ("사이드바 접힘"));
    step ([this] { overlayStep4(); }, 400);
    wait (utf8 ("창이 뜨고 멈춤"), atRest (t, homeModal), 4000);
    step ([this] {
        overlayStep2 (homeModal (t), utf8 ("친구 추가 (접힌 사이드바)"));
        overlayStep5 (utf8 ("접힌 사이드바: 친구 추가 열기"));
    }, 0);
    step ([this] { clickCover (t); }, 400);
    step ([this] {
        check (homeModal (t) == nullptr, utf8 ("접힌 사이드바: 덮개 → 친구 추가 닫힘"));
        if (auto* j = jam(); expect (j != nullptr, utf8 ("합주 화면")))
            click (j->roomSettingsButton());
    }, 400);
    wait (utf8 ("창이 뜨고 멈춤"), atRest (t, roomModal), 4000);
    step ([this] {
        overlayStep2 (roomModal (t), utf8 ("방 설정 (접힌 사이드바)"));
        overlayStep5 (utf8 ("접힌 사이드바: 방 설정 열기"));
    }, 0);
    step ([this] { clickCover (t); }, 400);
    step ([this] {
        auto* j = jam();
        check (j != nullptr && ! j->hasOpenModal(), utf8 ("접힌 사이드바: 덮개 → 방 설정 닫힘"));
        overlayStep5 (utf8 ("접힌 사이드바: 닫기"));
        // Unfolds again for the public rooms, where overlayStep3 clicks the friends heading of the
        // open sidebar.
        if (auto* r = root(); r != nullptr && r->sidebar().isCompact())
            r->sidebar().setCollapsed (false);
    }, 0);
    t.addRestWait (utf8 ("사이드바 펼침"));
}

/** Outside a room, add friend, notifications and join by code open over the public rooms and
    leave them as they were; an invite toast comes above the code dialog and its accept enters
    the room, closing the dialog. */
void OverlayTests::addPublicRoomsSteps()
{
    // Up to two clicks on the leave button, 150 apart. When the first has already taken the room
    // screen away, jam() is null and the second does nothing.
    for (const int pause : { 150, 0 })
        step ([this] {
            if (auto* j = jam())
                click (j->leaveButton());
        }, pause);
    wait (utf8 ("방에서 나감"), [this] { return t.atHome(); }, 6000);
    t.addToastClosedWait();
    step ([this] {
        auto* r = root();
        if (! expect (r != nullptr, utf8 ("앱 화면")))
            return;
        check (r->homeSection() == 1 && r->homeScreen().roomViewport().isShowing(), utf8 ("공개 방"));
        check (sized (r->sidebar().itemBounds (utf8 ("코드로 입장"))), utf8 ("방 밖: 사이드바 코드로 입장 있음"));
    }, 0);
    step ([this] { overlayStep3(); }, 400);
    wait (utf8 ("창이 뜨고 멈춤"), atRest (t, homeModal), 4000);
    step ([this] {
        overlayStep2 (homeModal (t), utf8 ("친구 추가 (공개 방)"));
        // The dialog must not have led into a room or away from the list under it.
        check (! inRoom() && onPublicRooms (t), utf8 ("친구 추가 열기: 공개 방 그대로"));
    }, 0);
    step ([this] { clickCover (t); }, 400);
    step ([this] { check (homeModal (t) == nullptr && onPublicRooms (t), utf8 ("친구 추가 닫기: 공개 방 그대로")); }, 0);
    step ([this] { clickProfileRow (t); }, 300);
    step ([this] { clickProfileMenuItem (t, 1); }, 400);
    step ([this] {
        check (homePopover (t) != nullptr && onPublicRooms (t), utf8 ("알림 열기: 공개 방 그대로"));
        if (auto* p = homePopover (t))
            if (auto* b = UiSelfTest::findFirstButton (*p))
                click (*b);
    }, 300);
    step ([this] { check (homePopover (t) == nullptr && onPublicRooms (t), utf8 ("알림 닫기: 공개 방 그대로")); }, 0);
    t.addClickSidebarItem (utf8 ("코드로 입장"));
    wait (utf8 ("창이 뜨고 멈춤"), atRest (t, homeModal), 4000);
    step ([this] {
        overlayStep2 (homeModal (t), utf8 ("코드로 입장 (공개 방)"));
        check (dynamic_cast<JoinCodeModal*> (homeModal (t)) != nullptr, utf8 ("코드로 입장 창"));
        // The invite arrives while the code dialog is open, which the stacking check needs.
        // Without a fake server no invite comes and the wait below runs out.
        if (auto* fake = core.fakeServer())
            fake->simulateFriendInvite();
    }, 0);
    wait (utf8 ("초대 토스트 (코드로 입장 창 위)"), [this] { return overlayStep6() != nullptr; }, 4000);
    step ([this] {
        auto* r = root();
        auto* toast = overlayStep6();
        auto* modal = homeModal (t);
        // A component that is no child of the root has index -1, and any toast would count as
        // above it. Asking for 0 or more first makes the comparison mean something.
        check (r != nullptr && toast != nullptr && modal != nullptr && r->getIndexOfChildComponent (modal) >= 0
                   && r->getIndexOfChildComponent (toast) > r->getIndexOfChildComponent (modal),
               utf8 ("토스트는 모달 층 위"));
        if (toast != nullptr)
            if (auto* accept = UiSelfTest::findButtonByText (*toast, utf8 ("수락")))
                click (*accept);
    }, 0);
    // Being in the room is not enough: its screen must show and not be minimised, as it would
    // after entering by hand.
    wait (utf8 ("초대 수락 → 그 방 화면"), [this] {
        auto* r = root();
        auto* j = jam();
        return inRoom() && j != nullptr && j->isShowing() && r != nullptr && ! r->isJamMinimised();
    }, 6000);
    step ([this] {
        auto* r = root();
        // No step closed the code dialog, so its absence shows that entering the room did.
        check (homeModal (t) == nullptr && r != nullptr && ! r->hasOpenPopup(), utf8 ("방에 들어가면 코드로 입장 창은 닫힘"));
        check (r != nullptr && ! sized (r->sidebar().itemBounds (utf8 ("코드로 입장"))), utf8 ("방에 들어가면 사이드바 코드로 입장 없음"));
    }, 300);
}

} // namespace ravu::ui
