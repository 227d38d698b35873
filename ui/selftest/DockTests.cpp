// The audio dock group: the two cards in the room screen and floating over the public rooms, the
// move between them, hit tests through the gap, the send controls, and the repaint economy of
// the meters (only their own cells repaint, the card shadows render once, a fold repaints the
// old shadow).
#include "ui/selftest/DockTests.h"

#include "core/base/Text.h"
#include "ui/selftest/RepaintProbe.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/SurfaceShadow.h"

#include <sstream>

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }

/** The dock's cards without their shadow margin. */
juce::Rectangle<int> drawnRect (const AudioDock& d)
{
    // The dock's bounds carry the shadow margin on all four sides: with a margin of 20, a dock 640
    // wide draws cards over 600. The result is in the parent's coordinates, like getBounds.
    const int m = SurfaceShadow::margin();
    const auto b = d.getBounds();
    return { b.getX() + m, b.getY() + m, juce::jmax (0, b.getWidth() - 2 * m), juce::jmax (0, b.getHeight() - 2 * m) };
}

/** Halfway between the two cards, at the first card's vertical centre, in the root's coordinates. */
juce::Point<int> gapPoint (AudioDock& d)
{
    // The cards' bounds are relative to the dock, so its x counts twice before the halving. With
    // the dock at 100, the first card ending at 300 and the second starting at 309, the result is
    // 809 / 2 = 404, inside the gap from 400 to 409.
    const auto c1 = d.getSendCard().getBounds(), c2 = d.getMonitorCard().getBounds();
    return { (2 * d.getX() + c1.getRight() + c2.getX()) / 2, d.getY() + c1.getCentreY() };
}

bool listScrolls (HomeScreen& h) { return h.roomViewport().getViewHeight() < h.roomList().getHeight(); }

// True for the component itself and for a child at any depth; a null hit counts as outside.
bool within (const juce::Component* found, const juce::Component& c) { return found != nullptr && (found == &c || c.isParentOf (found)); }

// The stream's default format drops trailing zeros, so 0.5 prints as 0.5 and 1 as 1.
juce::String defaultFloat (float v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}
} // namespace

// Samples the dock while it travels between the screens; dockStep2 and the way back judge the
// values afterwards. False means that there was no dock and the stored values are still the older
// ones.
bool DockTests::recordMid()
{
    auto* d = dock();
    if (! t.expect (d != nullptr, utf8 ("카드 묶음")))
        return false;
    midCardRect = drawnRect (*d);
    midShadowAlpha = d->shadowOpacity();
    return true;
}

// The order matters, because the parts share one object's state. The room screen part stores the
// card's place and the session's state, the move to the rooms compares with that place, the send
// part with that state, and the last part puts back the mute and gain taken early on.
void DockTests::build (UiSelfTest& t)
{
    auto group = std::make_shared<DockTests> (t);
    group->addOutsideRoomSteps();
    group->addRoomScreenSteps();
    group->addMoveToRoomsSteps();
    group->addRepaintSteps();
    group->addMoveBackSteps();
    group->addRoundTripSteps();
    group->addSendDuringMoveSteps();
    group->addSmallWindowSteps();
    group->addLeaveSteps();
}

// Starts from a room that is really left, because the dock and its place may only exist while in a
// room.
void DockTests::addOutsideRoomSteps()
{
    t.addSection (utf8 ("내 오디오·모니터: 방 밖에는 없다"));
    step ([this] {
        t.leaveAnyRoom();
    }, 0);
    wait (utf8 ("방 밖 공개 방"), [this] { return leftRoom(); }, 6000);
    t.addToastClosedWait();
    step ([this] { dockStep4(); }, 0);
}

// Enters the room, checks the dock at rest there, then changes the send state from outside the
// card, by key and through the session, and looks whether the card follows.
void DockTests::addRoomScreenSteps()
{
    t.addSection (utf8 ("내 오디오·모니터: 방 화면"));
    t.addEnterRoomSteps (false);
    t.addToastClosedWait();
    step ([this] { dockStep1(); }, 300);
    step ([this] {
        auto* j = t.jam();
        if (! t.expect (j != nullptr, utf8 ("합주 화면")))
            return;
        // Two copies of the same value: sendMutedAtStart is put back by dockStep14, while
        // sendMutedBefore is what dockStep6 compares with after the key press and is read afresh
        // in a later part.
        if (core.jamSession() != nullptr)
            sendMutedAtStart = sendMutedBefore = sendMuted();
        // The key goes to whatever holds the keyboard focus, so the room screen takes it first.
        j->grabKeyboardFocus();
        t.pressKey (juce::KeyPress ('m', juce::ModifierKeys(), 'm'));
    }, 200);
    step ([this] { dockStep6(); }, 900);
    step ([this] {
        // dockStep6 sets −3 dB on the session, not on the fader. The value plus 3 must be within
        // 0.01 of zero, so −2.995 passes and −2.98 doesn't.
        if (auto* d = dock(); t.expect (d != nullptr, utf8 ("카드 묶음")))
            t.check (std::abs (d->getSendFader().getValue() + 3.0f) < 0.01f, utf8 ("바깥에서 바꾼 송출 레벨 → 카드에 0.4초 안에 반영"));
    }, 0);
}

// Clicks over to the rooms, samples the dock on its way, waits for it to arrive and compares the
// three places. Then it tests hits through the gap, hover on a room card behind it and the end of
// the list.
void DockTests::addMoveToRoomsSteps()
{
    t.addSection (utf8 ("내 오디오·모니터: 방 화면 ↔ 공개 방"));
    // The short pause lets recordMid catch the dock partway; if it had already arrived, the strict
    // between checks in dockStep2 would fail.
    step ([this] { dockStep16(); }, 110);
    step ([this] { recordMid(); }, 500);
    addArrivedWait (true, utf8 ("공개 방"));
    step ([this] { dockStep2(); }, 0);
    step ([this] { dockStep15(); }, 0);
    step ([this] { setFolded (true); }, 0);
    t.addRestWait (utf8 ("사이드바 접힘"));
    step ([this] { dockStep7(); }, 200);
    step ([this] {
        // Without a room card behind the gap, dockStep7 has sent no mouse there, so there is
        // nothing to hover.
        if (! gapCardFound)
            return;
        auto* r = t.root();
        auto* d = dock();
        if (r != nullptr && d != nullptr)
        {
            auto* found = r->getComponentAt (gapPoint (*d));
            // The topmost component under the gap may be a child of the room card, so a hover on
            // its parent counts as well.
            if (found != nullptr && found != d)
                t.check (found->isMouseOver (true) || (found->getParentComponent() != nullptr && found->getParentComponent()->isMouseOver (true)),
                       utf8 ("카드 틈에 마우스를 올리면 뒤의 방 카드 위"));
        }
        scrollList (0);
        if (r != nullptr && r->sidebar().isCompact())
            r->sidebar().setCollapsed (false);
    }, 500);
    // A position far beyond the list's height, which the viewport cuts back to the end; dockStep11
    // measures there.
    step ([this] { scrollList (1048576); }, 300);
    step ([this] { dockStep11(); }, 200);
}

// Counts paints on the rooms screen for a second and then traces what a fold of the send card
// repaints. Toasts have to be gone first, since one fading over the window would cause paints of
// its own.
void DockTests::addRepaintSteps()
{
    t.addToastClosedWait();
    step ([this] {
        auto* d = dock();
        if (! t.expect (d != nullptr, utf8 ("카드 묶음")))
            return;
        // The test level stays on through both counts, here and on the room screen, until
        // dockStep12 switches it off.
        d->setTestLevel (true);
        park();
    }, 400);
    step ([this] { dockStep3(); }, 1000);
    step ([this] {
        auto* r = t.root();
        // A toast that came or went during the count may have caused paints, so the count starts
        // over, once, with a new baseline.
        recounting = r != nullptr && (int) r->toasts().size() != toastCount;
        if (recounting)
        {
            t.info (utf8 ("repaint: 토스트가 바뀌어 한 번 더 센다"));
            dockStep3();
        }
        recountStartMs = (juce::int64) juce::Time::getMillisecondCounter();
    }, 0);
    // Passes at once when no recount is needed; otherwise it gives the second count the same 1000
    // ms as the first.
    wait (utf8 ("다시 셈"), [this] {
        return ! recounting || (juce::int64) juce::Time::getMillisecondCounter() - recountStartMs >= 1000;
    }, 3000);
    step ([this] { dockStep5(); }, 0);
    step ([this] {
        auto* d = dock();
        if (! t.expect (d != nullptr, utf8 ("카드 묶음")))
            return;
        // Both the old place and the trace have to be set before the toggle, because the fold
        // changes the card's bounds and starts painting at once.
        oldCardRect = d->getSendCard().getScreenBounds();
        if (probe != nullptr)
            probe->trace ("AudioDock");
        d->togglePanel ("send");
    }, 0);
    t.addRestWait (utf8 ("공개 방 카드 접기"));
    step ([this] { dockStep9(); }, 500);
}

void DockTests::addMoveBackSteps()
{
    // A pause only: dockStep9 has just toggled the send card again, and the dock has to settle
    // before the move back is sampled.
    step ({}, 400);
    step ([this] { dockStep8(); }, 110);
    step ([this] {
        if (! recordMid())
            return;
        auto* r = t.root();
        auto* d = dock();
        auto* j = t.jam();
        // A higher child index is painted later, so the dock must stand behind the room screen in
        // the list to appear in front of it.
        t.check (r != nullptr && j != nullptr && r->getIndexOfChildComponent (d) > r->getIndexOfChildComponent (j),
               utf8 ("돌아가는 중: 카드는 방 화면 위"));
        // The chat card's x is relative to the room screen and is lifted into the root's
        // coordinates, where midCardRect lies. The dock still reaches past the chat's left edge,
        // as it ends 18 px before it at rest.
        if (j != nullptr)
            t.check (j->getX() + j->chatCardBounds().getX() < midCardRect.getRight(),
                   utf8 ("돌아가는 중: 카드가 오른쪽 채팅 영역 위에 겹쳐 보인다"));
    }, 0);
    addArrivedWait (false, utf8 ("방 화면으로 돌아옴"));
    step ([this] {
        dockStep10 (utf8 ("방 화면으로 돌아옴"));
        // Strictly between 0 and 1 shows a fade caught partway, not a shadow that jumps;
        // dockStep10 just above has checked that it ends at exactly 0.
        const float o = midShadowAlpha;
        t.check (o > 0.0f && o < 1.0f, utf8 ("돌아가는 중: 그림자가 서서히 사라진다 (") + juce::String (o, 2) + ")");
        park();
    }, 400);
    step ([this] { dockStep3(); }, 1000);
    step ([this] { dockStep12(); }, 0);
}

// Four trips there and back, the first two with the sidebar open and the last two folded, with the
// full resting checks at both ends. An offset that builds up from trip to trip would show here.
void DockTests::addRoundTripSteps()
{
    for (int i = 0; i < 4; ++i)
    {
        step ([this, i] { setFolded (i >= 2); }, 0);
        t.addRestWait (utf8 ("사이드바 ") + num (i + 1) + utf8 ("번째"));
        step ([this] { dockStep16(); }, 0);
        addArrivedWait (true, utf8 ("공개 방 ") + num (i + 1) + utf8 ("번째"));
        step ([this, i] { dockStep13 (utf8 ("공개 방 ") + num (i + 1) + utf8 ("번째")); }, 0);
        step ([this] { dockStep8(); }, 0);
        addArrivedWait (false, utf8 ("방 화면 ") + num (i + 1) + utf8 ("번째"));
        step ([this, i] { dockStep10 (utf8 ("방 화면 ") + num (i + 1) + utf8 ("번째")); }, 0);
    }
    step ([this] {
        if (auto* r = t.root(); r != nullptr && r->sidebar().isCompact())
            r->sidebar().setCollapsed (false);
    }, 400);
}

// Clicks the send button while the cards are still moving, then again on the rooms screen. The
// mute state has to flip and flip back, for example off, on, off, with the button matching it both
// times.
void DockTests::addSendDuringMoveSteps()
{
    step ([this] { dockStep16(); }, 90);
    step ([this] {
        if (! t.expect (core.jamSession() != nullptr, utf8 ("합주 세션")))
            return;
        // Read afresh, since the M key has changed the state after the value taken on the room
        // screen.
        sendMutedBefore = sendMuted();
        if (auto* d = dock(); t.expect (d != nullptr, utf8 ("카드 묶음")))
            t.click (d->getSendButton());
    }, 450);
    step ([this] {
        auto* session = core.jamSession();
        if (! t.expect (session != nullptr, utf8 ("합주 세션")))
            return;
        // jamState was stored by dockStep1: muting may change only what is sent, not the session's
        // state.
        t.check (sendMuted() != sendMutedBefore && (int) session->state() == jamState,
               utf8 ("전환 중 송출 정지 누름 → 바로 반영, 연결 그대로"));
        if (auto* d = dock())
            checkSendButton (*d, utf8 ("전환 중 송출 정지 누름"));
        if (auto* d = dock())
            t.click (d->getSendButton());
    }, 300);
    step ([this] {
        if (core.jamSession() != nullptr)
            t.check (sendMuted() == sendMutedBefore, utf8 ("공개 방에서 누름 → 같은 상태 (화면 밖 공통 상태)"));
        if (auto* d = dock())
            checkSendButton (*d, utf8 ("공개 방에서 누름"));
    }, 0);
}

void DockTests::addSmallWindowSteps()
{
    step ([this] {
        if (auto* pr = t.peer())
        {
            // Takes 180 off the width and 80 off the height but stops at 1000 by 600: 1280x800
            // becomes 1100x720, and 1100x700 becomes 1000x620. The top left corner stays.
            const auto b = pr->getBounds();
            pr->setBounds (b.withSize (juce::jmax (b.getWidth() - 180, 1000), juce::jmax (b.getHeight() - 80, 600)), false);
        }
    }, 600);
    addArrivedWait (true, utf8 ("작은 창 공개 방"));
    step ([this] { dockStep13 (utf8 ("작은 창 공개 방")); }, 0);
    step ([this] { dockStep8(); }, 0);
    addArrivedWait (false, utf8 ("작은 창 방 화면"));
    step ([this] { dockStep10 (utf8 ("작은 창 방 화면")); }, 0);
    step ([this] {
        if (auto* pr = t.peer())
        {
            const auto b = pr->getBounds();
            pr->setBounds (b.withSize (b.getWidth() + 180, b.getHeight() + 80), false);
        }
    }, 600);
    addArrivedWait (false, utf8 ("창 되돌림"));
    step ([this] { dockStep10 (utf8 ("창 되돌림")); }, 0);
}

void DockTests::addLeaveSteps()
{
    t.addSection (utf8 ("내 오디오·모니터: 방에서 나가면 없어진다"));
    // Two clicks, the first with time to take effect. The second is skipped if the room screen is
    // already gone.
    for (const int pause : { 150, 0 })
        step ([this] {
            if (auto* j = t.jam())
                t.click (j->leaveButton());
        }, pause);
    wait (utf8 ("방에서 나감"), [this] { return leftRoom(); }, 6000);
    step ([this] { dockStep14(); }, 0);
}

// The checks compare exact pixels, so they may only run once the right screen is showing and the
// window is at rest. The rooms side also asks that the room is still joined and merely minimised.
void DockTests::addArrivedWait (bool lobby, const juce::String& name)
{
    wait (name + utf8 (": 카드 묶음 도착"), [this, lobby] {
        auto* r = t.root();
        const bool shown = lobby ? t.inRoom() && r != nullptr && r->isJamMinimised() && r->homeScreen().isShowing()
                                 : r != nullptr && ! r->isJamMinimised() && t.jam() != nullptr && t.jam()->isShowing();
        return shown && t.windowAtRest();
    }, 4000);
}

//==============================================================================
int DockTests::homeListBottomGap() const
{
    // Free space under the lowest card, in the list's own coordinates. The maximum is taken over
    // the cards because the last one needn't be the lowest when they stand in columns. A list 900
    // high whose lowest card ends at 883 gives 17.
    auto* h = home();
    if (h == nullptr)
        return 0;
    int lowest = 0;
    for (auto* card : h->roomCards())
        lowest = juce::jmax (lowest, card->getBottom());
    return h->roomList().getHeight() - lowest;
}

// Adds a note for an item outside the card and for a pair that overlaps, and leaves the text alone
// when the card is in order. ContentCardTests reads the same notes through describeDockCards.
void UiSelfTest::describeDockCard (juce::String& text, juce::Component& card, juce::Component& meterBox, const juce::String& label)
{
    struct Item
    {
        juce::String name;
        juce::Rectangle<int> bounds;
    };
    std::vector<Item> items;
    // Children that start at y 40 or higher up are left out, as are hidden and empty ones. An
    // unnamed child is reported by its class.
    for (auto* c : card.getChildren())
        if (c->isVisible() && c->getWidth() > 0 && c->getHeight() > 0 && c->getY() > 40)
            items.push_back ({ c->getName().isNotEmpty() ? c->getName() : className (*c), c->getBounds() });
    // The meter box is a child of the root and not of the card, so its bounds are first converted
    // into the card's coordinates.
    if (meterBox.isVisible())
        items.push_back ({ "meter", card.getLocalArea (meterBox.getParentComponent(), meterBox.getBounds()) });
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (! card.getLocalBounds().contains (items[i].bounds))
            text << label << " " << items[i].name << utf8 (" 카드 밖 ");
        for (size_t k = i + 1; k < items.size(); ++k)
            if (! items[i].bounds.isEmpty() && ! items[k].bounds.isEmpty() && items[i].bounds.intersects (items[k].bounds))
                text << label << " " << items[i].name << "/" << items[k].name << " ";
    }
}

juce::String UiSelfTest::describeDockCards() const
{
    auto* r = root();
    auto* d = r != nullptr ? r->audioDock() : nullptr;
    // A missing dock gives text as well, so callers that expect an empty string fail instead of
    // passing with nothing measured.
    if (d == nullptr)
        return utf8 ("카드 묶음 없음");
    juce::String text;
    describeDockCard (text, d->getSendCard(), d->getInputBox(), utf8 ("내 오디오"));
    describeDockCard (text, d->getMonitorCard(), d->getOutputBox(), utf8 ("모니터"));
    return text;
}

// Only logs, so that a failed count can be traced to what was painted; the checks are made by
// dockStep5 and dockStep12.
void DockTests::printRepaintCounts (const juce::String& label)
{
    auto* r = root();
    auto* d = r != nullptr ? r->audioDock() : nullptr;
    if (d == nullptr || probe == nullptr)
        return;
    const auto& p = *probe;
    info ("repaint " + label + ": meter " + num (p.meterPaints()) + " dock " + num (p.paintsOf (*d)) + " cards "
          + num (p.paintsOf (d->getSendCard())) + "+" + num (p.paintsOf (d->getMonitorCard())) + " roomcards " + num (p.paints ("RoomCard"))
          + " home " + num (p.paints ("HomeScreen")) + " jam " + num (p.paints ("JamScreen")) + utf8 (" | 미터 칸 안에서만 같이 그려진 것 ")
          + num (p.insideCount()) + " " + p.insideClasses().joinIntoString (",") + utf8 (" | 그려진 것 ") + p.paintedClasses());
}

//==============================================================================
void DockTests::dockStep4()
{
    auto* r = root();
    auto* h = home();
    if (! expect (r != nullptr && h != nullptr, utf8 ("앱 화면")))
        return;
    check (r->audioDock() == nullptr, utf8 ("방 밖: 카드 묶음 없음"));
    const auto slot = h->bottomArea();
    check (! (slot.getWidth() > 0 && slot.getHeight() > 0), utf8 ("방 밖: 카드 자리 없음"));
    // A list that fits its viewport can't show the gap at its end, so this is logged and not
    // counted as a failure.
    if (! listScrolls (*h))
    {
        info (utf8 ("dock: 목록이 짧아 스크롤 없음 (아래 여백 확인 생략)"));
        return;
    }
    const int gap = homeListBottomGap();
    check (gap == 17, utf8 ("방 밖: 목록 아래 여백 = 카드에서 18 (목록 안 ") + num (gap) + ")");
}

// The resting checks on the room screen plus what needs checking only once: stacking order, titles
// and tooltips. It ends by storing the place and session state that later parts compare with.
void DockTests::dockStep1()
{
    auto* r = root();
    if (! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    // The sidebar is opened first, as the later comparison with the rooms screen relies on the
    // place measured here.
    if (r->sidebar().isCompact())
        r->sidebar().setCollapsed (false);
    dockStep10 (utf8 ("방 화면"));
    auto* d = r->audioDock();
    if (d == nullptr)
        return;
    // As siblings above the dock, and opaque, the meters can repaint without the cards beneath
    // them being painted again; the repaint counts later depend on this.
    for (auto* box : { &d->getInputBox(), &d->getOutputBox() })
        check (box->getParentComponent() == r && box->isOpaque() && r->getIndexOfChildComponent (box) > r->getIndexOfChildComponent (d),
               utf8 ("미터 상자: 카드 묶음 바로 위 형제, 불투명"));
    for (auto* box : { &d->getInputBox(), &d->getOutputBox() })
    {
        // An opaque box paints its corners, outside its rounded frame, in the card's surface.
        const auto image = box->createComponentSnapshot (box->getLocalBounds(), false, 1.0f);
        const auto corner = image.isValid() ? image.getPixelAt (0, 0) : juce::Colour();
        check (corner == palette::surface, utf8 ("미터 상자 모서리 = 카드 면 (") + corner.toDisplayString (true) + ")");
    }
    // The dock lies above both screens, so it can travel from one to the other without being
    // covered.
    const int di = r->getIndexOfChildComponent (d);
    check (di > r->getIndexOfChildComponent (jam()) && di > r->getIndexOfChildComponent (home()), utf8 ("카드 묶음: 방 화면·홈 위"));
    const auto titles = d->getSendCard().getTitle() + " / " + d->getMonitorCard().getTitle();
    check (titles == utf8 ("내 오디오 / 모니터"), utf8 ("카드 제목 ") + titles);
    const auto tips = d->getInputBox().meter.getTooltip() + " / " + d->getOutputBox().meter.getTooltip();
    check (tips == utf8 ("입력 미터 / 출력 미터"), utf8 ("미터 이름 ") + tips);
    const juce::StringArray controlTips { d->getSendButton().getTooltip(), d->getMuteAllButton().getTooltip(), d->getSendFader().getTooltip(),
                                          d->getSendFader().getHelpText(), d->getMasterFader().getTooltip(), d->getMasterFader().getHelpText() };
    // In the same order as controlTips, since the arrays are compared entry by entry; the faders
    // appear twice, for tooltip and help text.
    const juce::StringArray wantTips { utf8 ("다른 사람에게 보내는 내 소리"), utf8 ("내가 듣는 모든 소리"), utf8 ("송출 레벨 · 더블클릭하면 0 dB"),
                                       utf8 ("송출 레벨 · 더블클릭하면 0 dB"), utf8 ("마스터 볼륨 · 더블클릭하면 0 dB"), utf8 ("마스터 볼륨 · 더블클릭하면 0 dB") };
    check (controlTips == wantTips, utf8 ("카드 툴팁·도움말 ") + controlTips.joinIntoString (" / "));
    roomCardRect = drawnRect (*d);
    if (auto* session = core.jamSession())
        jamState = (int) session->state();
}

// Compares three places: the one on the room screen from dockStep1, the one on the way from
// recordMid, and the one now. So it needs the dock to have arrived.
void DockTests::dockStep2()
{
    dockStep13 (utf8 ("공개 방"));
    auto* r = root();
    auto* d = r != nullptr ? r->audioDock() : nullptr;
    if (d == nullptr)
        return;
    homeCardRect = drawnRect (*d);
    const auto &room = roomCardRect, &mid = midCardRect, &rooms = homeCardRect;
    info ("dock flip to rooms: room " + UiSelfTest::boundsText (room) + " mid " + UiSelfTest::boundsText (mid) + " shadow " + defaultFloat (midShadowAlpha) + " rooms "
          + UiSelfTest::boundsText (rooms));
    // The lobby's current-room bar lifts the lobby's slot; the move then only has to stay between.
    if (room.getBottom() == rooms.getBottom())
        check (mid.getBottom() == room.getBottom(), utf8 ("전환 중: 바닥 그대로"));
    else
    {
        info (utf8 ("dock: 두 화면의 바닥이 다름 (방 화면 ") + num (room.getBottom()) + utf8 (", 공개 방 ") + num (rooms.getBottom())
              + utf8 (", 방 막대 ") + (home() != nullptr && home()->isRoomBarShown() ? "1" : "0") + utf8 ("): 바닥도 같이 옮긴다"));
        // The bounds are strict, as being equal to an end would mean that the move hadn't begun or
        // was over: between bottoms of 740 and 782 only 741 to 781 pass.
        const int lo = juce::jmin (room.getBottom(), rooms.getBottom()), hi = juce::jmax (room.getBottom(), rooms.getBottom());
        check (mid.getBottom() > lo && mid.getBottom() < hi, utf8 ("전환 중: 바닥이 두 화면 사이 (") + num (mid.getBottom()) + ")");
    }
    if (room.getX() == rooms.getX())
    {
        // With a common left edge only the width may change during the move. With different ones
        // the left edge travels too, and that is only logged.
        check (mid.getX() == room.getX(), utf8 ("전환 중: 왼쪽 끝 그대로"));
        const int lo = juce::jmin (room.getWidth(), rooms.getWidth()), hi = juce::jmax (room.getWidth(), rooms.getWidth());
        check (mid.getWidth() > lo && mid.getWidth() < hi, utf8 ("전환 중: 폭만 두 화면 사이 (") + num (mid.getWidth()) + ")");
    }
    else
        info (utf8 ("dock: 두 화면의 왼쪽 끝이 다름 (방 화면 ") + num (room.getX()) + utf8 (", 공개 방 ") + num (rooms.getX())
              + utf8 ("): 왼쪽 끝도 같이 옮긴다"));
    check (midShadowAlpha > 0.0f && midShadowAlpha < 1.0f, utf8 ("전환 중: 그림자가 서서히 생긴다 (") + juce::String (midShadowAlpha, 2) + ")");
}

// The dock's resting checks over the public rooms, run after every arrival there. Places are
// compared in the root's coordinates, hence the home screen's position added to its areas.
void DockTests::dockStep13 (const juce::String& label)
{
    auto* r = root();
    auto* d = r != nullptr ? r->audioDock() : nullptr;
    check (d != nullptr && d->isVisible(), label + utf8 (": 카드 묶음 보임"));
    auto* h = home();
    if (d == nullptr || h == nullptr)
        return;
    const auto drawn = drawnRect (*d);
    const auto slot = h->bottomArea() + h->getPosition(), body = h->listArea() + h->getPosition();
    check (drawn == slot, label + utf8 (": 카드 자리 = 공개 방 자리 ") + UiSelfTest::boundsText (drawn));
    check (drawn.getX() == body.getX() + 18 && body.getRight() == drawn.getRight() + 18 && body.getBottom() == drawn.getBottom() + 18,
           label + utf8 (": 본문 카드 기준 왼쪽·오른쪽·아래 18 (") + UiSelfTest::boundsText (drawn) + " / " + UiSelfTest::boundsText (body) + ")");
    check (drawn.getHeight() == 92, label + utf8 (": 높이 = 카드 높이"));
    const auto c1 = d->getSendCard().getBounds(), c2 = d->getMonitorCard().getBounds();
    // Only two open cards share the width evenly, as a folded one takes its own. A difference of 1
    // is allowed because an odd width doesn't halve: 801 splits into 401 and 400.
    if (d->isSendOpen() && d->isMonitorOpen())
        check (std::abs (c1.getWidth() - c2.getWidth()) < 2,
               label + utf8 (": 두 카드 같은 폭 (") + num (c1.getWidth()) + " / " + num (c2.getWidth()) + ")");
    check (c2.getX() - c1.getRight() == 9, label + utf8 (": 카드 사이 9"));
    // Compared exactly: at rest the fade has to have reached its end value and not stopped close
    // to it.
    check (d->shadowOpacity() == 1.0f, label + utf8 (": 팝오버 그림자"));
    if (listScrolls (*h))
    {
        const int gap = homeListBottomGap();
        // 18 above the cards, 92 for the cards and 18 below make 128, so the last room can be
        // scrolled clear of the dock.
        check (gap == 128, label + utf8 (": 목록 아래 여백 = 카드 높이 + 위아래 18 (") + num (gap) + ")");
    }
}

// The counterpart of dockStep13 for the room screen. Here the dock ends at the chat area instead
// of the card's right side, has no shadow, and the contents of its cards are checked for overlaps
// too.
void DockTests::dockStep10 (const juce::String& label)
{
    auto* r = root();
    auto* d = r != nullptr ? r->audioDock() : nullptr;
    auto* j = jam();
    check (d != nullptr && d->isVisible() && j != nullptr, label + utf8 (": 방 화면 카드 묶음"));
    if (d == nullptr || j == nullptr)
        return;
    const auto drawn = drawnRect (*d);
    const auto slot = j->dockArea() + j->getPosition(), body = j->bodyCard() + j->getPosition();
    check (drawn == slot, label + utf8 (": 카드 자리 = 방 화면 자리 ") + UiSelfTest::boundsText (drawn));
    check (drawn.getX() == body.getX() + 18 && body.getBottom() == drawn.getBottom() + 18,
           label + utf8 (": 본문 카드 기준 왼쪽 18 · 아래 18 (") + UiSelfTest::boundsText (drawn) + " / " + UiSelfTest::boundsText (body) + ")");
    check (j->getX() + j->chatCardBounds().getX() == drawn.getRight() + 18, label + utf8 (": 오른쪽 = 채팅 영역 왼쪽 - 18"));
    check (d->shadowOpacity() == 0.0f, label + utf8 (": 그림자 없음"));
    const auto cards = t.describeDockCards();
    check (cards.isEmpty(), label + utf8 (": 카드 안 겹침 없음 ") + cards);
}

void DockTests::dockStep6()
{
    auto* r = root();
    auto* d = r != nullptr ? r->audioDock() : nullptr;
    auto* session = core.jamSession();
    if (! expect (d != nullptr, utf8 ("카드 묶음")) || session == nullptr)
        return;
    auto* engine = core.engine();
    // The state is read from the engine, so the button is compared with what is really sent and
    // not with itself. Its text names the next action: while muted it offers to resume.
    const bool muted = engine != nullptr && engine->isSendMuted();
    auto& button = d->getSendButton();
    check (muted != sendMutedBefore && button.isOn() == muted && button.getButtonText() == utf8 (muted ? "송출 재개" : "송출 정지"),
           utf8 ("단축키 M → 카드의 송출 정지 그대로 반영"));
    // Kept before the change so that dockStep14 can put it back. The new level goes through the
    // session, which makes it a change from outside for the card.
    sendGainDbAtStart = session->prefs().sendGainDb;
    session->setSendGainDb (-3.0f);
}

// Goes to the public rooms by their sidebar entry, or by the room screen's own button when the
// sidebar is hidden or the entry has no area to click.
void DockTests::dockStep16()
{
    auto* r = root();
    if (r == nullptr)
        return;
    auto& side = r->sidebar();
    const auto b = side.itemBounds (utf8 ("공개 방"));
    if (side.isVisible() && b.getWidth() >= 1 && b.getHeight() > 0)
        click (side, b.getCentre());
    else if (auto* j = jam())
        click (j->lobbyButton());
}

// The way back into the room: a click on the sidebar entry with the room's title. Without a
// current room or a usable entry the minimised flag is cleared directly.
void DockTests::dockStep8()
{
    auto* r = root();
    if (r == nullptr)
        return;
    const auto& room = core.appStore().state().currentRoom;
    const auto b = room.has_value() ? r->sidebar().itemBounds (room->title) : juce::Rectangle<int>();
    if (b.getWidth() > 0 && b.getHeight() > 0)
        click (r->sidebar(), b.getCentre());
    else
        r->setJamMinimised (false);
}

void DockTests::dockStep15()
{
    auto* r = root();
    auto* d = r != nullptr ? r->audioDock() : nullptr;
    if (! expect (d != nullptr, utf8 ("카드 묶음")))
        return;
    auto& h = r->homeScreen();
    const auto c1 = d->getSendCard().getBounds() + d->getPosition();
    // Three points just beside the cards: in the gap, 8 px left of the first card and 8 px above
    // it. A dock that took clicks there would block the room list behind it.
    for (const auto p : { gapPoint (*d), juce::Point<int> (c1.getX() - 8, c1.getCentreY()), juce::Point<int> (c1.getCentreX(), c1.getY() - 8) })
    {
        auto* found = r->getComponentAt (p);
        check (found != nullptr && ! within (found, *d) && within (found, h),
               utf8 ("카드 틈·바깥 ") + num (p.x) + ", " + num (p.y) + utf8 (" → 뒤의 방 목록이 받는다"));
    }
    auto* onCard = r->getComponentAt (c1.getCentre());
    // A meter box lies over the card as the root's own child, so the card's centre may hit the box
    // instead of the card.
    check (within (onCard, d->getSendCard()) || within (onCard, d->getInputBox()), utf8 ("카드 위는 카드가 받는다"));
}

void DockTests::dockStep7()
{
    // Cleared first, so an early return leaves the hover step without a stale result.
    gapCardFound = false;
    auto* r = root();
    auto* d = r != nullptr ? r->audioDock() : nullptr;
    auto* h = home();
    if (! expect (d != nullptr && h != nullptr, utf8 ("카드 묶음")))
        return;
    const auto gap = gapPoint (*d);
    auto& viewport = h->roomViewport();
    HomeScreen::RoomCard* behind = nullptr;
    // Scrolls down in steps of 12 until a room card lies behind the gap. The end shows when the
    // viewport stops short: with 100 to scroll, asking for 108 gives 100, and the search ends
    // after looking at that last position.
    for (int y = 0; y <= 3999 && behind == nullptr; y += 12)
    {
        viewport.setViewPosition (0, y);
        for (auto* card : h->roomCards())
            if (r->getLocalArea (card->getParentComponent(), card->getBounds()).contains (gap))
                behind = card;
        if (viewport.getViewPositionY() < y)
            break;
    }
    if (behind == nullptr)
    {
        info (utf8 ("dock: 카드 틈 뒤에 오는 방 카드가 없음 (목록이 짧거나 열 사이와 겹침)"));
        return;
    }
    gapCardFound = true;
    check (within (r->getComponentAt (gap), *behind), utf8 ("카드 틈 뒤의 방 카드가 보이고 누름을 받는다"));
    // Leaves the mouse over the gap, and the list at this scroll position, for the hover check in
    // the next step.
    t.sendMouse (gap.toFloat(), 0);
}

void DockTests::dockStep11()
{
    auto* h = home();
    if (h == nullptr || ! listScrolls (*h))
    {
        info (utf8 ("dock: 목록이 짧아 스크롤 없음"));
        return;
    }
    auto* r = root();
    auto* d = r != nullptr ? r->audioDock() : nullptr;
    if (! expect (d != nullptr, utf8 ("카드 묶음")))
        return;
    // The lowest card's bottom in the root's coordinates, so that the current scroll position
    // counts.
    int b = 0;
    for (auto* card : h->roomCards())
        b = juce::jmax (b, r->getLocalArea (card->getParentComponent(), card->getBounds()).getBottom());
    // The cards' top edge without the shadow margin. With the edge at 700 the last room has to end
    // at 682 or higher. The list then goes back to its start.
    const int t = d->getY() + SurfaceShadow::margin();
    check (b <= t - 18, utf8 ("끝까지 내리면 마지막 방 아래 = 카드 위 18 (") + num (b) + " / " + num (t) + ")");
    h->roomViewport().setViewPosition (0, 0);
}

void DockTests::dockStep3()
{
    auto* r = root();
    auto* d = r != nullptr ? r->audioDock() : nullptr;
    if (! expect (d != nullptr, utf8 ("카드 묶음")))
        return;
    if (probe == nullptr)
        probe = std::make_unique<RepaintProbe>();
    // The meters' places are read anew for each count, as the boxes move with the dock between the
    // two screens. The probe itself is created once and used again.
    probe->start ({ d->getInputBox().getScreenBounds(), d->getOutputBox().getScreenBounds() });
    toastCount = (int) r->toasts().size();
}

void DockTests::dockStep5()
{
    printRepaintCounts (utf8 ("공개 방"));
    const int meters = probe != nullptr ? probe->meterPaints() : 0;
    // More than 9 paints in the counted second prove that the meters were running; without that, a
    // count of nothing else painted would say little.
    check (meters > 9, utf8 ("공개 방: 미터는 다시 그린다 (") + num (meters) + ")");
    const auto inside = probe != nullptr ? probe->insideClasses() : juce::StringArray();
    check (probe != nullptr && inside.isEmpty(), utf8 ("공개 방: 미터 칸만 다시 그린다 (같이 그려진 것 ") + inside.joinIntoString (",") + ")");
    // Stopped only after the figures are read, and before the fold that follows causes other
    // paints.
    if (probe != nullptr)
        probe->stopWatching();
    auto* r = root();
    auto* d = r != nullptr ? r->audioDock() : nullptr;
    if (! expect (d != nullptr, utf8 ("카드 묶음")))
        return;
    // Both counters still have to be 1 after the moves and repaints so far, which means that the
    // shadow is drawn from a stored picture.
    check (d->shadowRenderCount (true) == 1 && d->shadowRenderCount (false) == 1,
           utf8 ("그림자: 한 번만 계산 (") + num (d->shadowRenderCount (true)) + ")");
}

void DockTests::dockStep12()
{
    printRepaintCounts (utf8 ("방 화면"));
    auto* r = root();
    auto* d = r != nullptr ? r->audioDock() : nullptr;
    if (! expect (d != nullptr, utf8 ("카드 묶음")) || probe == nullptr)
    {
        // The early way out stops the watching as well, so no later step runs with it still on.
        if (probe != nullptr)
            probe->stopWatching();
        return;
    }
    const auto& p = *probe;
    check (p.meterPaints() > 9, utf8 ("방 화면: 미터는 다시 그린다"));
    // Stricter than dockStep5: besides nothing inside the meter cells, the dock and its two cards
    // must not have been painted at all.
    check (p.insideCount() == 0 && p.paintsOf (*d) == 0 && p.paintsOf (d->getSendCard()) == 0 && p.paintsOf (d->getMonitorCard()) == 0,
           utf8 ("방 화면: 미터 칸만 다시 그린다 (같이 그려진 것 ") + p.insideClasses().joinIntoString (",") + ")");
    probe->stopWatching();
    d->setTestLevel (false);
}

void DockTests::dockStep9()
{
    const int m = SurfaceShadow::margin();
    const auto o = oldCardRect;
    auto* r = root();
    const auto w = r != nullptr ? r->getScreenBounds() : juce::Rectangle<int>();
    // The strip where the old card's shadow fell below it, cut to the window. With the card's
    // bottom at 792, a margin of 20 and the window ending at 800, it is 8 high. The painted area
    // may be larger but has to cover it.
    const int left = juce::jmax (o.getX(), w.getX()), top = juce::jmax (o.getBottom(), w.getY());
    const int width = juce::jmin (o.getRight(), w.getRight()) - left, height = juce::jmin (w.getBottom(), o.getBottom() + m) - top;
    const auto strip = width < 0 || height < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, width, height);
    const auto painted = probe != nullptr ? probe->tracedArea() : juce::Rectangle<int>();
    info ("dock fold repaint: old card " + UiSelfTest::boundsText (o) + " shadow below " + UiSelfTest::boundsText (strip) + " dock painted " + UiSelfTest::boundsText (painted));
    check (painted.getX() <= strip.getX() && painted.getY() <= strip.getY() && painted.getRight() >= strip.getRight()
               && painted.getBottom() >= strip.getBottom(),
           utf8 ("공개 방 카드 접기: 이전 카드 아래 그림자 자리까지 다시 그린다 (") + UiSelfTest::boundsText (painted) + ")");
    if (probe != nullptr)
        probe->trace ({});
    // Toggles the send card a second time, so the following parts find it as it was before the
    // fold.
    if (auto* d = r != nullptr ? r->audioDock() : nullptr)
        d->togglePanel ("send");
}

void DockTests::dockStep14()
{
    auto* r = root();
    auto* h = home();
    if (! expect (r != nullptr && h != nullptr, utf8 ("앱 화면")))
        return;
    const auto slot = h->bottomArea();
    check (r->audioDock() == nullptr && ! (slot.getWidth() > 0 && slot.getHeight() > 0), utf8 ("나가면 카드 묶음·자리 없음"));
    if (listScrolls (*h))
        check (homeListBottomGap() == 17, utf8 ("나가면 목록 아래 여백 = 카드에서 18 (목록 안 17)"));
    // The meter boxes are the root's own children, so they have to be removed along with the dock
    // and don't go by themselves.
    for (auto* child : r->getChildren())
        check (dynamic_cast<MeterBox*> (child) == nullptr, utf8 ("미터 상자 남지 않음"));
    if (auto* session = core.jamSession())
    {
        // If a session is still there, it gets back the mute state and gain from before the M key
        // and the −3 dB change.
        session->setSendMuted (sendMutedAtStart);
        session->setSendGainDb (sendGainDbAtStart);
    }
    probe.reset();
}

} // namespace ravu::ui
