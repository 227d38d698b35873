/*
 * Drives the live sidebar through queued steps and checks what it shows: inviting a friend from
 * the profile and from the friend's row, the top layout of both chrome kinds, the fold of the
 * friends section, and the folded rail. addSteps queues five sections whose closures run later;
 * each first enters a room or goes home, except the section fold, which uses the open sidebar its
 * predecessor leaves. Friend ids travel between steps in shared strings filled at run time.
 * Layouts on the way are measured between holding and releasing the animations. Two helpers of
 * UiSelfTest are defined here as well.
 */
#include "ui/selftest/SidebarTests.h"

#include "core/base/Text.h"
#include "core/model/DisplayName.h"
#include "ui/modals/CreateRoomModal.h"
#include "ui/modals/ProfileModal.h"
#include "ui/toolkit/Card.h"
#include "ui/toolkit/Logo.h"
#include "ui/toolkit/Palette.h"

#include <cmath>

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
// The steps take a rectangle without area to mean that the sidebar does not show the item, so this
// is their test for presence.
bool hasArea (juce::Rectangle<int> r) { return r.getWidth() >= 1 && r.getHeight() >= 1; }
juce::Point<int> middle (juce::Rectangle<int> r) { return { r.getX() + r.getWidth() / 2, r.getY() + r.getHeight() / 2 }; }
juce::String quoted (const char* before, const char* word) { return utf8 (before) + "\"" + utf8 (word) + "\""; }
using core::displayName;
constexpr float halfPi = 1.5707964f;

/** The bounds of the dark pixels (perceived brightness below 0.6) of the image inside the area. */
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Rectangle<int> ink;
    const auto a = area.getIntersection (image.getBounds());
    for (int y = a.getY(); y < a.getBottom(); ++y)
        for (int x = a.getX(); x < a.getRight(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() < 0.6f)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    // The smallest rectangle round the dark pixels, empty when there are none: pixels at (12, 5)
    // and (20, 9) give (12, 5, 9, 5).
    return ink;
}

Card* findByTitle (juce::Component& under, const juce::String& title)
{
    // Depth first, with the starting component itself left out. Visibility is not looked at, so a
    // hidden card is found too and sidebarStep4 tests for it separately.
    for (auto* child : under.getChildren())
    {
        if (auto* card = dynamic_cast<Card*> (child); card != nullptr && card->getTitle() == title)
            return card;
        if (auto* found = findByTitle (*child, title))
            return found;
    }
    return nullptr;
}
} // namespace

//==============================================================================
juce::Component* UiSelfTest::findByTooltip (juce::Component& under, const juce::String& tip)
{
    for (auto* child : under.getChildren())
    {
        // Tooltips belong to a class of their own in JUCE, not to Component, so the cast picks the
        // children that can carry one.
        if (auto* t = dynamic_cast<juce::SettableTooltipClient*> (child); t != nullptr && t->getTooltip() == tip)
            return child;
        if (auto* found = findByTooltip (*child, tip))
            return found;
    }
    return nullptr;
}

ProfileModal* SidebarTests::openProfileModal() const
{
    // The room screen's dialog slot holds the profile's host, which shows the dialog once loaded.
    auto* j = jam();
    // Null when there is no room screen and also while the slot holds no loaded profile dialog, so
    // the steps wait for the dialog before they click in it.
    return j != nullptr ? UiSelfTest::findOfType<ProfileModal> (j->openModal()) : nullptr;
}

int SidebarTests::inviteStateOf (const juce::String& userId) const
{
    auto* hc = core.homeController();
    // The steps here expect 0 before an invitation, 1 while it can still be cancelled and 2 once
    // sent; -1 means no controller and equals none of them.
    return hc != nullptr ? (int) hc->inviteStateOf (userId).state : -1;
}

void SidebarTests::releaseHeldFriends()
{
    // Both invitation sections end with this, so that a friend held for one is not still held in
    // what runs after it.
    if (auto* fake = core.fakeServer())
        fake->heldOnline.clear();
}

namespace
{
void layoutRootAgain (AppRoot& r)
{
    // resized() is called directly because forcing a chrome kind need not change the root's size,
    // and JUCE does not call it for an unchanged size. Being immediate, it lets sidebarStep9
    // measure within the same step.
    r.resized();
    r.repaint();
}
} // namespace

void UiSelfTest::addGoHomeSteps()
{
    addStep ([this] { leaveAnyRoom(); }, 0);
    addWait (utf8 ("홈 (방 밖)"), [this] { return atHome(); }, 4000);
}

/** Has the fake service hold a friend who can be invited online, other than the given one. */
void SidebarTests::addBringFriendOnline (std::shared_ptr<juce::String> into, std::shared_ptr<juce::String> other)
{
    // The string behind other is read when the step runs, not when it is queued: while the steps
    // are being added it is still empty, and the earlier section fills it later.
    step ([this, into, other] {
        if (auto* fake = core.fakeServer())
            *into = fake->bringFriendOnline (other != nullptr && other->isNotEmpty() ? juce::StringArray (*other) : juce::StringArray());
        check (into->isNotEmpty(), utf8 ("가짜 서버가 초대할 수 있는 친구를 잡아 둠"));
    }, 0);
}

void SidebarTests::build (UiSelfTest& t) { std::make_shared<SidebarTests> (t)->addSteps(); }

void SidebarTests::addSteps()
{
    // Both ids start empty and live on through the closures that hold them. The profile section
    // has to come before the row section, which excludes the friend invited there.
    auto invitedFriendId = std::make_shared<juce::String>();
    auto rowFriendId = std::make_shared<juce::String>();
    addSidebarProfileInviteSteps (invitedFriendId);
    addSidebarChromeLayoutSteps();
    addSidebarSectionFoldSteps();
    addSidebarRowInviteSteps (rowFriendId, invitedFriendId);
    addSidebarFoldedRailSteps();
}

/** The invitation from the friend's profile: one button, "방 초대", then "초대됨". */
void SidebarTests::addSidebarProfileInviteSteps (std::shared_ptr<juce::String> invitedFriendId)
{
    addSection (utf8 ("프로필: 방 초대 (v2.1)"));
    t.addEnterRoomSteps (false);
    addBringFriendOnline (invitedFriendId, nullptr);
    wait (utf8 ("초대할 수 있는 친구 (온라인·방 밖)"), [this, invitedFriendId] {
        const auto* f = core.appStore().findFriend (*invitedFriendId);
        return invitedFriendId->isNotEmpty() && f != nullptr && f->canInvite;
    }, 6000);
    step ([this, invitedFriendId] { sidebarStep4 (*invitedFriendId); }, 0);
    wait (quoted ("프로필 창에 ", "방 초대"), [this] {
        auto* p = openProfileModal();
        return p != nullptr && p->inviteButton.isVisible();
    }, 4000);
    step ([this] {
        auto* p = openProfileModal();
        if (p == nullptr)
            return;
        check (p->inviteButton.getButtonText() == utf8 ("방 초대"), quoted ("버튼 글자 ", "방 초대"));
        check (! p->requestButton.isVisible() && ! p->joinButton.isVisible(), quoted ("아래 버튼은 ", "방 초대") + utf8 (" 하나"));
        click (p->inviteButton);
    }, 200);
    // Runs early in the three seconds, while cancelling is still on offer; a much longer delay
    // before it would find the invitation already sent.
    step ([this, invitedFriendId] { sidebarStep5 (*invitedFriendId); }, 150);
    wait (quoted ("3초 뒤 ", "초대됨"), [this, invitedFriendId] {
        auto* p = openProfileModal();
        return p != nullptr && inviteStateOf (*invitedFriendId) == 2 && p->inviteButton.getButtonText() == utf8 ("초대됨");
    }, 6000);
    step ([this] {
        if (auto* j = jam())
            j->closePopups();
    }, 200);
    t.addGoHomeSteps();
    step ([this] { releaseHeldFriends(); }, 0);

}

/** The top of the sidebar for both chrome styles, folded, unfolded and in between. */
void SidebarTests::addSidebarChromeLayoutSteps()
{
    addSection (utf8 ("사이드바: 창 배치 (v2.1 최신)"));
    t.addGoHomeSteps();
    t.addSidebarWidthSteps (false, utf8 ("펼침 (240)"));
    step ([this] {
        auto* r = root();
        if (! expect (r != nullptr, utf8 ("앱 화면")))
            return;
        // Has to precede forceChrome(), which replaces the value this check is about.
        check (r->chromeKind() == 1, utf8 ("이 플랫폼의 창 배치 (플러그인은 신호등 없는 배치)"));
        r->forceChrome (0);
        layoutRootAgain (*r);
        sidebarStep9 (utf8 ("맥 창 모드 펼침"), 91, 84, 18);
        // Starts the fold from 240 and has the animation held on the way; the next step lets
        // sidebarStep7 measure that layout and releases it afterwards. Released earlier, the width
        // would move on before it was measured.
        r->sidebar().setCollapsed (true);
        t.holdAnimationsAfter (90);
    }, 60);
    step ([this] { sidebarStep7(); t.releaseAnimations(); }, 60);
    wait (utf8 ("접힘 (56)"), [this] { return root() != nullptr && root()->sidebar().currentWidth() == 56; }, 4000);
    t.addRestWait (utf8 ("접힘 (56)"));
    step ([this] {
        auto* r = root();
        if (! expect (r != nullptr, utf8 ("앱 화면")))
            return;
        // With chrome kind 0, folding moves the menu from 84 to 52 and the title from 18 to 79
        // while the button stays at 91. With kind 1 the button moves from 196 to 12 and the menu
        // from 42 to 52, and the title stays at 18.
        sidebarStep9 (utf8 ("맥 창 모드 접힘"), 91, 52, 79);
        r->forceChrome (1);
        layoutRootAgain (*r);
        sidebarStep9 (utf8 ("신호등 없음 접힘"), 12, 52, 18);
        r->sidebar().setCollapsed (false);
        t.holdAnimationsAfter (90);
    }, 60);
    step ([this] { sidebarStep6(); t.releaseAnimations(); }, 60);
    wait (utf8 ("펼침 (240)"), [this] { return root() != nullptr && root()->sidebar().currentWidth() == 240; }, 4000);
    t.addRestWait (utf8 ("펼침 (240)"));
    step ([this] {
        auto* r = root();
        if (! expect (r != nullptr, utf8 ("앱 화면")))
            return;
        sidebarStep9 (utf8 ("신호등 없음 펼침"), 196, 42, 18);
        // Ends the forced chrome, so the sections after this one run with the window's own layout.
        r->unforceChrome();
        layoutRootAgain (*r);
    }, 0);

}

/** The friends section's fold animation: between its end values on the way, then folded and back. */
void SidebarTests::addSidebarSectionFoldSteps()
{
    addSection (utf8 ("사이드바: 섹션 접기 애니메이션"));
    step ([this] { sidebarStep1(); t.holdAnimationsAfter (90); }, 0);
    wait (utf8 ("접는 중: 높이·화살표가 끝 값 사이"), [this] {
        auto* r = root();
        if (r == nullptr)
            return false;
        const auto s = r->sidebar().sectionBounds ("friends");
        // The arrow must turn in step with the height: 60 of 120 shown means half folded, (1 -
        // 0.5) * -1.5708 = -0.785. jmax keeps an empty section from dividing by zero.
        const float expected = (1.0f - (float) s.shown / (float) juce::jmax (s.full, 1)) * -halfPi;
        // The limits lie 0.0001 inside 0 and -90 degrees, so neither end position passes for a
        // state on the way.
        return s.shown > 0 && s.shown < s.full && s.angle > -1.5706964f && s.angle < -0.0001f && std::abs (s.angle - expected) < 0.05f;
    }, 1000);
    step ([this] { t.releaseAnimations(); }, 0);
    // The empty fallback leaves the verdict to the check after the rest wait, which repeats the
    // same condition.
    waitOr (utf8 ("접힘 끝"), [this] {
        auto* r = root();
        if (r == nullptr)
            return false;
        const auto s = r->sidebar().sectionBounds ("friends");
        return s.shown == 0 && std::abs (s.angle + halfPi) < 0.001f;
    }, 4000, [] {});
    t.addRestWait (utf8 ("접힘 끝"));
    step ([this] {
        auto* r = root();
        if (! expect (r != nullptr, utf8 ("앱 화면")))
            return;
        auto& side = r->sidebar();
        const auto s = side.sectionBounds ("friends");
        check (s.shown == 0 && std::abs (s.angle + halfPi) < 0.001f, utf8 ("접힘: 높이 0, 화살표 -90°"));
        if (const auto b = side.labelBounds (utf8 ("친구")); hasArea (b))
            click (side, { b.getX() + 12, b.getY() + 14 });
    }, 0);
    t.addRestWait (utf8 ("다시 펼침"));
    step ([this] {
        auto* r = root();
        if (! expect (r != nullptr, utf8 ("앱 화면")))
            return;
        const auto friends = r->sidebar().sectionBounds ("friends");
        const auto rooms = r->sidebar().sectionBounds ("rooms");
        check (friends.shown == friends.full && std::abs (friends.angle) < 0.001f, utf8 ("다시 펼침"));
        // The rooms section was not clicked and must still be open, which shows that folding one
        // section leaves the other alone.
        check (rooms.shown == rooms.full, utf8 ("참여 중: 펼침"));
    }, 150);

}

/** The invitation from the friend's sidebar row. */
void SidebarTests::addSidebarRowInviteSteps (std::shared_ptr<juce::String> rowFriendId, std::shared_ptr<juce::String> invitedFriendId)
{
    addSection (utf8 ("사이드바: 친구 줄 초대 (v2.1 최신)"));
    t.addEnterRoomSteps (false);
    addBringFriendOnline (rowFriendId, invitedFriendId);
    // State 0 is required because the row must still offer the invitation; a friend already
    // invited would not show the label that sidebarStep3 expects.
    wait (utf8 ("초대할 수 있는 친구 (온라인·방 밖)"), [this, rowFriendId] {
        const auto* f = core.appStore().findFriend (*rowFriendId);
        return rowFriendId->isNotEmpty() && f != nullptr && f->canInvite && f->status == "online" && inviteStateOf (*rowFriendId) == 0;
    }, 6000);
    step ([this, rowFriendId] { sidebarStep3 (*rowFriendId); }, 200);
    step ([this, rowFriendId] { sidebarStep8 (*rowFriendId); }, 300);
    wait (quoted ("3초 뒤 ", "초대됨"), [this, rowFriendId] {
        auto* r = root();
        // A window too narrow for the open sidebar beside the room shows no row to invite from.
        if (r != nullptr && (! r->sidebar().isVisible() || r->sidebar().isCompact()))
            return true;
        auto* b = r != nullptr ? dynamic_cast<juce::Button*> (r->sidebar().itemComponent (*rowFriendId)) : nullptr;
        return b != nullptr && inviteStateOf (*rowFriendId) == 2 && b->getButtonText() == utf8 ("초대됨");
    }, 6000);
    t.addGoHomeSteps();
    step ([this] { releaseHeldFriends(); }, 0);

}

/** The folded rail: its icons open their dialogs, and in a room its room icon and the public
    rooms icon switch between the room screen and the lobby. */
void SidebarTests::addSidebarFoldedRailSteps()
{
    addSection (utf8 ("사이드바: 접은 상태 (v2.1)"));
    t.addGoHomeSteps();
    t.addSidebarWidthSteps (true, utf8 ("접힘 (56)"));
    step ([this] { sidebarStep2(); }, 150);
    // sidebarStep2 ended with a click on the create icon; this step looks for its dialog, then
    // closes it so that it is out of the way of the next icon's click.
    step ([this] {
        auto* h = home();
        check (h != nullptr && dynamic_cast<CreateRoomModal*> (h->openModal()) != nullptr, utf8 ("방 만들기 아이콘 → 방 만들기 창"));
        if (h != nullptr)
            h->closeModals();
    }, 400);
    step ([this] {
        if (auto* r = root())
            if (const auto b = r->sidebar().itemBounds (utf8 ("친구 추가")); hasArea (b))
                click (r->sidebar(), middle (b));
    }, 300);
    step ([this] {
        auto* h = home();
        auto* m = h != nullptr ? h->openModal() : nullptr;
        auto* send = m != nullptr ? UiSelfTest::findButtonByText (*m, utf8 ("요청")) : nullptr;
        check (m != nullptr && dynamic_cast<CreateRoomModal*> (m) == nullptr && send != nullptr && send->isShowing(),
               utf8 ("친구 추가 아이콘 → 친구 추가 창"));
        if (h != nullptr)
            h->closeModals();
    }, 400);
    t.addEnterRoomSteps (true);
    step ([this] {
        auto* r = root();
        const auto& room = core.appStore().state().currentRoom;
        if (! expect (r != nullptr && room.has_value(), utf8 ("참여 중인 방")))
            return;
        auto& side = r->sidebar();
        const auto create = side.itemBounds (utf8 ("방 만들기"));
        const auto own = side.itemBounds (room->title);
        // The create item and the current room take turns: inside a room the first has no area and
        // the second has.
        check ((create.getWidth() <= 0 || create.getHeight() <= 0) && own.getWidth() > 0 && own.getHeight() > 0,
               utf8 ("방에 있으면 방 칸 = 참여 중인 방"));
        check (side.currentWidth() == 56, utf8 ("방 화면에서도 접힌 채"));
        if (auto* fake = core.fakeServer())
            fake->simulateJoinRequest();
    }, 0);
    wait (utf8 ("입장 요청"), [this] { return ! core.appStore().state().joinRequests.empty(); }, 4000);
    step ([this] {
        auto* r = root();
        const auto& s = core.appStore().state();
        check (s.currentRoom.has_value() && s.me.has_value() && s.currentRoom->hostId == s.me->id, utf8 ("방장"));
        if (r == nullptr)
            return;
        // With no sidebar on screen the room's own minimise button is clicked instead, and the
        // next step expects the same minimised state either way.
        if (r->sidebar().isVisible())
        {
            click (r->sidebar(), middle (r->sidebar().itemBounds (utf8 ("공개 방"))));
        }
        else if (auto* j = jam(); expect (j != nullptr, utf8 ("합주 화면")))
        {
            if (auto* minimise = UiSelfTest::findByTooltip (*j, utf8 ("로비 보기")); minimise != nullptr && minimise->isVisible())
                click (*minimise);
        }
    }, 150);
    step ([this] {
        auto* r = root();
        check (r != nullptr && r->isJamMinimised(), utf8 ("공개 방 아이콘: 방은 그대로 공개 방으로"));
        const auto& room = core.appStore().state().currentRoom;
        if (expect (room.has_value(), utf8 ("참여 중인 방")) && r != nullptr)
            click (r->sidebar(), middle (r->sidebar().itemBounds (room->title)));
    }, 300);
    wait (utf8 ("방 아이콘 → 방 화면"), [this] {
        auto* r = root();
        auto* j = jam();
        return r != nullptr && ! r->isJamMinimised() && j != nullptr && j->isShowing();
    }, 4000);
    // The leave button is clicked in two separate steps. The second asks for the room screen again
    // and does nothing if it has gone meanwhile; the wait below decides whether the room was left.
    step ([this] {
        if (auto* j = jam(); expect (j != nullptr, utf8 ("합주 화면")))
            click (j->leaveButton());
    }, 300);
    step ([this] {
        if (auto* j = jam())
            click (j->leaveButton());
    }, 0);
    wait (utf8 ("나감"), [this] { return ! inRoom() && home() != nullptr && home()->isShowing(); }, 4000);
    t.addSidebarWidthSteps (false, utf8 ("다시 펼침 (240)"));
}

//==============================================================================
void SidebarTests::sidebarStep1()
{
    auto* r = root();
    if (! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    auto& side = r->sidebar();
    const auto s = side.sectionBounds ("friends");
    // full > 0 is part of the check since an empty section would satisfy shown == full, and no
    // fold could be seen in it.
    check (s.full > 0 && s.shown == s.full && std::abs (s.angle) < 0.001f,
           utf8 ("친구: 펼침 (") + num (s.shown) + "/" + num (s.full) + ")");
    const auto header = side.labelBounds (utf8 ("친구"));
    check (hasArea (header), utf8 ("친구 머리말"));
    if (hasArea (header))
        click (side, { header.getX() + 12, header.getY() + 14 });
}

void SidebarTests::sidebarStep2()
{
    auto* r = root();
    if (! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    auto& side = r->sidebar();
    const auto a = side.itemBounds (utf8 ("공개 방"));
    const auto b = side.itemBounds (utf8 ("코드로 입장"));
    const auto c = side.itemBounds (utf8 ("방 만들기"));
    const auto d = side.itemBounds (utf8 ("친구 추가"));
    check (! hasArea (side.itemBounds (utf8 ("홈"))), utf8 ("메뉴에 홈 없음 (홈 화면은 app 에서 뺐다)"));
    check (hasArea (a) && hasArea (b) && hasArea (c) && hasArea (d), utf8 ("아이콘: 공개 방·코드로 입장·방 만들기·친구 추가"));
    check (a.getY() < b.getY() && b.getY() < c.getY() && c.getY() < d.getY(), utf8 ("순서: 메뉴 → 방 칸 → 친구 추가"));
    // Edges are compared: an icon ending at y 150 must be followed by the next one's top at 171,
    // both before and after the room cell.
    check (c.getY() == b.getBottom() + 21 && d.getY() == c.getBottom() + 21, utf8 ("간격: 구분선 위 -2, 아래 8 (v2.1)"));
    click (side, middle (c));
}

void SidebarTests::sidebarStep3 (const juce::String& friendId)
{
    auto* r = root();
    if (! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    auto& side = r->sidebar();
    auto* b = dynamic_cast<juce::Button*> (side.itemComponent (friendId));
    // In the compact form there is no row to click, so the step checks that no button shows and
    // leaves without inviting; the wait queued after it accepts the same state.
    if (! side.isVisible() || side.isCompact())
    {
        check (b == nullptr || ! b->isVisible(), utf8 ("접힌 사이드바에는 초대 버튼 없음"));
        info (utf8 ("sidebar: 사이드바가 접혀 (창 ") + num (r->getWidth()) + utf8 (") 친구 줄 초대 확인은 건너뜀"));
        return;
    }
    check (b != nullptr && b->isVisible() && b->getButtonText() == utf8 ("초대"), quoted ("온라인 친구 줄 오른쪽 ", "초대"));
    // Friends who are in a room must have no component under their id. itemComponent() is asked by
    // user id, while itemBounds() is asked by the shown text.
    for (const auto& f : core.appStore().state().friends)
        if (f.status == "in_room")
            check (side.itemComponent (f.user.id) == nullptr, utf8 ("합주 중인 친구는 초대 버튼 없음 (") + displayName (f.user) + ")");
    if (b != nullptr)
        click (*b);
}

void SidebarTests::sidebarStep4 (const juce::String& friendId)
{
    auto* r = root();
    auto* j = jam();
    auto* card = j != nullptr ? findByTitle (*j, utf8 ("친구")) : nullptr;
    check (j != nullptr && (card == nullptr || ! card->isVisible()), utf8 ("방 화면에 친구 패널 없음"));
    const auto* f = core.appStore().findFriend (friendId);
    if (r == nullptr || j == nullptr || f == nullptr)
        return;
    // Prefers the way a user goes, a click on the friend's row; if the sidebar is hidden or does
    // not show that row, the room screen is asked for the profile directly, so the invitation is
    // tested in either case.
    const auto row = r->sidebar().isVisible() ? r->sidebar().itemBounds (displayName (f->user)) : juce::Rectangle<int>();
    if (hasArea (row))
        click (r->sidebar(), middle (row));
    else
        j->showProfileFor (f->user);
}

void SidebarTests::sidebarStep5 (const juce::String& friendId)
{
    if (auto* p = openProfileModal())
    {
        check (inviteStateOf (friendId) == 1 && p->inviteButton.getButtonText() == utf8 ("취소"), quoted ("누르면 3초 동안 ", "취소"));
        return;
    }
    check (false, utf8 ("프로필 창이 그대로"));
}

void SidebarTests::sidebarStep6()
{
    auto* r = root();
    if (! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    auto& side = r->sidebar();
    // 184 is 240 - 56, so p is 0 folded and 1 open. At width 148 p is 0.5: the button belongs at
    // 184 * 0.5 + 12 = 104 and the menu at 52 - 5 = 47.
    const double p = (side.getWidth() - 56) / 184.0;
    const int toggleX = r->sidebarToggle().getX();
    const int top = side.rowViewport().getY();
    // Values near 0 or 1 are refused because a fold that has not begun or has already ended would
    // meet the formulas below without showing anything about the way between.
    check (p > 0.02 && p < 0.98, utf8 ("펼치는 중 (진행값 ") + juce::String (p, 2) + ")");
    check (std::abs (toggleX - juce::roundToInt (184.0 * p + 12.0)) <= 1 && std::abs (top - juce::roundToInt (52.0 - 10.0 * p)) <= 1,
           utf8 ("펼치는 중: 폭 ") + num (side.getWidth()) + utf8 (", 접기 버튼 x ") + num (toggleX) + utf8 (", 맨 윗줄 ") + num (top));
}

void SidebarTests::sidebarStep7()
{
    auto* r = root();
    if (! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    auto& side = r->sidebar();
    const double p = (side.getWidth() - 56) / 184.0;
    // Folded, the rows begin at 52, so what exceeds that is the logo's line, 32 when open. Width
    // 102 gives p 0.25, hence 8 for the line and 18 + 61 * 0.75 = 63.75, rounded to 64, for the
    // title.
    const int logo = side.rowViewport().getY() - 52;
    const int title = r->homeScreen().titleLeft();
    check (p > 0.02 && p < 0.98, utf8 ("접는 중 (진행값 ") + juce::String (p, 2) + ")");
    check (std::abs (logo - juce::roundToInt (32.0 * p)) <= 1 && std::abs (title - juce::roundToInt (18.0 + 61.0 * (1.0 - p))) <= 1,
           utf8 ("접는 중: 폭 ") + num (side.getWidth()) + utf8 (", 로고 줄 ") + num (logo) + utf8 (", 제목 줄 왼쪽 ") + num (title));
}

void SidebarTests::sidebarStep8 (const juce::String& friendId)
{
    auto* r = root();
    auto* b = r != nullptr ? dynamic_cast<juce::Button*> (r->sidebar().itemComponent (friendId)) : nullptr;
    // sidebarStep3 has already judged whether an open sidebar offers the button, so a missing one
    // ends this step without a second failure.
    if (b == nullptr)
        return;
    // The seconds left count down from 3 while the invitation is pending.
    const auto tip = b->getTooltip();
    bool tipOk = false;
    // The exact second depends on when the step runs, so 1, 2 and 3 are accepted alike; another
    // tooltip fails.
    for (int n = 1; n <= 3; ++n)
        tipOk = tipOk || tip == juce::String (n) + utf8 ("초 뒤 초대가 가요");
    check (inviteStateOf (friendId) == 1 && b->getButtonText() == utf8 ("취소") && tipOk,
           quoted ("누르면 3초 동안 ", "취소") + " (" + b->getTooltip() + ")");
}

void SidebarTests::sidebarStep9 (const juce::String& label, int foldX, int menuTop, int titleLeft)
{
    auto* r = root();
    if (! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    auto& side = r->sidebar();
    auto& t = r->sidebarToggle();
    const int top = side.rowViewport().getY();
    const int title = r->homeScreen().titleLeft();
    check (t.isVisible() && t.getBounds() == juce::Rectangle<int> (foldX, 10, 32, 32),
           label + utf8 (": 접기 버튼 (") + num (foldX) + utf8 (", 10) (지금 ") + UiSelfTest::boundsText (t.getBounds()) + ")");
    check (top == menuTop, label + utf8 (": 메뉴 시작 ") + num (menuTop) + utf8 (" (지금 ") + num (top) + ")");
    // The sidebar's offset and the home screen's title edge are both compared with one value, so a
    // change to either alone is noticed.
    check (side.headerOffset() == titleLeft && title == titleLeft,
           label + utf8 (": 제목 줄 왼쪽 ") + num (titleLeft) + utf8 (" (지금 ") + num (title) + ")");
    check (! hasArea (side.itemBounds (utf8 ("홈"))), label + utf8 (": 메뉴에 홈 없음"));
    if (side.currentWidth() == 240)
    {
        // The open sidebar's wordmark sits in (18, y, 140, 24), y 56 under the traffic lights
        // and 14 without them: its ink must fall where a drawing in that place puts it.
        const int logoTop = r->chromeKind() == 0 ? 56 : 14;
        // The logo's place widened by 8 on each side: for logoTop 56 that is (10, 48, 156, 40). A
        // slightly shifted logo still has its ink measured and shows up as a different rectangle.
        const juce::Rectangle<int> around (10, logoTop - 8, 156, 40);
        const auto drawn = inkBounds (side.createComponentSnapshot (side.getLocalBounds(), true, 1.0f), around);
        // Same size as the sidebar's snapshot, so both ink rectangles are in the same coordinates
        // and can be compared directly.
        juce::Image reference (juce::Image::ARGB, side.getWidth(), side.getHeight(), true);
        {
            juce::Graphics g (reference);
            g.fillAll (palette::surface);
            theme::drawLogo (g, { 18.0f, (float) logoTop, 140.0f, 24.0f }, 24.0f, palette::ink, juce::Justification::centredLeft, 0);
        }
        const auto expected = inkBounds (reference, around);
        // Two empty rectangles would be equal, so the drawn ink must have area before the
        // comparison counts.
        check (hasArea (drawn) && drawn == expected,
               label + utf8 (": 로고 자리 (18, ") + num (logoTop) + utf8 (") (잉크 ") + UiSelfTest::boundsText (drawn) + utf8 (", 맞는 자리 ") + UiSelfTest::boundsText (expected) + ")");
    }
}

} // namespace ravu::ui
