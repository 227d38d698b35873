// The overlay group's checks: where a layer stands and what it covers, the room screen kept as
// it was, and the toast stack.
#include "ui/selftest/OverlayTests.h"

#include "core/base/Text.h"
#include "core/model/DisplayName.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/ModalBase.h"
#include "ui/toolkit/SurfaceShadow.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
} // namespace

// Walks the toasts in list order, lowest first, and works out each expected bottom from the card
// just read. In a window 800 high without the room bar the first plate must end at 788; if it is
// 60 high its top is 728, so the next must end at 719. The match is to the pixel.
void OverlayTests::checkToastStack()
{
    auto* r = root();
    if (! expect (r != nullptr && r->toasts().size() >= 2, utf8 ("토스트 두 개")))
        return;
    // A toast's bounds include the shadow around it, so the margin comes off on every side before
    // a plate is measured.
    const int m = SurfaceShadow::margin();
    int bottom = r->getHeight() - (r->homeScreen().isVisible() && r->homeScreen().isRoomBarShown() ? 69 : 12);
    bool ok = true;
    // Gathers the measured plates for the message of a failed check; a pass leaves them out.
    juce::String plates;
    for (auto& toast : r->toasts())
    {
        const auto plate = toast->getBounds().reduced (m);
        plates << " " << UiSelfTest::boundsText (plate);
        ok = ok && plate.getWidth() == 280 && plate.getRight() == r->getWidth() - 12 && plate.getBottom() == bottom;
        bottom = plate.getY() - 9;
    }
    check (ok, utf8 ("토스트 두 개: 폭 280, 오른쪽 12, 아래 12, 사이 9") + (ok ? juce::String() : " (" + plates.trim() + ")"));
}

// Looks for the settings dialog among the children of the root's parent, since it stands beside
// the root and not inside it. The same answer serves the wait for opening and, negated, the wait
// for closing.
bool OverlayTests::overlayStep1()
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

// Expects a layer that has come to rest; callers wait with atRest first, because the colour read
// below would be off during a fade. A null layer fails the first check and ends the step there.
void OverlayTests::overlayStep2 (juce::Component* c, const juce::String& label)
{
    check (c != nullptr && c->isShowing(), label + utf8 (": 떴다"));
    auto* r = root();
    if (c == nullptr || r == nullptr)
        return;
    check (c->getParentComponent() == r && c->getBounds() == r->getLocalBounds(), label + utf8 (": 모달 층 (창 전체 ") + UiSelfTest::boundsText (c->getBounds()) + ")");
    const int ci = r->getIndexOfChildComponent (c);
    // A higher child index is drawn later, so in front. A null component counts as covered, which
    // lets the same check run where there is no room screen.
    auto above = [&] (juce::Component* other) { return other == nullptr || ci > r->getIndexOfChildComponent (other); };
    check (above (&r->sidebar()) && above (&r->homeScreen()) && above (&r->sidebarToggle()) && above (r->jamScreen()),
           label + utf8 (": 사이드바·본문·방 화면·접기 버튼 위"));
    // Hit-tests the middle of the sidebar. The layer itself or a child of it may answer; the
    // sidebar answering would mean that clicks still reach it.
    if (r->sidebar().isVisible())
        check (within (r->getComponentAt (r->sidebar().getWidth() / 2, r->getHeight() / 2), *c),
               label + utf8 (": 사이드바 자리도 덮는다 (누르면 모달 바깥)"));
    if (auto* base = dynamic_cast<ModalBase*> (c); base != nullptr && r->sidebar().isVisible())
    {
        // At rest (the step before waits for it) the cover is the scrim, ink at 40 % (0x66),
        // wherever the card is not.
        const juce::Point<int> at (r->sidebar().getWidth() / 2, r->getHeight() / 2);
        // Only the layer is drawn into this one pixel, without the screen under it, so the scrim's
        // own alpha can be read. The image holds premultiplied colour: at alpha 102 one step of a
        // channel becomes 255 / 102 = 2.5 when read back, hence the tolerance of 3.
        const auto cover = c->createComponentSnapshot ({ at.x, at.y, 1, 1 }, true, 1.0f).getPixelAt (0, 0);
        const juce::Colour scrim (0x661A1A1A);
        auto near = [] (int a, int b) { return std::abs (a - b) <= 3; };
        check (near (cover.getAlpha(), scrim.getAlpha()) && near (cover.getRed(), scrim.getRed()) && near (cover.getGreen(), scrim.getGreen())
                   && near (cover.getBlue(), scrim.getBlue()),
               label + utf8 (": 덮개 색 #661A1A1A (#") + cover.toDisplayString (true) + ")");
    }
    if (auto* m = dynamic_cast<Modal*> (c))
    {
        const auto card = m->layoutCard();
        // Halving odd sizes loses a pixel: a card 481 wide in a window 1200 wide starts at 359,
        // and 359 + 240 gives 599 against 600. One pixel off is therefore still centred.
        check (std::abs (card.getX() + card.getWidth() / 2 - r->getWidth() / 2) <= 1
                   && std::abs (card.getY() + card.getHeight() / 2 - r->getHeight() / 2) <= 1,
               label + utf8 (": 창 가운데 (") + UiSelfTest::boundsText (card) + ")");
    }
}

// Opens add friend by clicking 17 px inside the right end of the friends heading, at half its
// height. A heading without bounds fails the check and nothing is clicked, as the point would be
// meaningless.
void OverlayTests::overlayStep3()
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

// The way to add friend with the sidebar folded. When the sidebar is hidden there is no icon to
// click, so the dialog is opened directly and the sidebar checks are left out.
void OverlayTests::overlayStep4()
{
    auto* r = root();
    if (! sidebarShown || r == nullptr)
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

// Compares the room with what overlayStep9 recorded, so that step must have run in this room
// first. The label names the action just done, which tells the many calls apart in the results.
void OverlayTests::overlayStep5 (const juce::String& label)
{
    auto* r = root();
    auto* j = jam();
    auto* session = core.jamSession();
    check (inRoom() && r != nullptr && ! r->isJamMinimised() && j != nullptr && j->isShowing() && ! r->homeScreen().isVisible()
               && r->sidebar().getActiveSection() == 2,
           label + utf8 (": 방 화면 그대로 (공개 방으로 가지 않음)"));
    if (session != nullptr)
    {
        check (t.currentRoomId() == roomId && (int) session->state() == jamState, label + utf8 (": 같은 방, 연결 단계 그대로"));
        auto* engine = core.engine();
        auto* hc = core.homeController();
        // A missing engine reads as not muted and a missing home controller as inactive, the same
        // as in overlayStep9, so both sides of each comparison follow one rule.
        check ((engine != nullptr && engine->isSendMuted()) == sendMuted && session->isMonitorMuted() == monitorMuted
                   && session->selfMonitorState() == selfMonitorOn && session->masterVolumeDb() == masterVolumeDb
                   && (hc != nullptr && hc->isActive()) == publicRoomsSubscribed,
               label + utf8 (": 송출·모니터·셀프 모니터·마스터 볼륨 그대로, 공개 방 구독 없음"));
    }
    if (j != nullptr)
        check (j->chatPanel().input.getText() == chatDraft, label + utf8 (": 채팅 입력 중인 글 그대로"));
}

// Finds the first toast that has a key not starting with "jr:". The pointer belongs to the root's
// list and may be gone by a later step, so callers look it up again each time.
Toast* OverlayTests::overlayStep6()
{
    auto* r = root();
    if (r == nullptr)
        return nullptr;
    for (auto& toast : r->toasts())
        if (toast->key.isNotEmpty() && ! toast->key.startsWith ("jr:"))
            return toast.get();
    return nullptr;
}

// Checks the open popover and then closes it. With the sidebar hidden the room screen's own toggle
// does the closing and the placement checks are skipped, as they hold for the popover above the
// profile row.
void OverlayTests::overlayStep7()
{
    overlayStep5 (utf8 ("알림 열기"));
    auto* r = root();
    if (! sidebarShown)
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
    // Measured on the plate without its shadow: in a window 800 high its bottom must be at 745.
    check (plate.getX() == 9 && plate.getBottom() == r->getHeight() - 55, utf8 ("알림 팝오버: 프로필 줄 위 (왼쪽 9, 아래 55) ") + UiSelfTest::boundsText (plate));
    check (plate.getWidth() == 340, utf8 ("알림 팝오버: 너비 340 (") + num (plate.getWidth()) + ")");
    if (auto* first = UiSelfTest::findFirstButton (*p))
        click (*first);
}

// Opens a friend's profile, from the sidebar where it shows and otherwise through the room screen
// with the first friend in the store.
void OverlayTests::overlayStep8()
{
    const auto& friends = core.appStore().state().friends;
    auto* r = root();
    if (sidebarShown && r != nullptr)
    {
        for (const auto& f : friends)
        {
            if (f.status != "online" && f.status != "in_room")
                continue;
            const auto row = r->sidebar().itemBounds (core::displayName (f.user));
            // A friend without a row on the sidebar is passed over for the next; the check below
            // fails only when none of them could be clicked.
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

// Prepares the room screen and then records it as the baseline for overlayStep5. The sidebar is
// unfolded first, and the draft typed before the record is taken, so neither shows up later as a
// change.
void OverlayTests::overlayStep9()
{
    auto* r = root();
    if (! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    auto& side = r->sidebar();
    if (side.isCompact())
        side.setCollapsed (false);
    // Decides for the whole group whether the steps go through the sidebar or call the screens
    // directly.
    sidebarShown = side.isVisible();
    if (! sidebarShown)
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
        roomId = t.currentRoomId();
        jamState = (int) session->state();
        sendMuted = engine != nullptr && engine->isSendMuted();
        monitorMuted = session->isMonitorMuted();
        selfMonitorOn = session->selfMonitorState();
        masterVolumeDb = session->masterVolumeDb();
        publicRoomsSubscribed = hc != nullptr && hc->isActive();
        // Read back from the field, so the baseline is the text as the input holds it.
        if (j != nullptr)
            chatDraft = j->chatPanel().input.getText();
    }
    check (! sized (side.itemBounds (utf8 ("코드로 입장"))), utf8 ("방에 있으면 사이드바 코드로 입장 없음 (펼침)"));
    const auto rooms = side.itemBounds (utf8 ("공개 방"));
    check (rooms.getWidth() >= 1 && rooms.getHeight() > 0, utf8 ("공개 방 메뉴는 그대로"));
}

} // namespace ravu::ui
