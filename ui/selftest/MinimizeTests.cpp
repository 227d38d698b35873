// The minimise group: folding the room screen away to the home screen and back with everything
// kept, the confirm before entering another room, and the room bar going with a kick or a close.
#include "ui/selftest/MinimizeTests.h"

#include "core/base/Text.h"
#include "core/model/DisplayName.h"
#include "ui/modals/CreateRoomModal.h"
#include "ui/modals/JoinCodeModal.h"
#include "ui/modals/ProfileModal.h"
#include "ui/toolkit/SurfaceShadow.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
const char* const jamText = "합주 화면";
// Without an app screen this is false, so a test for "not minimised" also passes when the root is
// gone. The callers pair it with a check that a screen is showing.
bool minimised (const UiSelfTest& t)
{
    auto* r = t.root();
    return r != nullptr && r->isJamMinimised();
}

// Null means either that no confirm is open or that there is no home screen. Steps that expect a
// cancelled confirm therefore also check that the room is still held.
juce::Component* openConfirm (const UiSelfTest& t)
{
    auto* h = t.home();
    return h != nullptr ? h->openConfirm() : nullptr;
}

// A missing parent or button is skipped without a report; the step or wait that follows notices
// that nothing happened. The text is a raw UTF-8 literal and is converted here, so callers must
// not convert it first.
void clickButtonIn (UiSelfTest& t, juce::Component* parent, const char* text)
{
    if (auto* b = parent != nullptr ? UiSelfTest::findButtonByText (*parent, utf8 (text)) : nullptr)
        t.click (*b);
}

/** The shown profile's join button: "참여", or "요청" for a room that asks its host first. */
juce::Button* profileJoinButton (const UiSelfTest& t)
{
    auto* h = t.home();
    auto* p = h != nullptr ? UiSelfTest::findOfType<ProfileModal> (h->openModal()) : nullptr;
    if (p == nullptr)
        return nullptr;
    // The direct join label is tried first. Null from both lookups is what the wait in
    // addFriendAndCodeSteps polls on until the profile has loaded.
    auto* b = UiSelfTest::findButtonByText (*p, utf8 ("참여"));
    return b != nullptr ? b : UiSelfTest::findButtonByText (*p, utf8 ("요청"));
}

/** The texts of the showing buttons with a text under the component, left to right. */
juce::StringArray shownButtonTexts (juce::Component& under)
{
    std::vector<juce::Button*> found;
    // The lambda calls itself, which is why it is held in a std::function and captures by
    // reference. It is used up before the function returns.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isShowing() && b->getButtonText().isNotEmpty())
                found.push_back (b);
            collect (*child);
        }
    };
    collect (under);
    // Child order need not match the order on screen, so the buttons are sorted by screen
    // position. The comparison with confirmButtons() then also proves that cancel stands to the
    // left. Buttons at the same x keep their tree order.
    std::stable_sort (found.begin(), found.end(),
                      [] (juce::Button* a, juce::Button* b) { return a->getScreenX() < b->getScreenX(); });
    juce::StringArray texts;
    for (auto* b : found)
        texts.add (b->getButtonText());
    return texts;
}

const juce::StringArray& confirmButtons()
{
    static const juce::StringArray texts { utf8 ("취소"), utf8 ("나가고 들어가기") };
    return texts;
}

bool codeModalOpen (const UiSelfTest& t)
{
    auto* h = t.home();
    return h != nullptr && UiSelfTest::findOfType<JoinCodeModal> (h->openModal()) != nullptr;
}
} // namespace

// The sections depend on each other's end state. The second leaves the run on the room screen of
// target, the third minimises that same room and keeps it, and the fourth leaves it. The first and
// the last enter their own rooms. Moving or dropping a section breaks the ones that start from its
// room.
void MinimizeTests::build (UiSelfTest& t)
{
    auto group = std::make_shared<MinimizeTests> (t);
    group->addSection (utf8 ("5 최소화: 상태 유지"));
    group->addKeepsStateSteps();
    group->addSection (utf8 ("5 최소화: 다른 방 확인 모달"));
    group->addOtherRoomConfirmSteps();
    group->addSection (utf8 ("5 최소화: 친구 참여·코드로 입장"));
    group->addFriendAndCodeSteps();
    group->addSection (utf8 ("5 최소화: 머리말 방 만들기 숨김"));
    group->addCreateRoomHiddenSteps();
    group->addSection (utf8 ("5 최소화: 내보내짐·방 닫힘"));
    group->addKickAndCloseSteps();
}

void MinimizeTests::addEnterHostRoomSteps()
{
    step ([this] {
        // The pick happens when the step runs, not when the group is built, so it sees the current
        // target and excludes it. In the kick and close section the second call thus takes a
        // different room from the one just kicked from. An empty pick joins nothing and shows up
        // as a timeout of the wait below.
        const auto id = t.pickJoinableRoom (false, { target });
        if (id.isEmpty())
            return;
        target = id;
        if (auto* hc = core.homeController())
            hc->joinRoom (id, [] (auto) {});
    }, 0);
    wait (utf8 ("가짜 방장의 방에 들어감"), [this] { return t.roomScreenShown(); }, 6000);
    step ({}, 300);
}

void MinimizeTests::addMinimizeRoomSteps()
{
    step ([this] {
        auto* r = root();
        if (! expect (r != nullptr, utf8 ("앱 화면")))
            return;
        auto& side = r->sidebar();
        // The sidebar entry is addressed by its text and the click goes to the sidebar itself, at
        // the centre of the entry's rectangle. An empty rectangle means the entry is not laid out,
        // which the check reports.
        const auto b = side.itemBounds (utf8 ("공개 방"));
        check (side.isVisible() && b.getWidth() >= 1 && b.getHeight() >= 1, utf8 ("사이드바 \"공개 방\""));
        click (side, b.getCentre());
    }, 0);
    // The flag alone is not enough: the home screen must show, the sidebar must have laid out an
    // entry with the room's title, and the window must be at rest, because later steps click at
    // positions read from the layout. If the room is already minimised, the same click is harmless
    // to this wait, which addCreateRoomHiddenSteps relies on.
    wait (utf8 ("최소화 (홈 + 사이드바 참여 중)"), [this] {
        auto* r = root();
        if (r == nullptr || ! r->isJamMinimised() || ! r->homeScreen().isShowing())
            return false;
        const auto& room = core.appStore().state().currentRoom;
        if (! room.has_value())
            return false;
        const auto b = r->sidebar().itemBounds (room->title);
        return b.getWidth() >= 1 && b.getHeight() >= 1 && t.windowAtRest();
    }, 4000);
    step ({}, 200);
}

AudioDock* MinimizeTests::expectRoomAndDock()
{
    auto* r = root();
    auto* dock = r != nullptr ? r->audioDock() : nullptr;
    // Both results are taken before they are combined. Joining the two calls with && would skip
    // the second, and a run that lacks both would report just the first.
    const bool hasJam = expect (jam() != nullptr, utf8 (jamText));
    const bool hasDock = expect (dock != nullptr, utf8 ("카드 묶음"));
    return hasJam && hasDock ? dock : nullptr;
}

/** Chat, draft, monitor and scroll survive minimising; the sidebar's room entry brings the room back. */
void MinimizeTests::addKeepsStateSteps()
{
    t.addEnterRoomSteps (true);
    step ([this] {
        auto* j = jam();
        auto* session = core.jamSession();
        if (! expect (j != nullptr && session != nullptr, utf8 (jamText)))
            return;
        // The list needs enough content to scroll: with a few messages the viewport could not hold
        // the position of 120 that a later step sets and minimizeStep1 compares.
        for (int i = 1; i <= 40; ++i)
            session->chat().send (utf8 ("자가 테스트 메시지 ") + num (i));
        // The click gives the input the keyboard focus, so the text typed by the next step lands
        // in the draft.
        click (j->chatPanel().input);
    }, 300);
    step ([this] { typeText (utf8 ("draft 쓰는 중")); }, 150);
    step ([this] {
        auto* r = root();
        auto* dock = r != nullptr ? r->audioDock() : nullptr;
        if (! expect (dock != nullptr, utf8 ("카드 묶음")))
            return;
        // This press folds the monitor card; minimizeStep6 checks that it is closed before
        // recording the state.
        if (auto* b = UiSelfTest::findFirstButton (dock->getMonitorCard()))
            click (*b);
    }, 700);
    step ([this] {
        if (auto* j = jam(); expect (j != nullptr, utf8 (jamText)))
            j->chatPanel().viewport.setViewPosition (0, 120);
    }, 150);
    // The step numbers do not follow the running order. Here 6 records the state, 8 and 3 check
    // and change things while minimised, and 1 compares after the return.
    step ([this] { minimizeStep6(); }, 150);
    addMinimizeRoomSteps();
    step ([this] { minimizeStep8(); }, 300);
    step ([this] { minimizeStep3(); }, 0);
    t.addClickSidebarItem (utf8 ("자가 테스트 방"));
    wait (utf8 ("참여 중 항목을 누르면 합주 화면"), [this] {
        auto* j = jam();
        return ! minimised (t) && j != nullptr && j->isShowing();
    }, 4000);
    step ([this] { minimizeStep1(); }, 150);
    // Leaving takes two presses of the button, so the second click is a step of its own after a
    // short pause.
    step ([this] { t.clickLeaveButton(); }, 150);
    step ([this] { t.clickLeaveButton(); }, 0);
    wait (utf8 ("합주 화면에서 두 번 눌러 나감"), [this] { return t.atHome(); }, 4000);
}

/** Entering another room while minimised asks first; Esc and a click outside cancel, the
    confirm button leaves and enters the new room on its room screen. */
void MinimizeTests::addOtherRoomConfirmSteps()
{
    // The card is looked up afresh for each click instead of being kept from an earlier step, and
    // the lookup also updates target. The later steps copy this lambda, since the local one is
    // gone by the time they run.
    auto clickTarget = [this] {
        if (auto* card = minimizeStep5())
            t.clickRoomCard (*card);
    };
    t.addEnterRoomSteps (false);
    addMinimizeRoomSteps();
    t.addClickSidebarItem (utf8 ("공개 방"));
    step ([this] {
        auto* r = root();
        check (r != nullptr && r->homeSection() == 1 && r->homeScreen().isShowing(), utf8 ("공개 방 쪽"));
    }, 150);
    step ([this] {
        auto* card = minimizeStep5();
        check (card != nullptr, utf8 ("바로 입장할 공개 방"));
        if (card != nullptr)
            t.clickRoomCard (*card);
    }, 150);
    // This step checks the confirm and then presses Esc; the next one checks that Esc cancelled
    // and opens the confirm again.
    step ([this] { minimizeStep7(); }, 300);
    step ([this, clickTarget] {
        check (openConfirm (t) == nullptr && inRoom() && minimised (t), utf8 ("Esc = 취소 (방 그대로)"));
        clickTarget();
    }, 300);
    step ([this] {
        // A point 8 px from the top left corner of the confirm layer lies outside its box, so this
        // counts as a click on the backdrop.
        if (auto* c = openConfirm (t))
            click (*c, { 8, 8 });
    }, 300);
    step ([this, clickTarget] {
        check (openConfirm (t) == nullptr && inRoom(), utf8 ("바깥 클릭 = 취소"));
        clickTarget();
    }, 300);
    step ([this] { clickButtonIn (t, openConfirm (t), "나가고 들어가기"); }, 0);
    wait (utf8 ("나간 뒤 다른 방으로"), [this] {
        auto* j = jam();
        // The expected room is the one recorded by the last card lookup, so this proves that the
        // confirm led to the clicked card and not just to some room.
        return inRoom() && t.currentRoomId() == target && j != nullptr && j->isShowing();
    }, 6000);
    step ([this] {
        auto* h = home();
        check (! minimised (t) && h != nullptr && ! h->isRoomBarShown(), utf8 ("새 방은 합주 화면으로 (최소화 아님)"));
    }, 150);
}

/** Joining a friend's room and entering by code while minimised ask first; cancelling keeps the
    room, and Esc closes the confirm before the code dialog. */
void MinimizeTests::addFriendAndCodeSteps()
{
    // No room is entered here: the one joined at the end of the previous section is minimised.
    addMinimizeRoomSteps();
    step ([this] { minimizeStep4(); }, 0);
    wait (utf8 ("프로필 창에 참여·요청"), [this] { return profileJoinButton (t) != nullptr; }, 4000);
    step ([this] {
        if (auto* b = profileJoinButton (t))
            click (*b);
    }, 300);
    step ([this] {
        auto* c = openConfirm (t);
        check (c != nullptr && shownButtonTexts (*c) == confirmButtons(), utf8 ("친구 참여 → 확인 모달"));
        clickButtonIn (t, c, "취소");
    }, 300);
    step ([this] {
        check (openConfirm (t) == nullptr && inRoom() && minimised (t), utf8 ("취소: 방 그대로"));
        if (auto* h = home())
            h->openJoinCodeModal();
    }, 300);
    // The typing follows the opening of the dialog without a click, so it needs the code field to
    // take the focus by itself.
    step ([this] { typeText ("W3R9PV"); }, 200);
    step ([this] {
        auto* h = home();
        clickButtonIn (t, h != nullptr ? h->openModal() : nullptr, "입장");
    }, 300);
    step ([this] {
        auto* c = openConfirm (t);
        // Both dialogs have to be open at once here. The two Esc presses that follow are checked
        // one at a time, so that a single press closing both would fail.
        check (c != nullptr && shownButtonTexts (*c) == confirmButtons() && codeModalOpen (t), utf8 ("코드로 입장 → 코드 창 위에 확인 모달"));
        pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    }, 300);
    step ([this] {
        check (openConfirm (t) == nullptr && codeModalOpen (t), utf8 ("Esc: 확인 모달만 닫힘 (코드 창은 남음)"));
        pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    }, 300);
    step ([this] {
        auto* h = home();
        check (h != nullptr && h->openModal() == nullptr && inRoom() && minimised (t), utf8 ("한 번 더 Esc: 코드 창 닫힘, 방 그대로"));
    }, 150);
}

/** The header's create room icon hides while in a room and comes back, opening its dialog, outside one. */
void MinimizeTests::addCreateRoomHiddenSteps()
{
    addMinimizeRoomSteps();
    t.addClickSidebarItem (utf8 ("공개 방"));
    step ([this] {
        auto* h = home();
        check (inRoom() && minimised (t) && h != nullptr && ! h->createRoomIcon().isVisible(), utf8 ("방에 있으면 머리말 방 만들기 없음"));
        // The room is left through the controller, not through the screen, as the subject here is
        // what the header does once no room is held.
        if (auto* hc = core.homeController())
            hc->leaveRoom();
    }, 300);
    wait (utf8 ("방에서 나감"), [this] {
        auto* h = home();
        return ! inRoom() && h != nullptr && h->isShowing();
    }, 6000);
    step ([this] { minimizeStep2(); }, 300);
    step ([this] {
        auto* h = home();
        check (h != nullptr && UiSelfTest::findOfType<CreateRoomModal> (h->openModal()) != nullptr, utf8 ("+ 아이콘 → 방 만들기 창"));
        // The dialog is closed again so that the next section does not start with it lying over
        // the home screen.
        if (h != nullptr)
            h->closeModals();
    }, 0);
}

/** Being kicked or the host closing the room while minimised takes the bar away with its toast. */
void MinimizeTests::addKickAndCloseSteps()
{
    // This runs after a wait that has already seen the room go. It checks that the bar, the
    // minimised state and the room went together and that the toast names the reason. The steps
    // copy the lambda because they outlive this function.
    auto leftHome = [this] (const char* barText, const char* toastTitle) {
        auto* h = home();
        check (h != nullptr && ! h->isRoomBarShown() && ! minimised (t) && h->isShowing(), utf8 (barText));
        check (t.hasToastTitled (utf8 (toastTitle)), utf8 ("\"") + utf8 (toastTitle) + utf8 ("\" 토스트"));
    };
    addEnterHostRoomSteps();
    addMinimizeRoomSteps();
    step ([this] {
        // The id has to be taken before the kick, while the room is still the current one.
        t.usedRoomIds.addIfNotAlreadyThere (t.currentRoomId());
        if (auto* fake = core.fakeServer())
            fake->simulateKick();
    }, 0);
    wait (utf8 ("최소화 중 내보내짐"), [this] { return ! inRoom(); }, 4000);
    step ([leftHome] { leftHome ("내보내지면 막대 사라짐", "방에서 내보내졌어요"); }, 300);
    addEnterHostRoomSteps();
    addMinimizeRoomSteps();
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->simulateHostClosesRoom();
    }, 0);
    wait (utf8 ("최소화 중 방 닫힘"), [this] { return ! inRoom(); }, 4000);
    step ([leftHome] { leftHome ("방이 닫히면 막대 사라짐", "방장이 방을 닫았어요"); }, 300);
}

void MinimizeTests::minimizeStep6()
{
    auto* dock = expectRoomAndDock();
    if (dock == nullptr)
        return;
    auto* j = jam();
    auto* session = core.jamSession();
    auto& chat = j->chatPanel();
    // These values are the baseline for minimizeStep8 and minimizeStep1. Both read them by the
    // same string keys, and get() answers an unknown key with an empty var, so a misspelt key does
    // not fail on its own.
    values["room"] = t.currentRoomId();
    values["text"] = chat.input.getText();
    values["scroll"] = chat.viewport.getViewPositionY();
    values["monOpen"] = dock->isMonitorOpen();
    values["phase"] = session != nullptr ? (int) session->state() : 0;
    values["msgs"] = session != nullptr ? (int) session->chat().entries.size() : 0;
    check (get ("text").toString() == utf8 ("draft 쓰는 중"), utf8 ("채팅 입력에 글을 써 둠"));
    check (! dock->isMonitorOpen(), utf8 ("모니터 패널을 접어 둠"));
    // The room screen has only its members and chat cards; a friends card would be a third.
    int otherCards = 0;
    // A card counts as extra if it is visible, is not the members card and does not have the chat
    // card's exact bounds. The chat card is recognised by its place because it is compared by
    // rectangle, not by pointer.
    for (auto* child : j->getChildren())
        if (dynamic_cast<Card*> (child) != nullptr && child->isVisible() && child != &j->membersCardView()
            && child->getBounds() != j->chatCardBounds())
            ++otherCards;
    check (otherCards == 0, utf8 ("방 화면에 친구 패널 없음 (v2.1)"));
    const int chatH = j->chatCardBounds().getHeight();
    // With the chat folded there is no height to compare, so the check passes then.
    check (! j->isChatOpen() || chatH == j->chatColumnHeight(),
           utf8 ("채팅이 반주 위까지 세로 전체 (") + num (chatH) + " / " + num (j->chatColumnHeight()) + ")");
    auto* engine = core.engine();
    // The mute state is read before it is changed two lines further on; minimizeStep1 puts it
    // back. Reading it later would record the test's own value.
    values["sendMutedBefore"] = engine != nullptr && engine->isSendMuted();
    if (session != nullptr)
    {
        session->setSendMuted (false);
        session->setSelfMonitor (false);
        values["selfMon"] = session->selfMonitorState();
    }
}

void MinimizeTests::minimizeStep8()
{
    auto* session = core.jamSession();
    if (! expect (session != nullptr, utf8 ("합주 세션")))
        return;
    auto* j = jam();
    check (j != nullptr && ! j->isVisible(), utf8 ("합주 화면은 지우지 않고 숨김"));
    check (get ("room").toString() == t.currentRoomId(), utf8 ("방은 그대로"));
    // The connection may move forward while minimised but not back or to idle. With a recorded
    // phase of 2, a present phase of 3 passes and 1 fails. This relies on the session's states
    // being numbered in the order they are reached.
    const int before = (int) get ("phase"), now = (int) session->state();
    check (now != core::JamSession::idle && now >= before,
           utf8 ("오디오 연결 그대로 (단계 ") + num (before) + " -> " + num (now) + ")");
    check (session->selfMonitorState() == (bool) get ("selfMon"), utf8 ("셀프 모니터 같음 (끔)"));
    // Two notices arrive while the room is hidden. minimizeStep1 expects exactly that many more
    // entries, for example 42 after a recorded 40, and none left unread.
    session->postMemberNotice ("u_left_preview", utf8 ("최소화 중 1"));
    session->postMemberNotice ("u_left_preview", utf8 ("최소화 중 2"));
    if (auto* r = root())
        r->showToast (utf8 ("자가 테스트 토스트"), {}, 0, 6000);
}

void MinimizeTests::minimizeStep3()
{
    auto* r = root();
    bool found = false;
    if (r != nullptr)
        for (auto& toast : r->toasts())
            if (toast->title == utf8 ("자가 테스트 토스트"))
            {
                found = true;
                // The lobby's current-room bar, when it shows, lifts the toasts above it.
                const bool bar = r->homeScreen().isRoomBarShown();
                const int m = SurfaceShadow::margin(), y = toast->getY(), h = toast->getHeight();
                // The toast's bounds include a shadow margin on each side, so its visible bottom
                // is y + m + (h - 2m). In a root 800 high with a margin of 20, a toast 100 high at
                // y 708 ends visibly at 788, which leaves the 12 px expected without the bar.
                check (r->getHeight() == y + m + std::max (0, h - 2 * m) + (bar ? 69 : 12),
                       utf8 (bar ? "토스트 아래 여백 69 (방 막대 위)" : "토스트 아래 여백 12 (막대 없음)"));
            }
    check (found, utf8 ("토스트가 뜸"));
    auto* session = core.jamSession();
    if (! expect (session != nullptr, utf8 ("합주 세션")))
        return;
    // minimizeStep6 switched the monitor off, so switching it on here lets minimizeStep1 tell a
    // state kept from the minimised time from one restored from before.
    session->setSelfMonitor (true);
    check (session->selfMonitorState(), utf8 ("최소화 중 셀프 모니터 켬 → 들림"));
}

void MinimizeTests::minimizeStep1()
{
    auto* dock = expectRoomAndDock();
    if (dock == nullptr)
        return;
    auto* j = jam();
    // The root needs no null check, as expectRoomAndDock() returns a dock just when there is a
    // root to take it from.
    auto* r = root();
    auto* session = core.jamSession();
    auto& chat = j->chatPanel();
    check (! r->homeScreen().isVisible() && ! r->homeScreen().isRoomBarShown(), utf8 ("돌아오면 홈 숨김"));
    check (session != nullptr && session->chat().unread == 0, utf8 ("돌아오면 새 채팅 읽음"));
    check (chat.input.getText() == get ("text").toString(), utf8 ("입력 중인 글 그대로"));
    const int before = (int) get ("scroll"), now = chat.viewport.getViewPositionY();
    // A shift of one pixel is accepted, for rounding in the layout.
    check (std::abs (now - before) < 2, utf8 ("채팅 스크롤 그대로 (") + num (before) + " -> " + num (now) + ")");
    check (dock->isMonitorOpen() == (bool) get ("monOpen"), utf8 ("접기 상태 그대로"));
    check (session != nullptr && (int) session->chat().entries.size() == (int) get ("msgs") + 2,
           utf8 ("최소화 중 받은 채팅이 목록에"));
    check (session != nullptr && session->selfMonitorState(), utf8 ("돌아와도 셀프 모니터 같음 (켬)"));
    if (session != nullptr)
    {
        // The test's own settings are undone after the checks that read them.
        session->setSelfMonitor (false);
        session->setSendMuted ((bool) get ("sendMutedBefore"));
    }
}

juce::Component* MinimizeTests::minimizeStep5()
{
    auto* h = home();
    if (h == nullptr)
        return nullptr;
    const auto& state = core.appStore().state();
    const auto myId = state.me.has_value() ? state.me->id : juce::String();
    for (auto* card : h->roomCards())
    {
        if (! card->isShowing())
            continue;
        const auto& room = card->getRoom();
        // An absent host keeps a seat reserved. With a capacity of 4 and 3 members, the room can
        // be entered while the host is there (3 < 4) but not while the host is away (3 < 3 fails).
        // The user's own room passes the seat test even when full.
        const int seats = room.capacity - (room.hostPresent ? 0 : 1);
        if (room.isApprovalRoom() || ! (room.hostId == myId || room.memberCount < seats) || room.id == t.currentRoomId())
            continue;
        // The lookup has a side effect: the found room becomes target, which the confirm section
        // later compares with the entered room. When no card fits, target keeps its old value.
        target = room.id;
        return card;
    }
    return nullptr;
}

bool MinimizeTests::minimizeStep7()
{
    auto* h = home();
    auto* c = h != nullptr ? h->openConfirm() : nullptr;
    check (c != nullptr, utf8 ("'바로 입장' → 확인 모달"));
    const auto buttons = c != nullptr ? shownButtonTexts (*c) : juce::StringArray();
    // The actual texts are added to the message just on a mismatch.
    check (buttons == confirmButtons(), utf8 ("[취소] [나가고 들어가기]") + (buttons == confirmButtons() ? juce::String() : " (" + buttons.joinIntoString (", ") + ")"));
    // Esc is pressed whatever the checks said, so that a wrong confirm does not stay open over the
    // following steps.
    return pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
}

void MinimizeTests::minimizeStep4()
{
    const auto& state = core.appStore().state();
    for (const auto& f : state.friends)
    {
        if (f.status != "in_room" || ! f.room.has_value() || f.room->id == t.currentRoomId())
            continue;
        const auto name = core::displayName (f.user);
        auto* r = root();
        // Without a root the rectangle is empty, so the click branch is reached with a valid root.
        // A friend whose sidebar entry is not laid out has the profile opened directly instead;
        // both ways end in the same dialog.
        const auto b = r != nullptr ? r->sidebar().itemBounds (name) : juce::Rectangle<int>();
        if (b.getWidth() > 0 && b.getHeight() > 0)
            click (r->sidebar(), b.getCentre());
        else if (auto* h = home())
            h->showProfile (f.user);
        // The first friend in another room is enough. The failure below is reached when the loop
        // finds none.
        return;
    }
    check (false, utf8 ("다른 방에서 합주 중인 친구"));
}

void MinimizeTests::minimizeStep2()
{
    auto* h = home();
    if (! expect (h != nullptr, utf8 ("홈 화면")))
        return;
    auto& icon = h->createRoomIcon();
    const auto b = icon.getBounds();
    const int inset = h->headerRightInset();
    auto* tooltip = dynamic_cast<juce::SettableTooltipClient*> (&icon);
    // The right edge is measured 10 px inside the 32 px button, at x + 10 + 12. In a home screen
    // 1000 wide with an inset of 20, the icon has to sit at x 958, since 958 + 22 = 980.
    const bool ok = icon.isVisible() && tooltip != nullptr && tooltip->getTooltip() == utf8 ("방 만들기") && b.getWidth() == 32
                    && b.getHeight() == 32 && b.getX() + 10 + std::max (0, b.getWidth() - 20) == h->getWidth() - inset;
    check (ok, utf8 ("방 밖: 머리말 방 만들기 아이콘 32×32, 자리 오른쪽 ") + num (inset) + utf8 (", 툴팁 (") + UiSelfTest::boundsText (b) + ")");
    // The icon is clicked even if its geometry is wrong, so the next step can still test that it
    // opens the dialog.
    click (icon);
}

} // namespace ravu::ui
