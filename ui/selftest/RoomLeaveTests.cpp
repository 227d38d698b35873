// The leave and minimise groups: the room screen's two-press leave button with its bubble, and
// folding the room screen away to the home screen and back with everything kept.
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"
#include "core/model/DisplayName.h"
#include "ui/modals/CreateRoomModal.h"
#include "ui/modals/JoinCodeModal.h"
#include "ui/modals/ProfileModal.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/SurfaceShadow.h"

#include <map>

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
// Kept as raw UTF-8 bytes, so each use passes it through utf8() before it becomes a juce::String.
const char* const jamText = "합주 화면";
} // namespace

/** What the minimise group's steps share: the state recorded before minimising and the room a
    step is about to enter. */
struct UiSelfTest::Minimize
{
    // Filled by minimizeStep6 and read back by minimizeStep8 and minimizeStep1 under the same
    // literal keys; a key must be spelled alike in all three.
    std::map<juce::String, juce::var> values;
    // Held by pointer because the steps read it when they run, not when they are queued: a step
    // that writes the id is seen by the steps after it.
    std::shared_ptr<juce::String> target = std::make_shared<juce::String>();

    // A key that was never recorded gives a void var, which converts to 0, false or an empty
    // string. A missing value therefore compares like a default and does not stop the step.
    juce::var get (const char* key) const
    {
        auto it = values.find (key);
        return it != values.end() ? it->second : juce::var();
    }
};

//==============================================================================
void UiSelfTest::clickLeaveButton()
{
    // One press only. The button's own state decides what the press does: the first arms it and
    // shows the bubble, a second while it is armed leaves the room.
    if (auto* j = jam(); expect (j != nullptr, utf8 (jamText)))
        click (j->leaveButton());
}

// Uses isShowing(), which also needs every parent to be visible, so a room that is joined but
// minimised does not count.
bool UiSelfTest::roomScreenShown() const
{
    auto* j = jam();
    return inRoom() && j != nullptr && j->isShowing();
}

AudioDock* UiSelfTest::expectRoomAndDock()
{
    auto* r = root();
    auto* dock = r != nullptr ? r->audioDock() : nullptr;
    // Both results are stored before they are combined, so a missing room screen does not
    // short-circuit the dock check and both failures get reported.
    const bool hasJam = expect (jam() != nullptr, utf8 (jamText));
    const bool hasDock = expect (dock != nullptr, utf8 ("카드 묶음"));
    return hasJam && hasDock ? dock : nullptr;
}

// Stricter than the home screen being in view: minimising keeps the room screen alive but hidden,
// so jam() must be null too before the room counts as left.
bool UiSelfTest::atHome() const
{
    auto* h = home();
    return ! inRoom() && jam() == nullptr && h != nullptr && h->isShowing();
}

void UiSelfTest::clickRoomCard (juce::Component& card)
{
    // A card enters its room through its action button only.
    if (auto* c = dynamic_cast<HomeScreen::RoomCard*> (&card))
        click (c->getActionButton());
    else
        click (card);
}

// Looks only at the toasts the root holds at this moment and compares the whole title, so it has
// to run while the toast is still up.
bool UiSelfTest::hasToastTitled (const juce::String& title) const
{
    if (auto* r = root())
        for (auto& t : r->toasts())
            if (t->title == title)
                return true;
    return false;
}

//==============================================================================
void UiSelfTest::addLeaveTests()
{
    // The first half runs as the host, alone and then with a second member; the last half runs as
    // a guest in someone else's room. The bubble's second line differs in all three cases. The
    // number given to addStep is the pause after that step, before the next one.
    addSection (utf8 ("4 방 나가기"));
    addEnterRoomSteps (true);
    addStep ([this] { leaveStep3(); }, 150);
    addStep ([this] { clickLeaveButton(); }, 150);
    addStep ([this] { leaveStep5(); }, 150);
    // leaveStep4 ends by arming the button again. The 3300 ms pause then outlasts the three-second
    // confirm period, so the next step can see the button fall back by itself.
    addStep ([this] { leaveStep4(); }, 3300);
    addStep ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 (jamText)))
            return;
        check (! j->leaveButton().isArmed() && ! j->leaveTip().isVisible() && inRoom(),
               utf8 ("3초가 지나면 원래대로 (말풍선도 사라짐)"));
    }, 150);
    // A second person is needed for the host's other bubble text: the fake server raises a join
    // request and the step after the wait accepts it.
    addStep ([this] {
        if (auto* fake = core.fakeServer())
            fake->simulateJoinRequest();
    }, 0);
    addWait (utf8 ("입장 요청"), [this] { return ! core.appStore().state().joinRequests.empty(); }, 4000);
    addStep ([this] {
        // The list is read again here and checked for being empty, because front() on an empty
        // list is undefined.
        const auto& requests = core.appStore().state().joinRequests;
        if (! expect (! requests.empty(), utf8 ("입장 요청")))
            return;
        if (auto* rc = core.roomController())
            rc->acceptJoinRequest (requests.front().id, [] (auto) {});
    }, 0);
    addWait (utf8 ("두 사람"), [this] {
        const auto& room = core.appStore().state().currentRoom;
        // Takes the larger of the two counts, so the wait ends as soon as either one shows the
        // newcomer: memberCount 1 with two entries in members already passes.
        return room.has_value() && std::max (room->memberCount, (int) room->members.size()) > 1;
    }, 4000);
    // This press arms the button; leaveStep1 reads the bubble and makes the second press 150 ms
    // later, well inside the three seconds.
    addStep ([this] { clickLeaveButton(); }, 150);
    addStep ([this] { leaveStep1(); }, 0);
    addWait (utf8 ("두 번째 클릭으로 나감"), [this] { return atHome(); }, 4000);
    addStep ([this] {
        auto* h = home();
        check (! inRoom() && h != nullptr && ! h->isRoomBarShown(), utf8 ("두 번째 클릭: 방에서 나가 홈"));
    }, 150);
    // With no room to pick, nothing is joined and the wait below is what notices it.
    addStep ([this] {
        const auto id = pickJoinableRoom (false, {});
        if (auto* hc = core.homeController(); hc != nullptr && id.isNotEmpty())
            hc->joinRoom (id, [] (auto) {});
    }, 0);
    addWait (utf8 ("가짜 방장의 방에 들어감"), [this] { return roomScreenShown(); }, 6000);
    addToastClosedWait();
    addStep ([this] { clickLeaveButton(); }, 300);
    addStep ([this] { leaveStep2(); }, 0);
    addWait (utf8 ("나감"), [this] { return atHome(); }, 4000);
}

// Checks the resting look from pixels, so it has to run before the first press. It changes
// nothing.
void UiSelfTest::leaveStep3()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    auto& button = j->leaveButton();
    // Drawn at double scale, so the 32×32 button gives a 64×64 image and the small icon has enough
    // pixels to count.
    const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 2.0f);
    int red = 0;
    // A tolerance of 40 per channel accepts blended reds, while the alpha test below drops the
    // faint edge pixels of the icon.
    auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 40; };
    const auto danger = palette::danger;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() > 200 && near (c.getRed(), danger.getRed()) && near (c.getGreen(), danger.getGreen())
                && near (c.getBlue(), danger.getBlue()))
                ++red;
        }
    // Pixel (32, 6) at double scale is the point (16, 3) of the button, top centre and above the
    // icon. Nearly transparent there means no face is painted. leaveStep5 samples the same point
    // at single scale.
    const int alpha = image.getPixelAt (32, 6).getAlpha();
    check (! button.isArmed() && red >= 10, utf8 ("평소: 나가기 아이콘 빨강 (") + num (red) + utf8 ("픽셀)"));
    check (alpha < 20, utf8 ("평소: 나가기 면 없음 (위 가운데 불투명도 ") + num (alpha) + ")");
}

// Runs straight after the first press, while the button is armed, and ends by clicking elsewhere
// so that leaveStep4 can check the cancel.
void UiSelfTest::leaveStep5()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    auto& button = j->leaveButton();
    auto& tip = j->leaveTip();
    check (button.isArmed() && inRoom(), utf8 ("첫 클릭: 나가지 않고 확인 상태"));
    const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
    const auto face = image.getPixelAt (16, 3);
    const juce::Colour armedFill (0xFFFDECEAu);
    // The pointer may still rest on the button after the click, which darkens the face by 4%
    // black. That takes red from 253 to about 243, outside the tolerance of 3, so both fills have
    // to be accepted.
    const auto hoveredFill = armedFill.overlaidWith (juce::Colours::black.withAlpha (0.04f));
    auto near = [face] (juce::Colour c) {
        return std::abs (face.getRed() - c.getRed()) <= 3 && std::abs (face.getGreen() - c.getGreen()) <= 3
               && std::abs (face.getBlue() - c.getBlue()) <= 3;
    };
    check (face.getAlpha() > 200 && (near (armedFill) || near (hoveredFill)),
           utf8 ("확인 상태: 연한 빨강 면"));
    check (button.getWidth() == 32 && button.getHeight() == 32, utf8 ("방 나가기: 아이콘 버튼 32×32"));
    check (tip.isVisible() && tip.currentTarget() == &button, utf8 ("방장: 확인 상태에서 말풍선"));
    check (tip.titleText() == utf8 ("한 번 더 누르면 나가요") && tip.bodyText() == utf8 ("나가면 방이 닫혀요"),
           utf8 ("말풍선: 방장이고 혼자면 \"나가면 방이 닫혀요\" (") + tip.bodyText() + ")");
    check (button.getTooltip().isEmpty(), utf8 ("확인 상태: 툴팁 대신 말풍선"));
    if (tip.isVisible())
    {
        // The bubble's right edge lines up with the icon, not with the button. For a button 32
        // wide that is x + 10 + 12 = x + 22, ten pixels inside its right edge; the top sits 6
        // below the button.
        const auto b = button.getBounds(), t = tip.getBounds();
        check (t.getY() == b.getBottom() + 6 && t.getRight() == b.getX() + 10 + std::max (0, b.getWidth() - 20),
               utf8 ("툴팁: 버튼 아래 6, 오른쪽 끝 = 아이콘 자리 (디자인 right:10px)"));
    }
    // A press on the members card is the outside click that should disarm the button; leaveStep4
    // looks at the result.
    click (j->membersCardView(), { 40, 120 });
}

void UiSelfTest::leaveStep4()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    auto& button = j->leaveButton();
    check (! button.isArmed() && inRoom(), utf8 ("바깥 클릭: 원래대로"));
    check (! j->leaveTip().isVisible(), utf8 ("바깥 클릭: 말풍선 사라짐"));
    check (button.getTooltip() == utf8 ("방 나가기"), utf8 ("평소 툴팁 \"방 나가기\""));
    // If the outside click did not disarm it, the press below would be the second one and leave
    // the room, upsetting the steps that follow. Disarming first makes that press always the
    // arming one.
    if (button.isArmed())
        button.disarm();
    click (button);
}

void UiSelfTest::leaveStep1()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    // Read before the second press, since that press leaves the room and the text is also needed
    // for the check's label.
    const auto body = j->leaveTip().bodyText();
    check (j->leaveButton().isArmed() && body == utf8 ("돌아올 때까지 방장 자리가 비어요"),
           utf8 ("말풍선: 방장이고 다른 사람이 있으면 \"돌아올 때까지 방장 자리가 비어요\" (") + body + ")");
    click (j->leaveButton());
}

void UiSelfTest::leaveStep2()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    const auto& state = core.appStore().state();
    // Without a current room or a known user there is no host to compare, and that counts as not
    // being the host.
    const bool notHost = ! state.currentRoom.has_value() || ! state.me.has_value() || state.currentRoom->hostId != state.me->id;
    auto& tip = j->leaveTip();
    check (notHost && j->leaveButton().isArmed() && tip.isVisible() && tip.titleText() == utf8 ("한 번 더 누르면 나가요")
               && tip.bodyText().isEmpty(),
           utf8 ("방장이 아니면 둘째 줄 없음 (") + tip.bodyText() + ")");
    click (j->leaveButton());
}

//==============================================================================
void UiSelfTest::addEnterHostRoomSteps (std::shared_ptr<juce::String> target)
{
    // The id in target is read when the step runs. Calling this twice with one pointer, as the
    // kick and close steps do, hands the second pick the room the first one entered. An empty pick
    // leaves target as it was.
    addStep ([this, target] {
        const auto id = pickJoinableRoom (false, { *target });
        if (id.isEmpty())
            return;
        *target = id;
        if (auto* hc = core.homeController())
            hc->joinRoom (id, [] (auto) {});
    }, 0);
    addWait (utf8 ("가짜 방장의 방에 들어감"), [this] { return roomScreenShown(); }, 6000);
    // A step without work, there only for its 300 ms pause after the room screen appears.
    addStep ({}, 300);
}

namespace
{
bool minimised (const UiSelfTest& t)
{
    auto* r = t.root();
    return r != nullptr && r->isJamMinimised();
}

juce::Component* openConfirm (const UiSelfTest& t)
{
    auto* h = t.home();
    return h != nullptr ? h->openConfirm() : nullptr;
}

// Does nothing when the parent or the button is missing; the check or wait in a later step is what
// reports it.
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
    // The plain join label is tried first. A null result means neither button is there yet, which
    // the caller's wait uses as its condition.
    auto* b = UiSelfTest::findButtonByText (*p, utf8 ("참여"));
    return b != nullptr ? b : UiSelfTest::findButtonByText (*p, utf8 ("요청"));
}

/** The texts of the showing buttons with a text under the component, left to right. */
juce::StringArray shownButtonTexts (juce::Component& under)
{
    std::vector<juce::Button*> found;
    // A std::function held by reference so that the lambda can call itself. It goes through all
    // levels, since the buttons may sit inside nested panels, and skips hidden buttons and those
    // without text.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isShowing() && b->getButtonText().isNotEmpty())
                found.push_back (b);
            collect (*child);
        }
    };
    collect (under);
    // Child order in JUCE is stacking order, not position. Screen x is used because the buttons
    // can have different parents, whose local coordinates do not compare.
    std::stable_sort (found.begin(), found.end(),
                      [] (juce::Button* a, juce::Button* b) { return a->getScreenX() < b->getScreenX(); });
    juce::StringArray texts;
    for (auto* b : found)
        texts.add (b->getButtonText());
    return texts;
}

// The order matters: this is compared with the left-to-right list from shownButtonTexts, so
// swapped buttons fail the check.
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

// The groups depend on their order. The first ends at home; the second ends inside a new room,
// which the third and fourth go on using minimised; the fourth leaves it, so the last starts from
// home again. The steps hold shared by pointer, which keeps it alive until they have run.
void UiSelfTest::addMinimizeTests()
{
    auto shared = std::make_shared<Minimize>();
    addSection (utf8 ("5 최소화: 상태 유지"));
    addMinimizeKeepsStateSteps (shared);
    addSection (utf8 ("5 최소화: 다른 방 확인 모달"));
    addMinimizeOtherRoomConfirmSteps (shared);
    addSection (utf8 ("5 최소화: 친구 참여·코드로 입장"));
    addMinimizeFriendAndCodeSteps();
    addSection (utf8 ("5 최소화: 머리말 방 만들기 숨김"));
    addMinimizeCreateRoomHiddenSteps();
    addSection (utf8 ("5 최소화: 내보내짐·방 닫힘"));
    addMinimizeKickAndCloseSteps (shared);
}

/** Chat, draft, monitor and scroll survive minimising; the sidebar's room entry brings the room back. */
void UiSelfTest::addMinimizeKeepsStateSteps (std::shared_ptr<Minimize> shared)
{
    addEnterRoomSteps (true);
    addStep ([this] {
        auto* j = jam();
        auto* session = core.jamSession();
        if (! expect (j != nullptr && session != nullptr, utf8 (jamText)))
            return;
        // Forty messages make the list long enough to scroll. In a short list the viewport would
        // clamp the position of 120 set below, and the later comparison would prove little.
        for (int i = 1; i <= 40; ++i)
            session->chat().send (utf8 ("자가 테스트 메시지 ") + num (i));
        // Gives the chat input the keyboard focus, so the text typed in the next step lands there.
        click (j->chatPanel().input);
    }, 300);
    addStep ([this] { typeText (utf8 ("draft 쓰는 중")); }, 150);
    addStep ([this] {
        auto* r = root();
        auto* dock = r != nullptr ? r->audioDock() : nullptr;
        if (! expect (dock != nullptr, utf8 ("카드 묶음")))
            return;
        // Folds the monitor panel; minimizeStep6 expects to find it closed.
        if (auto* b = findFirstButton (dock->getMonitorCard()))
            click (*b);
    }, 700);
    addStep ([this] {
        if (auto* j = jam(); expect (j != nullptr, utf8 (jamText)))
            j->chatPanel().viewport.setViewPosition (0, 120);
    }, 150);
    // Must stay the last step before minimising: later steps compare with exactly what it records,
    // including the draft, the scroll position and the message count.
    addStep ([this, shared] { minimizeStep6 (*shared); }, 150);
    addMinimizeRoomSteps();
    // Works while the room is hidden: it posts two chat notices and a toast. minimizeStep3 then
    // measures that toast, and minimizeStep1 counts the notices after the return.
    addStep ([this, shared] { minimizeStep8 (*shared); }, 300);
    addStep ([this] { minimizeStep3(); }, 0);
    addClickSidebarItem (utf8 ("자가 테스트 방"));
    addWait (utf8 ("참여 중 항목을 누르면 합주 화면"), [this] {
        auto* j = jam();
        return ! minimised (*this) && j != nullptr && j->isShowing();
    }, 4000);
    addStep ([this, shared] { minimizeStep1 (*shared); }, 150);
    // Arming press and leaving press, 150 ms apart so that the button is still armed for the
    // second.
    addStep ([this] { clickLeaveButton(); }, 150);
    addStep ([this] { clickLeaveButton(); }, 0);
    addWait (utf8 ("합주 화면에서 두 번 눌러 나감"), [this] { return atHome(); }, 4000);
}

/** Entering another room while minimised asks first; Esc and a click outside cancel, the
    confirm button leaves and enters the new room on its room screen. */
void UiSelfTest::addMinimizeOtherRoomConfirmSteps (std::shared_ptr<Minimize> shared)
{
    // Picks the card afresh each time, because the list may have changed since the last try, and
    // stores its id in target. The wait at the end compares the entered room with the latest pick.
    auto clickTarget = [this, shared] {
        if (auto* card = minimizeStep5 (*shared))
            clickRoomCard (*card);
    };
    addEnterRoomSteps (false);
    addMinimizeRoomSteps();
    // minimizeStep5 passes over cards that are not showing, so the public rooms page has to be
    // open first.
    addClickSidebarItem (utf8 ("공개 방"));
    addStep ([this] {
        auto* r = root();
        check (r != nullptr && r->homeSection() == 1 && r->homeScreen().isShowing(), utf8 ("공개 방 쪽"));
    }, 150);
    addStep ([this, shared] {
        auto* card = minimizeStep5 (*shared);
        check (card != nullptr, utf8 ("바로 입장할 공개 방"));
        if (card != nullptr)
            clickRoomCard (*card);
    }, 150);
    // Checks the dialog and presses Esc; the effect of Esc is checked at the start of the next
    // step, after the pause.
    addStep ([this] { minimizeStep7(); }, 300);
    addStep ([this, clickTarget] {
        check (openConfirm (*this) == nullptr && inRoom() && minimised (*this), utf8 ("Esc = 취소 (방 그대로)"));
        clickTarget();
    }, 300);
    addStep ([this] {
        // The confirm component reaches beyond its visible box, so a press at (8, 8), near its
        // corner, counts as a click outside.
        if (auto* c = openConfirm (*this))
            click (*c, { 8, 8 });
    }, 300);
    addStep ([this, clickTarget] {
        check (openConfirm (*this) == nullptr && inRoom(), utf8 ("바깥 클릭 = 취소"));
        clickTarget();
    }, 300);
    addStep ([this] { clickButtonIn (*this, openConfirm (*this), "나가고 들어가기"); }, 0);
    // Being in a room is not enough, since the old one would satisfy that before the switch. The
    // id must match the picked room and its screen must be showing.
    addWait (utf8 ("나간 뒤 다른 방으로"), [this, shared] {
        auto* j = jam();
        return inRoom() && currentRoomId() == *shared->target && j != nullptr && j->isShowing();
    }, 6000);
    addStep ([this] {
        auto* h = home();
        check (! minimised (*this) && h != nullptr && ! h->isRoomBarShown(), utf8 ("새 방은 합주 화면으로 (최소화 아님)"));
    }, 150);
}

/** Joining a friend's room and entering by code while minimised ask first; cancelling keeps the
    room, and Esc closes the confirm before the code dialog. */
void UiSelfTest::addMinimizeFriendAndCodeSteps()
{
    // Starts in the room the previous group entered, and stays in it to the end because each
    // confirm is cancelled.
    addMinimizeRoomSteps();
    addStep ([this] { minimizeStep4(); }, 0);
    addWait (utf8 ("프로필 창에 참여·요청"), [this] { return profileJoinButton (*this) != nullptr; }, 4000);
    addStep ([this] {
        if (auto* b = profileJoinButton (*this))
            click (*b);
    }, 300);
    addStep ([this] {
        auto* c = openConfirm (*this);
        check (c != nullptr && shownButtonTexts (*c) == confirmButtons(), utf8 ("친구 참여 → 확인 모달"));
        clickButtonIn (*this, c, "취소");
    }, 300);
    addStep ([this] {
        check (openConfirm (*this) == nullptr && inRoom() && minimised (*this), utf8 ("취소: 방 그대로"));
        if (auto* h = home())
            h->openJoinCodeModal();
    }, 300);
    // No field is clicked first, so the code dialog has to take the keyboard focus itself when it
    // opens.
    addStep ([this] { typeText ("W3R9PV"); }, 200);
    addStep ([this] {
        auto* h = home();
        clickButtonIn (*this, h != nullptr ? h->openModal() : nullptr, "입장");
    }, 300);
    addStep ([this] {
        auto* c = openConfirm (*this);
        check (c != nullptr && shownButtonTexts (*c) == confirmButtons() && codeModalOpen (*this), utf8 ("코드로 입장 → 코드 창 위에 확인 모달"));
        pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    }, 300);
    addStep ([this] {
        // Esc closes one layer at a time: the first press takes only the confirm, the second, sent
        // below, takes the code dialog.
        check (openConfirm (*this) == nullptr && codeModalOpen (*this), utf8 ("Esc: 확인 모달만 닫힘 (코드 창은 남음)"));
        pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    }, 300);
    addStep ([this] {
        auto* h = home();
        check (h != nullptr && h->openModal() == nullptr && inRoom() && minimised (*this), utf8 ("한 번 더 Esc: 코드 창 닫힘, 방 그대로"));
    }, 150);
}

/** The header's create room icon hides while in a room and comes back, opening its dialog, outside one. */
void UiSelfTest::addMinimizeCreateRoomHiddenSteps()
{
    addMinimizeRoomSteps();
    addClickSidebarItem (utf8 ("공개 방"));
    addStep ([this] {
        auto* h = home();
        check (inRoom() && minimised (*this) && h != nullptr && ! h->createRoomIcon().isVisible(), utf8 ("방에 있으면 머리말 방 만들기 없음"));
        // Leaves through the controller, so neither the room screen nor its two-press button is
        // involved.
        if (auto* hc = core.homeController())
            hc->leaveRoom();
    }, 300);
    addWait (utf8 ("방에서 나감"), [this] {
        auto* h = home();
        return ! inRoom() && h != nullptr && h->isShowing();
    }, 6000);
    addStep ([this] { minimizeStep2(); }, 300);
    addStep ([this] {
        auto* h = home();
        check (h != nullptr && findOfType<CreateRoomModal> (h->openModal()) != nullptr, utf8 ("+ 아이콘 → 방 만들기 창"));
        if (h != nullptr)
            h->closeModals();
    }, 0);
}

/** Being kicked or the host closing the room while minimised takes the bar away with its toast. */
void UiSelfTest::addMinimizeKickAndCloseSteps (std::shared_ptr<Minimize> shared)
{
    // Captured by value in the steps, since this local is gone by the time they run. The texts are
    // string literals, so keeping plain pointers to them is fine.
    auto leftHome = [this] (const char* barText, const char* toastTitle) {
        auto* h = home();
        check (h != nullptr && ! h->isRoomBarShown() && ! minimised (*this) && h->isShowing(), utf8 (barText));
        check (hasToastTitled (utf8 (toastTitle)), utf8 ("\"") + utf8 (toastTitle) + utf8 ("\" 토스트"));
    };
    addEnterHostRoomSteps (shared->target);
    addMinimizeRoomSteps();
    addStep ([this] {
        // Noted before the kick, while currentRoomId() still names this room.
        usedRoomIds.addIfNotAlreadyThere (currentRoomId());
        if (auto* fake = core.fakeServer())
            fake->simulateKick();
    }, 0);
    addWait (utf8 ("최소화 중 내보내짐"), [this] { return ! inRoom(); }, 4000);
    addStep ([leftHome] { leftHome ("내보내지면 막대 사라짐", "방에서 내보내졌어요"); }, 300);
    addEnterHostRoomSteps (shared->target);
    addMinimizeRoomSteps();
    addStep ([this] {
        if (auto* fake = core.fakeServer())
            fake->simulateHostClosesRoom();
    }, 0);
    addWait (utf8 ("최소화 중 방 닫힘"), [this] { return ! inRoom(); }, 4000);
    addStep ([leftHome] { leftHome ("방이 닫히면 막대 사라짐", "방장이 방을 닫았어요"); }, 300);
}

void UiSelfTest::minimizeStep6 (Minimize& m)
{
    auto* dock = expectRoomAndDock();
    if (dock == nullptr)
        return;
    auto* j = jam();
    auto* session = core.jamSession();
    auto& chat = j->chatPanel();
    m.values["room"] = currentRoomId();
    m.values["text"] = chat.input.getText();
    m.values["scroll"] = chat.viewport.getViewPositionY();
    m.values["monOpen"] = dock->isMonitorOpen();
    // Kept as a number so that minimizeStep8 can compare the stages by order; without a session it
    // is 0.
    m.values["phase"] = session != nullptr ? (int) session->state() : 0;
    m.values["msgs"] = session != nullptr ? (int) session->chat().entries.size() : 0;
    check (m.get ("text").toString() == utf8 ("draft 쓰는 중"), utf8 ("채팅 입력에 글을 써 둠"));
    check (! dock->isMonitorOpen(), utf8 ("모니터 패널을 접어 둠"));
    // The room screen has only its members and chat cards; a friends card would be a third.
    int otherCards = 0;
    // The members card is recognised by address and the chat card by its bounds; any other visible
    // Card directly on the screen is counted.
    for (auto* child : j->getChildren())
        if (dynamic_cast<Card*> (child) != nullptr && child->isVisible() && child != &j->membersCardView()
            && child->getBounds() != j->chatCardBounds())
            ++otherCards;
    check (otherCards == 0, utf8 ("방 화면에 친구 패널 없음 (v2.1)"));
    const int chatH = j->chatCardBounds().getHeight();
    // The height is compared only while the chat is open; a closed chat passes.
    check (! j->isChatOpen() || chatH == j->chatColumnHeight(),
           utf8 ("채팅이 반주 위까지 세로 전체 (") + num (chatH) + " / " + num (j->chatColumnHeight()) + ")");
    auto* engine = core.engine();
    // Saved before the mute is switched off below, so that minimizeStep1 can put the user's own
    // setting back.
    m.values["sendMutedBefore"] = engine != nullptr && engine->isSendMuted();
    if (session != nullptr)
    {
        session->setSendMuted (false);
        session->setSelfMonitor (false);
        // Read back after switching it off, so the recorded value is what the session reports, not
        // what was asked for.
        m.values["selfMon"] = session->selfMonitorState();
    }
}

void UiSelfTest::minimizeStep8 (Minimize& m)
{
    auto* session = core.jamSession();
    if (! expect (session != nullptr, utf8 ("합주 세션")))
        return;
    auto* j = jam();
    // The room screen must still exist and only be hidden; its draft and scroll position live in
    // its components and would go with them.
    check (j != nullptr && ! j->isVisible(), utf8 ("합주 화면은 지우지 않고 숨김"));
    check (m.get ("room").toString() == currentRoomId(), utf8 ("방은 그대로"));
    const int before = (int) m.get ("phase"), now = (int) session->state();
    // Connecting may go on while minimised, so a later stage passes and only a step back or idle
    // fails: 2 -> 3 is fine, 3 -> 2 is not.
    check (now != core::JamSession::idle && now >= before,
           utf8 ("오디오 연결 그대로 (단계 ") + num (before) + " -> " + num (now) + ")");
    check (session->selfMonitorState() == (bool) m.get ("selfMon"), utf8 ("셀프 모니터 같음 (끔)"));
    // The number of notices is tied to the + 2 in minimizeStep1; change both together.
    session->postMemberNotice ("u_left_preview", utf8 ("최소화 중 1"));
    session->postMemberNotice ("u_left_preview", utf8 ("최소화 중 2"));
    if (auto* r = root())
        r->showToast (utf8 ("자가 테스트 토스트"), {}, 0, 6000);
}

void UiSelfTest::minimizeStep3()
{
    auto* r = root();
    bool found = false;
    if (r != nullptr)
        for (auto& t : r->toasts())
            if (t->title == utf8 ("자가 테스트 토스트"))
            {
                found = true;
                // The lobby's current-room bar, when it shows, lifts the toasts above it.
                const bool bar = r->homeScreen().isRoomBarShown();
                const int m = SurfaceShadow::margin(), y = t->getY(), h = t->getHeight();
                // The toast's bounds include a shadow margin on each side, so the visible bottom
                // is y + m + (h - 2m). With a root 800 high, h 80 and m 10, the toast must be at y
                // 661 above the bar (661 + 10 + 60 + 69 = 800), or at 718 without it.
                check (r->getHeight() == y + m + std::max (0, h - 2 * m) + (bar ? 69 : 12),
                       utf8 (bar ? "토스트 아래 여백 69 (방 막대 위)" : "토스트 아래 여백 12 (막대 없음)"));
            }
    check (found, utf8 ("토스트가 뜸"));
    auto* session = core.jamSession();
    if (! expect (session != nullptr, utf8 ("합주 세션")))
        return;
    // Switched on only after minimizeStep8 has seen it off; minimizeStep1 then expects it to be
    // still on after the return.
    session->setSelfMonitor (true);
    check (session->selfMonitorState(), utf8 ("최소화 중 셀프 모니터 켬 → 들림"));
}

void UiSelfTest::minimizeStep1 (Minimize& m)
{
    auto* dock = expectRoomAndDock();
    if (dock == nullptr)
        return;
    auto* j = jam();
    auto* r = root();
    auto* session = core.jamSession();
    auto& chat = j->chatPanel();
    // The root is not null here: the dock came from it, and a missing dock has already ended the
    // step.
    check (! r->homeScreen().isVisible() && ! r->homeScreen().isRoomBarShown(), utf8 ("돌아오면 홈 숨김"));
    check (session != nullptr && session->chat().unread == 0, utf8 ("돌아오면 새 채팅 읽음"));
    check (chat.input.getText() == m.get ("text").toString(), utf8 ("입력 중인 글 그대로"));
    const int before = (int) m.get ("scroll"), now = chat.viewport.getViewPositionY();
    // One pixel of drift is allowed: 120 -> 121 passes, 120 -> 122 does not.
    check (std::abs (now - before) < 2, utf8 ("채팅 스크롤 그대로 (") + num (before) + " -> " + num (now) + ")");
    check (dock->isMonitorOpen() == (bool) m.get ("monOpen"), utf8 ("접기 상태 그대로"));
    check (session != nullptr && (int) session->chat().entries.size() == (int) m.get ("msgs") + 2,
           utf8 ("최소화 중 받은 채팅이 목록에"));
    check (session != nullptr && session->selfMonitorState(), utf8 ("돌아와도 셀프 모니터 같음 (켬)"));
    // Puts back what the test changed: self monitoring goes off and the send mute returns to the
    // value from before minimising.
    if (session != nullptr)
    {
        session->setSelfMonitor (false);
        session->setSendMuted ((bool) m.get ("sendMutedBefore"));
    }
}

// Returns the first showing card whose room can be entered at once and notes its id in target.
// With no such card it returns null and target keeps its earlier id.
juce::Component* UiSelfTest::minimizeStep5 (Minimize& m)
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
        // An absent host's seat stays reserved. With capacity 4 and the host away, others have 3
        // seats, so a room with 3 members is full for them; the host may still enter it.
        const int seats = room.capacity - (room.hostPresent ? 0 : 1);
        if (room.isApprovalRoom() || ! (room.hostId == myId || room.memberCount < seats) || room.id == currentRoomId())
            continue;
        *m.target = room.id;
        return card;
    }
    return nullptr;
}

bool UiSelfTest::minimizeStep7()
{
    auto* h = home();
    auto* c = h != nullptr ? h->openConfirm() : nullptr;
    check (c != nullptr, utf8 ("'바로 입장' → 확인 모달"));
    const auto buttons = c != nullptr ? shownButtonTexts (*c) : juce::StringArray();
    // On a mismatch the label also lists the buttons that were found, which makes the failure
    // readable on its own.
    check (buttons == confirmButtons(), utf8 ("[취소] [나가고 들어가기]") + (buttons == confirmButtons() ? juce::String() : " (" + buttons.joinIntoString (", ") + ")"));
    return pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
}

void UiSelfTest::minimizeStep4()
{
    const auto& state = core.appStore().state();
    // Uses only the first friend who is in a room other than the current one; the failing check
    // after the loop is reached when there is none.
    for (const auto& f : state.friends)
    {
        if (f.status != "in_room" || ! f.room.has_value() || f.room->id == currentRoomId())
            continue;
        const auto name = core::displayName (f.user);
        auto* r = root();
        // Empty bounds mean the sidebar has no place to click for this name, and the profile is
        // then opened directly through the home screen.
        const auto b = r != nullptr ? r->sidebar().itemBounds (name) : juce::Rectangle<int>();
        if (b.getWidth() > 0 && b.getHeight() > 0)
            click (r->sidebar(), b.getCentre());
        else if (auto* h = home())
            h->showProfile (f.user);
        return;
    }
    check (false, utf8 ("다른 방에서 합주 중인 친구"));
}

void UiSelfTest::minimizeStep2()
{
    auto* h = home();
    if (! expect (h != nullptr, utf8 ("홈 화면")))
        return;
    auto& icon = h->createRoomIcon();
    const auto b = icon.getBounds();
    const int inset = h->headerRightInset();
    auto* tooltip = dynamic_cast<juce::SettableTooltipClient*> (&icon);
    // As with the leave bubble, alignment goes by the icon and not the button: x + 22 for a width
    // of 32. With a home screen 1000 wide and an inset of 24, x must be 954.
    const bool ok = icon.isVisible() && tooltip != nullptr && tooltip->getTooltip() == utf8 ("방 만들기") && b.getWidth() == 32
                    && b.getHeight() == 32 && b.getX() + 10 + std::max (0, b.getWidth() - 20) == h->getWidth() - inset;
    check (ok, utf8 ("방 밖: 머리말 방 만들기 아이콘 32×32, 자리 오른쪽 ") + num (inset) + utf8 (", 툴팁 (") + boundsText (b) + ")");
    // Pressed even when the check above failed; the next step looks for the create room dialog
    // this opens.
    click (icon);
}

} // namespace ravu::ui
