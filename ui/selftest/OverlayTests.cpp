// The overlay group: popovers, dialogs, a profile and toasts opened and closed over the room
// screen and over the public rooms leave the screen under them as it was; every dialog covers
// the whole window above everything with its card centred.
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"
#include "core/model/DisplayName.h"
#include "ui/modals/JoinCodeModal.h"
#include "ui/modals/ProfileModal.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/ModalBase.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/SurfaceShadow.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
const juce::KeyPress escape (juce::KeyPress::escapeKey);
bool sized (juce::Rectangle<int> r) { return r.getWidth() > 0 && r.getHeight() > 0; }
bool within (const juce::Component* found, const juce::Component& c) { return found != nullptr && (found == &c || c.isParentOf (found)); }
} // namespace

/** The room screen as it was before the overlays, and which way the steps reach them. */
struct UiSelfTest::Overlay
{
    juce::String roomId, chatDraft;
    int jamState = 0;
    bool sendMuted = false, monitorMuted = false, selfMonitorOn = false, publicRoomsSubscribed = false;
    float masterVolumeDb = 0.0f;
    bool sidebarShown = true;
};

namespace
{
void clickProfileRow (UiSelfTest& t)
{
    if (auto* r = t.root())
        t.click (r->sidebar(), r->sidebar().profileButtonBounds().getCentre());
}

void clickProfileMenuItem (UiSelfTest& t, int index)
{
    auto* r = t.root();
    if (auto* menu = r != nullptr ? r->profileMenu() : nullptr)
        t.click (*menu, menu->itemBounds (index).getCentre());
}

/** Clicks the dialog cover over the sidebar's place, outside every card. */
void clickCover (UiSelfTest& t)
{
    if (auto* r = t.root())
        t.click (*r, { juce::jmax (8, r->sidebar().getWidth() / 2), r->getHeight() / 2 });
}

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
    return [&t, layer] {
        auto* c = layer (t);
        auto* base = dynamic_cast<ModalBase*> (c);
        return c != nullptr && c->isShowing() && (base == nullptr || (! base->isAnimating() && base->currentFrame().opacity >= 1.0f));
    };
}

bool onPublicRooms (const UiSelfTest& t)
{
    auto* r = t.root();
    return r != nullptr && r->homeSection() == 1 && r->homeScreen().isShowing();
}
} // namespace

void UiSelfTest::addOverlayTests()
{
    auto shared = std::make_shared<Overlay>();
    addSection (utf8 ("겹침: 방 화면에서 열고 닫아도 방 화면 그대로"));
    addToastClosedWait();
    addEnterRoomSteps (false);
    addStep ([this, shared] { overlayStep9 (*shared); }, 600);
    addOverlayRoomPopoverSteps (shared);
    addOverlayRoomSettingsSteps (shared);
    addOverlayRoomDialogSteps (shared);
    addOverlayRoomToastSteps (shared);
    addOverlayFoldedSidebarSteps (shared);
    addSection (utf8 ("겹침: 공개 방에서 열고 닫아도 공개 방 그대로"));
    addOverlayPublicRoomsSteps();
}

void UiSelfTest::addOverlayOpenNotifications (std::shared_ptr<Overlay> shared)
{
    addStep ([this, shared] {
        if (shared->sidebarShown)
            clickProfileRow (*this);
        else if (auto* j = jam(); expect (j != nullptr, utf8 ("합주 화면")))
            j->toggleNotifications();
    }, 300);
    addStep ([this, shared] {
        if (shared->sidebarShown)
            clickProfileMenuItem (*this, 1);
    }, 400);
}

/** The notification popover opens over the room screen, closes by its button and by Esc, and
    opening it closes the room screen's join request popover. */
void UiSelfTest::addOverlayRoomPopoverSteps (std::shared_ptr<Overlay> shared)
{
    addOverlayOpenNotifications (shared);
    addWait (utf8 ("알림 팝오버 열림"), [this, shared] {
        if (shared->sidebarShown)
            return homePopover (*this) != nullptr && homePopover (*this)->isShowing();
        auto* j = jam();
        return j != nullptr && j->notificationPopover() != nullptr && j->notificationPopover()->isShowing();
    }, 4000);
    addStep ([this, shared] { overlayStep7 (*shared); }, 300);
    addStep ([this, shared] {
        auto* j = jam();
        check (homePopover (*this) == nullptr && j != nullptr && j->notificationPopover() == nullptr, utf8 ("알림 닫기 → 닫힘"));
        overlayStep5 (*shared, utf8 ("알림 닫기"));
    }, 0);
    addOverlayOpenNotifications (shared);
    addWait (utf8 ("알림 팝오버 다시 열림"), [this] {
        auto* j = jam();
        return homePopover (*this) != nullptr || (j != nullptr && j->notificationPopover() != nullptr);
    }, 4000);
    addStep ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 ("합주 화면")))
            return;
        j->grabKeyboardFocus();
        pressKey (escape);
    }, 300);
    addStep ([this, shared] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 ("합주 화면")))
            return;
        check (homePopover (*this) == nullptr && j->notificationPopover() == nullptr, utf8 ("Esc → 알림 닫힘"));
        overlayStep5 (*shared, utf8 ("알림 Esc"));
        j->toggleJoinRequests();
    }, 300);
    addStep ([this, shared] { if (shared->sidebarShown) clickProfileRow (*this); }, 300);
    addStep ([this, shared] { if (shared->sidebarShown) clickProfileMenuItem (*this, 1); }, 400);
    addStep ([this, shared] {
        auto* j = jam();
        if (shared->sidebarShown)
            check (homePopover (*this) != nullptr && j != nullptr && j->joinRequestPopover() == nullptr,
                   utf8 ("팝오버는 하나만: 알림을 열면 방 화면의 입장 요청 팝오버는 닫힘"));
        overlayStep5 (*shared, utf8 ("입장 요청 → 알림"));
        if (auto* h = home())
            h->closeModals();
        if (j != nullptr)
            j->closePopups();
    }, 300);
}

/** The settings dialog opens from the profile menu over the room screen and Esc closes it. */
void UiSelfTest::addOverlayRoomSettingsSteps (std::shared_ptr<Overlay> shared)
{
    addStep ([this, shared] {
        if (shared->sidebarShown)
            clickProfileRow (*this);
        else if (expect (jam() != nullptr, utf8 ("합주 화면")) && root()->onOpenSettings)
            root()->onOpenSettings (0);
    }, 300);
    addStep ([this, shared] { if (shared->sidebarShown) clickProfileMenuItem (*this, 2); }, 700);
    addWait (utf8 ("설정 열림"), [this] { return overlayStep1(); }, 4000);
    addStep ([this, shared] { overlayStep5 (*shared, utf8 ("프로필 › 설정 열기")); }, 0);
    addStep ([this] {
        if (auto* r = root(); r != nullptr && r->getParentComponent() != nullptr)
            r->getParentComponent()->keyPressed (escape);
    }, 0);
    addWait (utf8 ("설정 닫힘"), [this] { return ! overlayStep1(); }, 4000);
    addStep ([this, shared] { overlayStep5 (*shared, utf8 ("설정 닫기")); }, 300);
}

/** Add friend, room settings and a friend's profile open over the room screen and close by the
    cover or Esc, leaving the keys with the room screen. */
void UiSelfTest::addOverlayRoomDialogSteps (std::shared_ptr<Overlay> shared)
{
    addStep ([this, shared] {
        if (shared->sidebarShown)
            overlayStep3();
        else if (auto* h = home())
            h->openAddFriendModal();
    }, 400);
    addWait (utf8 ("창이 뜨고 멈춤"), atRest (*this, homeModal), 4000);
    addStep ([this, shared] {
        overlayStep2 (homeModal (*this), utf8 ("친구 추가 (방 화면)"));
        overlayStep5 (*shared, utf8 ("친구 추가 열기"));
    }, 0);
    addStep ([this] { clickCover (*this); }, 400);
    addStep ([this, shared] {
        check (homeModal (*this) == nullptr, utf8 ("덮개를 누르면 친구 추가 닫힘"));
        overlayStep5 (*shared, utf8 ("친구 추가 닫기"));
        auto* j = jam();
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        const bool focusOnRoom = j != nullptr && within (focused, *j);
        if (! focusOnRoom)
            info (utf8 ("overlay 친구 추가를 닫은 뒤 방 화면 포커스 없음: ") + describeFocus());
        check (focusOnRoom, utf8 ("닫으면 방 화면이 글자 입력을 받는다 (단축키 M·N)"));
    }, 0);
    addStep ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 ("합주 화면")))
            return;
        check (j->roomSettingsButton().isShowing(), utf8 ("방장: 방 설정 버튼"));
        click (j->roomSettingsButton());
    }, 400);
    addWait (utf8 ("창이 뜨고 멈춤"), atRest (*this, roomModal), 4000);
    addStep ([this, shared] {
        overlayStep2 (roomModal (*this), utf8 ("방 설정 (방 화면)"));
        overlayStep5 (*shared, utf8 ("방 설정 열기"));
    }, 0);
    addStep ([this] { clickCover (*this); }, 400);
    addStep ([this, shared] {
        auto* j = jam();
        check (j != nullptr && ! j->hasOpenModal(), utf8 ("사이드바 위 덮개를 누르면 방 설정 닫힘"));
        overlayStep5 (*shared, utf8 ("방 설정 닫기"));
    }, 0);
    addStep ([this, shared] { overlayStep8 (*shared); }, 0);
    addWait (utf8 ("친구 프로필 열림"), [this] { auto* j = jam(); return j != nullptr && j->hasOpenModal(); }, 4000);
    addWait (utf8 ("창이 뜨고 멈춤"), atRest (*this, roomModal), 4000);
    addStep ([this, shared] {
        if (! expect (jam() != nullptr, utf8 ("합주 화면")))
            return;
        overlayStep2 (roomModal (*this), utf8 ("친구 프로필 (방 화면)"));
        // The profile comes in its launcher's host, which holds the profile dialog.
        bool profile = dynamic_cast<ProfileModal*> (roomModal (*this)) != nullptr;
        if (auto* modal = roomModal (*this))
            for (auto* child : modal->getChildren())
                profile = profile || dynamic_cast<ProfileModal*> (child) != nullptr;
        check (profile, utf8 ("방 화면의 프로필 창"));
        overlayStep5 (*shared, utf8 ("친구 프로필 열기"));
        pressKey (escape);
    }, 400);
    addStep ([this, shared] {
        auto* j = jam();
        check (j != nullptr && ! j->hasOpenModal(), utf8 ("Esc → 프로필 닫힘"));
        overlayStep5 (*shared, utf8 ("친구 프로필 닫기"));
    }, 0);
}

/** A toast shown over the room screen closes by its button and leaves the room screen as it was. */
void UiSelfTest::addOverlayRoomToastSteps (std::shared_ptr<Overlay> shared)
{
    const auto toastTitle = utf8 ("겹침 확인 토스트");
    // Two at once, so that the stack's spacing is there to read.
    addStep ([this, toastTitle] {
        if (auto* r = root())
            for (int i = 0; i < 2; ++i)
                r->showToast (toastTitle, {}, 0, 6000);
    }, 400);
    addStep ([this] { checkToastStack(); }, 0);
    addStep ([this, toastTitle] {
        auto* r = root();
        if (r == nullptr)
            return;
        std::vector<Toast*> ours;
        for (auto& t : r->toasts())
            if (t->title == toastTitle)
                ours.push_back (t.get());
        for (auto* t : ours)
            if (auto* b = findFirstButton (*t))
                click (*b);
    }, 400);
    addStep ([this, shared, toastTitle] {
        check (! hasToastTitled (toastTitle), utf8 ("토스트 닫기 → 닫힘"));
        overlayStep5 (*shared, utf8 ("토스트 닫기"));
    }, 0);
}

/** The toast cards stand 280 wide, 12 from the right edge, the lowest 12 above the bottom (69
    over the lobby's room bar), each 9 above the one before it. */
void UiSelfTest::checkToastStack()
{
    auto* r = root();
    if (! expect (r != nullptr && r->toasts().size() >= 2, utf8 ("토스트 두 개")))
        return;
    const int m = SurfaceShadow::margin();
    int bottom = r->getHeight() - (r->homeScreen().isVisible() && r->homeScreen().isRoomBarShown() ? 69 : 12);
    bool ok = true;
    juce::String plates;
    for (auto& t : r->toasts())
    {
        const auto plate = t->getBounds().reduced (m);
        plates << " " << boundsText (plate);
        ok = ok && plate.getWidth() == 280 && plate.getRight() == r->getWidth() - 12 && plate.getBottom() == bottom;
        bottom = plate.getY() - 9;
    }
    check (ok, utf8 ("토스트 두 개: 폭 280, 오른쪽 12, 아래 12, 사이 9") + (ok ? juce::String() : " (" + plates.trim() + ")"));
}

/** With the sidebar folded, add friend and room settings open and close by the cover as well. */
void UiSelfTest::addOverlayFoldedSidebarSteps (std::shared_ptr<Overlay> shared)
{
    addStep ([this, shared] {
        if (auto* r = root(); r != nullptr && shared->sidebarShown)
            r->sidebar().setCollapsed (true);
    }, 0);
    addRestWait (utf8 ("사이드바 접힘"));
    addStep ([this, shared] { overlayStep4 (*shared); }, 400);
    addWait (utf8 ("창이 뜨고 멈춤"), atRest (*this, homeModal), 4000);
    addStep ([this, shared] {
        overlayStep2 (homeModal (*this), utf8 ("친구 추가 (접힌 사이드바)"));
        overlayStep5 (*shared, utf8 ("접힌 사이드바: 친구 추가 열기"));
    }, 0);
    addStep ([this] { clickCover (*this); }, 400);
    addStep ([this] {
        check (homeModal (*this) == nullptr, utf8 ("접힌 사이드바: 덮개 → 친구 추가 닫힘"));
        if (auto* j = jam(); expect (j != nullptr, utf8 ("합주 화면")))
            click (j->roomSettingsButton());
    }, 400);
    addWait (utf8 ("창이 뜨고 멈춤"), atRest (*this, roomModal), 4000);
    addStep ([this, shared] {
        overlayStep2 (roomModal (*this), utf8 ("방 설정 (접힌 사이드바)"));
        overlayStep5 (*shared, utf8 ("접힌 사이드바: 방 설정 열기"));
    }, 0);
    addStep ([this] { clickCover (*this); }, 400);
    addStep ([this, shared] {
        auto* j = jam();
        check (j != nullptr && ! j->hasOpenModal(), utf8 ("접힌 사이드바: 덮개 → 방 설정 닫힘"));
        overlayStep5 (*shared, utf8 ("접힌 사이드바: 닫기"));
        if (auto* r = root(); r != nullptr && r->sidebar().isCompact())
            r->sidebar().setCollapsed (false);
    }, 0);
    addRestWait (utf8 ("사이드바 펼침"));
}

/** Outside a room, add friend, notifications and join by code open over the public rooms and
    leave them as they were; an invite toast comes above the code dialog and its accept enters
    the room, closing the dialog. */
void UiSelfTest::addOverlayPublicRoomsSteps()
{
    for (const int pause : { 150, 0 })
        addStep ([this] {
            if (auto* j = jam())
                click (j->leaveButton());
        }, pause);
    addWait (utf8 ("방에서 나감"), [this] { return atHome(); }, 6000);
    addToastClosedWait();
    addStep ([this] {
        auto* r = root();
        if (! expect (r != nullptr, utf8 ("앱 화면")))
            return;
        check (r->homeSection() == 1 && r->homeScreen().roomViewport().isShowing(), utf8 ("공개 방"));
        check (sized (r->sidebar().itemBounds (utf8 ("코드로 입장"))), utf8 ("방 밖: 사이드바 코드로 입장 있음"));
    }, 0);
    addStep ([this] { overlayStep3(); }, 400);
    addWait (utf8 ("창이 뜨고 멈춤"), atRest (*this, homeModal), 4000);
    addStep ([this] {
        overlayStep2 (homeModal (*this), utf8 ("친구 추가 (공개 방)"));
        check (! inRoom() && onPublicRooms (*this), utf8 ("친구 추가 열기: 공개 방 그대로"));
    }, 0);
    addStep ([this] { clickCover (*this); }, 400);
    addStep ([this] { check (homeModal (*this) == nullptr && onPublicRooms (*this), utf8 ("친구 추가 닫기: 공개 방 그대로")); }, 0);
    addStep ([this] { clickProfileRow (*this); }, 300);
    addStep ([this] { clickProfileMenuItem (*this, 1); }, 400);
    addStep ([this] {
        check (homePopover (*this) != nullptr && onPublicRooms (*this), utf8 ("알림 열기: 공개 방 그대로"));
        if (auto* p = homePopover (*this))
            if (auto* b = findFirstButton (*p))
                click (*b);
    }, 300);
    addStep ([this] { check (homePopover (*this) == nullptr && onPublicRooms (*this), utf8 ("알림 닫기: 공개 방 그대로")); }, 0);
    addClickSidebarItem (utf8 ("코드로 입장"));
    addWait (utf8 ("창이 뜨고 멈춤"), atRest (*this, homeModal), 4000);
    addStep ([this] {
        overlayStep2 (homeModal (*this), utf8 ("코드로 입장 (공개 방)"));
        check (dynamic_cast<JoinCodeModal*> (homeModal (*this)) != nullptr, utf8 ("코드로 입장 창"));
        if (auto* fake = core.fakeServer())
            fake->simulateFriendInvite();
    }, 0);
    addWait (utf8 ("초대 토스트 (코드로 입장 창 위)"), [this] { return overlayStep6() != nullptr; }, 4000);
    addStep ([this] {
        auto* r = root();
        auto* t = overlayStep6();
        auto* modal = homeModal (*this);
        check (r != nullptr && t != nullptr && (modal == nullptr || r->getIndexOfChildComponent (t) > r->getIndexOfChildComponent (modal)),
               utf8 ("토스트는 모달 층 위"));
        if (t != nullptr)
            if (auto* accept = findButtonByText (*t, utf8 ("수락")))
                click (*accept);
    }, 0);
    addWait (utf8 ("초대 수락 → 그 방 화면"), [this] {
        auto* r = root();
        auto* j = jam();
        return inRoom() && j != nullptr && j->isShowing() && r != nullptr && ! r->isJamMinimised();
    }, 6000);
    addStep ([this] {
        auto* r = root();
        check (homeModal (*this) == nullptr && r != nullptr && ! r->hasOpenPopup(), utf8 ("방에 들어가면 코드로 입장 창은 닫힘"));
        check (r != nullptr && ! sized (r->sidebar().itemBounds (utf8 ("코드로 입장"))), utf8 ("방에 들어가면 사이드바 코드로 입장 없음"));
    }, 300);
}

//==============================================================================
bool UiSelfTest::overlayStep1()
{
    auto* r = root();
    auto* parent = r != nullptr ? r->getParentComponent() : nullptr;
    if (parent == nullptr)
        return false;
    for (auto* child : parent->getChildren())
        if (dynamic_cast<SettingsModal*> (child) != nullptr)
            return true;
    return false;
}

void UiSelfTest::overlayStep2 (juce::Component* c, const juce::String& label)
{
    check (c != nullptr && c->isShowing(), label + utf8 (": 떴다"));
    auto* r = root();
    if (c == nullptr || r == nullptr)
        return;
    check (c->getParentComponent() == r && c->getBounds() == r->getLocalBounds(), label + utf8 (": 모달 층 (창 전체 ") + boundsText (c->getBounds()) + ")");
    const int ci = r->getIndexOfChildComponent (c);
    auto above = [&] (juce::Component* other) { return other == nullptr || ci > r->getIndexOfChildComponent (other); };
    check (above (&r->sidebar()) && above (&r->homeScreen()) && above (&r->sidebarToggle()) && above (r->jamScreen()),
           label + utf8 (": 사이드바·본문·방 화면·접기 버튼 위"));
    if (r->sidebar().isVisible())
        check (within (r->getComponentAt (r->sidebar().getWidth() / 2, r->getHeight() / 2), *c),
               label + utf8 (": 사이드바 자리도 덮는다 (누르면 모달 바깥)"));
    if (auto* base = dynamic_cast<ModalBase*> (c); base != nullptr && r->sidebar().isVisible())
    {
        // At rest (the step before waits for it) the cover is the scrim, ink at 40 % (0x66),
        // wherever the card is not.
        const juce::Point<int> at (r->sidebar().getWidth() / 2, r->getHeight() / 2);
        const auto cover = c->createComponentSnapshot ({ at.x, at.y, 1, 1 }, true, 1.0f).getPixelAt (0, 0);
        const auto scrim = palette::scrim;
        auto near = [] (int a, int b) { return std::abs (a - b) <= 3; };
        check (near (cover.getAlpha(), scrim.getAlpha()) && near (cover.getRed(), scrim.getRed()) && near (cover.getGreen(), scrim.getGreen())
                   && near (cover.getBlue(), scrim.getBlue()),
               label + utf8 (": 덮개 색 #661A1A1A (#") + cover.toDisplayString (true) + ")");
    }
    if (auto* m = dynamic_cast<Modal*> (c))
    {
        const auto card = m->layoutCard();
        check (std::abs (card.getX() + card.getWidth() / 2 - r->getWidth() / 2) <= 1
                   && std::abs (card.getY() + card.getHeight() / 2 - r->getHeight() / 2) <= 1,
               label + utf8 (": 창 가운데 (") + boundsText (card) + ")");
    }
}

void UiSelfTest::overlayStep3()
{
    auto* r = root();
    if (! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    const auto header = r->sidebar().labelBounds (utf8 ("친구"));
    const bool found = header.getWidth() >= 1 && header.getHeight() >= 1;
    check (found, utf8 ("사이드바 친구 머리말"));
    if (found)
        click (r->sidebar(), { header.getRight() - 17, header.getY() + header.getHeight() / 2 });
}

void UiSelfTest::overlayStep4 (Overlay& s)
{
    auto* r = root();
    if (! s.sidebarShown || r == nullptr)
    {
        if (auto* h = home())
            h->openAddFriendModal();
        return;
    }
    auto& side = r->sidebar();
    check (! sized (side.itemBounds (utf8 ("코드로 입장"))), utf8 ("방에 있으면 사이드바 코드로 입장 없음 (접힘)"));
    const auto add = side.itemBounds (utf8 ("친구 추가"));
    const bool found = add.getWidth() >= 1 && add.getHeight() > 0;
    check (found, utf8 ("접힌 사이드바: 친구 추가 아이콘"));
    if (found)
        click (side, add.getCentre());
}

void UiSelfTest::overlayStep5 (Overlay& s, const juce::String& label)
{
    auto* r = root();
    auto* j = jam();
    auto* session = core.jamSession();
    check (inRoom() && r != nullptr && ! r->isJamMinimised() && j != nullptr && j->isShowing() && ! r->homeScreen().isVisible()
               && r->sidebar().getActiveSection() == 2,
           label + utf8 (": 방 화면 그대로 (공개 방으로 가지 않음)"));
    if (session != nullptr)
    {
        check (currentRoomId() == s.roomId && (int) session->state() == s.jamState, label + utf8 (": 같은 방, 연결 단계 그대로"));
        auto* engine = core.engine();
        auto* hc = core.homeController();
        check ((engine != nullptr && engine->isSendMuted()) == s.sendMuted && session->isMonitorMuted() == s.monitorMuted
                   && session->selfMonitorState() == s.selfMonitorOn && session->masterVolumeDb() == s.masterVolumeDb
                   && (hc != nullptr && hc->isActive()) == s.publicRoomsSubscribed,
               label + utf8 (": 송출·모니터·셀프 모니터·마스터 볼륨 그대로, 공개 방 구독 없음"));
    }
    if (j != nullptr)
        check (j->chatPanel().input.getText() == s.chatDraft, label + utf8 (": 채팅 입력 중인 글 그대로"));
}

Toast* UiSelfTest::overlayStep6()
{
    auto* r = root();
    if (r == nullptr)
        return nullptr;
    for (auto& t : r->toasts())
        if (t->key.isNotEmpty() && ! t->key.startsWith ("jr:"))
            return t.get();
    return nullptr;
}

void UiSelfTest::overlayStep7 (Overlay& s)
{
    overlayStep5 (s, utf8 ("알림 열기"));
    auto* r = root();
    if (! s.sidebarShown)
    {
        if (auto* j = jam())
            j->toggleNotifications();
        return;
    }
    auto* p = r != nullptr ? r->homeScreen().notificationPopover() : nullptr;
    if (p == nullptr)
        return;
    check (p->getParentComponent() == r && (r->jamScreen() == nullptr || r->getIndexOfChildComponent (p) > r->getIndexOfChildComponent (r->jamScreen())),
           utf8 ("알림 팝오버: 모달 층 (방 화면 위)"));
    const int m = SurfaceShadow::margin();
    const auto b = p->getBounds();
    const juce::Rectangle<int> plate (b.getX() + m, b.getY() + m, juce::jmax (0, b.getWidth() - 2 * m), juce::jmax (0, b.getHeight() - 2 * m));
    check (plate.getX() == 9 && plate.getBottom() == r->getHeight() - 55, utf8 ("알림 팝오버: 프로필 줄 위 (왼쪽 9, 아래 55) ") + boundsText (plate));
    check (plate.getWidth() == 340, utf8 ("알림 팝오버: 너비 340 (") + num (plate.getWidth()) + ")");
    if (auto* first = findFirstButton (*p))
        click (*first);
}

void UiSelfTest::overlayStep8 (Overlay& s)
{
    const auto& friends = core.appStore().state().friends;
    auto* r = root();
    if (s.sidebarShown && r != nullptr)
    {
        for (const auto& f : friends)
        {
            if (f.status != "online" && f.status != "in_room")
                continue;
            const auto row = r->sidebar().itemBounds (core::displayName (f.user));
            if (sized (row))
            {
                click (r->sidebar(), { row.getX() + 48, row.getY() + row.getHeight() / 2 });
                return;
            }
        }
        check (false, utf8 ("사이드바 친구 줄"));
        return;
    }
    auto* j = jam();
    if (! expect (j != nullptr, utf8 ("합주 화면")))
        return;
    if (friends.empty())
        check (false, utf8 ("친구"));
    else
        j->showProfileFor (friends.front().user);
}

void UiSelfTest::overlayStep9 (Overlay& s)
{
    auto* r = root();
    if (! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    auto& side = r->sidebar();
    if (side.isCompact())
        side.setCollapsed (false);
    s.sidebarShown = side.isVisible();
    if (! s.sidebarShown)
        info (utf8 ("overlay: 방 화면에서 사이드바가 숨음 (좁은 창). 사이드바 항목은 건너뛰고 방 화면 윗줄 알림으로"));
    auto* j = jam();
    if (expect (j != nullptr, utf8 ("합주 화면")))
    {
        j->chatPanel().input.setText (utf8 ("입력 중인 글"), false);
        j->grabKeyboardFocus();
    }
    if (auto* session = core.jamSession())
    {
        auto* engine = core.engine();
        auto* hc = core.homeController();
        s.roomId = currentRoomId();
        s.jamState = (int) session->state();
        s.sendMuted = engine != nullptr && engine->isSendMuted();
        s.monitorMuted = session->isMonitorMuted();
        s.selfMonitorOn = session->selfMonitorState();
        s.masterVolumeDb = session->masterVolumeDb();
        s.publicRoomsSubscribed = hc != nullptr && hc->isActive();
        if (j != nullptr)
            s.chatDraft = j->chatPanel().input.getText();
    }
    check (! sized (side.itemBounds (utf8 ("코드로 입장"))), utf8 ("방에 있으면 사이드바 코드로 입장 없음 (펼침)"));
    const auto rooms = side.itemBounds (utf8 ("공개 방"));
    check (rooms.getWidth() >= 1 && rooms.getHeight() > 0, utf8 ("공개 방 메뉴는 그대로"));
}

} // namespace ravu::ui
