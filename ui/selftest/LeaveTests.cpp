// The leave group: the room screen's two-press leave button with its bubble; and the room
// helpers the room groups share.
#include "ui/selftest/LeaveTests.h"
#include "ui/selftest/StepColours.h"

#include "core/base/Text.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
const char* const jamText = "합주 화면";
} // namespace

//==============================================================================
void UiSelfTest::clickLeaveButton()
{
    // The init-statement fetches the screen once, and the click happens just when expect passes,
    // so a missing room screen is reported under its label and not dereferenced.
    if (auto* j = jam(); expect (j != nullptr, utf8 (jamText)))
        click (j->leaveButton());
}

bool UiSelfTest::roomScreenShown() const
{
    auto* j = jam();
    // All three are needed: the store may name a room before its screen exists, and a screen may
    // exist without being visible yet.
    return inRoom() && j != nullptr && j->isShowing();
}

bool UiSelfTest::atHome() const
{
    auto* h = home();
    // This is more than the opposite of roomScreenShown: the store must have dropped the room, the
    // room screen must be destroyed and the home screen must be visible. Half-finished transitions
    // answer false to both.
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

bool UiSelfTest::hasToastTitled (const juce::String& title) const
{
    if (auto* r = root())
        for (auto& t : r->toasts())
            if (t->title == title)
                return true;
    return false;
}

//==============================================================================
void LeaveTests::build (UiSelfTest& t)
{
    // The steps capture a plain this and run after build has returned, so the group has to stay
    // alive until its last step is done.
    auto group = std::make_shared<LeaveTests> (t);
    group->addSteps();
}

void LeaveTests::addSteps()
{
    addSection (utf8 ("4 방 나가기"));
    t.addEnterRoomSteps (true);
    // The numbers in the step names are not the running order, which is 3, 5, 4, 1, 2. The second
    // argument of step is the pause after it, before the next step runs.
    step ([this] { leaveStep3(); }, 150);
    step ([this] { t.clickLeaveButton(); }, 150);
    step ([this] { leaveStep5(); }, 150);
    step ([this] { leaveStep4(); }, 1500);
    // Half-way through the armed time: a step that comes late on a loaded machine still has
    // 1.5 s before the button may disarm.
    step ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 (jamText)))
            return;
        check (j->leaveButton().isArmed() && j->leaveTip().isVisible() && inRoom(), utf8 ("1.5초 뒤: 아직 확인 상태 (말풍선도 보임)"));
    }, 1800);
    // The press in leaveStep4 is now 1500 + 1800 = 3300 ms old, past the 3 s after which the
    // button must have disarmed by itself.
    step ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 (jamText)))
            return;
        check (! j->leaveButton().isArmed() && ! j->leaveTip().isVisible() && inRoom(),
               utf8 ("3초가 지나면 원래대로 (말풍선도 사라짐)"));
    }, 150);
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->simulateJoinRequest();
    }, 0);
    // Without a request in the store the next step has nothing to accept, so it is waited for
    // here.
    wait (utf8 ("입장 요청"), [this] { return ! core.appStore().state().joinRequests.empty(); }, 4000);
    step ([this] {
        const auto& requests = core.appStore().state().joinRequests;
        if (! expect (! requests.empty(), utf8 ("입장 요청")))
            return;
        if (auto* rc = core.roomController())
            rc->acceptJoinRequest (requests.front().id, [] (auto) {});
    }, 0);
    // The bubble's text depends on whether the host is alone, so the second member has to be in
    // the store before the button is pressed.
    wait (utf8 ("두 사람"), [this] {
        const auto& room = core.appStore().state().currentRoom;
        // Either figure may be the one that shows the newcomer, so the larger counts: memberCount
        // 1 with two entries in members gives 2 and passes.
        return room.has_value() && std::max (room->memberCount, (int) room->members.size()) > 1;
    }, 4000);
    step ([this] { t.clickLeaveButton(); }, 150);
    step ([this] { leaveStep1(); }, 0);
    wait (utf8 ("두 번째 클릭으로 나감"), [this] { return t.atHome(); }, 4000);
    // atHome does not look at the room bar, so this step checks separately that it went away with
    // the room.
    step ([this] {
        auto* h = home();
        check (! inRoom() && h != nullptr && ! h->isRoomBarShown(), utf8 ("두 번째 클릭: 방에서 나가 홈"));
    }, 150);
    step ([this] {
        const auto id = t.pickJoinableRoom (false, {});
        // With no room to pick the id is empty and nothing is joined; that shows as the following
        // wait not being met.
        if (auto* hc = core.homeController(); hc != nullptr && id.isNotEmpty())
            hc->joinRoom (id, [] (auto) {});
    }, 0);
    wait (utf8 ("가짜 방장의 방에 들어감"), [this] { return t.roomScreenShown(); }, 6000);
    t.addToastClosedWait();
    step ([this] { t.clickLeaveButton(); }, 300);
    step ([this] { leaveStep2(); }, 0);
    wait (utf8 ("나감"), [this] { return t.atHome(); }, 4000);
}

void LeaveTests::leaveStep3()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    auto& button = j->leaveButton();
    // At scale 2 a 32×32 button gives a 64×64 image, so the pixel coordinates below are twice the
    // button's own.
    const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 2.0f);
    int red = 0;
    // The wide tolerance of 40 per channel takes in icon pixels whose red is blended a little; the
    // alpha test below drops the faint edge pixels.
    auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 40; };
    const auto danger = stepcolour::red;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() > 200 && near (c.getRed(), danger.getRed()) && near (c.getGreen(), danger.getGreen())
                && near (c.getBlue(), danger.getBlue()))
                ++red;
        }
    // Pixel (32, 6) at scale 2 is the button's point (16, 3), the same spot leaveStep5 reads at
    // scale 1: clear at rest, filled once armed.
    const int alpha = image.getPixelAt (32, 6).getAlpha();
    check (! button.isArmed() && red >= 10, utf8 ("평소: 나가기 아이콘 빨강 #D92D20 (") + num (red) + utf8 ("픽셀)"));
    check (alpha < 20, utf8 ("평소: 나가기 면 없음 (위 가운데 불투명도 ") + num (alpha) + ")");
}

void LeaveTests::leaveStep5()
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
    // The pointer may still rest on the button after the click, so the hovered face is accepted
    // too. Black at 4 % takes the red channel from 253 to about 243, well outside the tolerance of
    // 3, so the two faces stay distinct.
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
    // The bounds are compared just for a visible bubble; a hidden one has already failed above,
    // and its position would add nothing.
    if (tip.isVisible())
    {
        const auto b = button.getBounds(), tb = tip.getBounds();
        // The bubble's right edge sits 10 px inside the button's: for a button at x 100 and 32
        // wide, 100 + 10 + 12 = 122, against the button's own right edge at 132. The max keeps a
        // button narrower than 20 from pulling the edge further left.
        check (tb.getY() == b.getBottom() + 6 && tb.getRight() == b.getX() + 10 + std::max (0, b.getWidth() - 20),
               utf8 ("툴팁: 버튼 아래 6, 오른쪽 끝 = 아이콘 자리 (디자인 right:10px)"));
    }
    // This is the press outside the button; leaveStep4 reads its effect after the 150 ms pause.
    click (j->membersCardView(), { 40, 120 });
}

void LeaveTests::leaveStep4()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    auto& button = j->leaveButton();
    check (! button.isArmed() && inRoom(), utf8 ("바깥 클릭: 원래대로"));
    check (! j->leaveTip().isVisible(), utf8 ("바깥 클릭: 말풍선 사라짐"));
    check (button.getTooltip() == utf8 ("방 나가기"), utf8 ("평소 툴팁 \"방 나가기\""));
    // If the outside click failed to disarm the button, the click below would be the second press
    // and leave the room, spoiling the timing steps. Disarming first makes it a first press either
    // way.
    if (button.isArmed())
        button.disarm();
    // Arms the button afresh; the two timing steps that follow count from this press.
    click (button);
}

void LeaveTests::leaveStep1()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    const auto body = j->leaveTip().bodyText();
    // The text is copied out before the click below, which takes the host out of the room.
    check (j->leaveButton().isArmed() && body == utf8 ("돌아올 때까지 방장 자리가 비어요"),
           utf8 ("말풍선: 방장이고 다른 사람이 있으면 \"돌아올 때까지 방장 자리가 비어요\" (") + body + ")");
    click (j->leaveButton());
}

void LeaveTests::leaveStep2()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    const auto& state = core.appStore().state();
    // A missing room or user also counts as not being the host, so this flag alone does not prove
    // membership; the armed button and the bubble are checked beside it.
    const bool notHost = ! state.currentRoom.has_value() || ! state.me.has_value() || state.currentRoom->hostId != state.me->id;
    auto& tip = j->leaveTip();
    check (notHost && j->leaveButton().isArmed() && tip.isVisible() && tip.titleText() == utf8 ("한 번 더 누르면 나가요")
               && tip.bodyText().isEmpty(),
           utf8 ("방장이 아니면 둘째 줄 없음 (") + tip.bodyText() + ")");
    click (j->leaveButton());
}

} // namespace ravu::ui
