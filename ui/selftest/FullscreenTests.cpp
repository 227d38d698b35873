// The fullscreen shortcut group: the shortcut while typing in a room's chat, the caption buttons
// fullscreen shows at the top edge, and a quit request in fullscreen, all with real input.
#include "ui/selftest/FullscreenTests.h"

#include "core/base/Text.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
} // namespace

void FullscreenTests::build (UiSelfTest& t) { std::make_shared<FullscreenTests> (t)->addSteps(); }

// Both systems share the start: enter a room, record its state, type in the chat, press the
// shortcut and check. Windows then goes on to the caption buttons and the quit request, while the
// Mac only logs the focus after two more presses.
void FullscreenTests::addSteps()
{
    addSection (utf8 ("전체 화면 단축키"));
    const auto os = juce::SystemStats::getOperatingSystemName();
    isWindows = os.startsWith ("Windows");
    isMac = os.startsWith ("Mac");
    // On other systems the group adds just this one note and no checks.
    if (! isWindows && ! isMac)
    {
        step ([this] { info (utf8 ("fullscreen: 맥·윈도우가 아니라 건너뜀")); }, 0);
        return;
    }
    // The Mac gets the longer delay, as its change to fullscreen is animated.
    const int shortcutDelay = isMac ? 2200 : 900;
    auto shortcut = [this] {
        if (isWindows)
            winframe::sendKey (winframe::f11Key);
        else
            macframe::postKeyEvent (t.mainWindow(), "f", 3);
    };

    t.addEnterRoomSteps (false);
    t.addToastClosedWait();
    // Records the window bounds, room, connection and mute state before the first switch. The
    // later steps compare against these values, so this must run before the shortcut is pressed.
    step ([this] {
        if (auto* pr = t.peer())
            firstBounds = pr->getBounds();
        roomId = t.currentRoomId();
        if (auto* session = core.jamSession())
        {
            connectionState = session->state();
            sendMuted = t.sendMuted();
        }
        else
            expect (false, utf8 ("합주 세션"));
        if (isMac)
            macframe::setTitlebarHidden (1);
    }, 600);
    step ([this] { fullscreenStep4(); }, 300);
    step (shortcut, shortcutDelay);
    step ([this] { fullscreenStep5(); }, 0);

    if (isMac)
    {
        for (const char* label : { "다시 누른 뒤", "한 번 더 누른 뒤" })
        {
            step (shortcut, shortcutDelay);
            step ([this, label] { fullscreenStep2 (utf8 (label)); }, 0);
        }
        return;
    }

    // Moves the real pointer to the point 69, 25 inside the caption buttons, converted to physical
    // pixels, and with press set also clicks there. Nothing happens if the buttons are not found.
    auto restoreButton = [this] (bool press) {
        if (auto* b = t.findWinCaptionButtons())
        {
            const auto at = UiSelfTest::physicalPoint (*b, { 69, 25 });
            winframe::sendMouse (at.x, at.y, press, press);
        }
    };
    step ([this] {
        // The middle of the monitor's top edge: for a monitor at 0, 0 that is 1920 wide, the point
        // 960, 0. Reaching the edge is what brings the hidden caption buttons out.
        const auto m = winframe::probe (t.mainWindow()).monitor;
        winframe::sendMouse (m.getX() + m.getWidth() / 2, m.getY(), false, false);
    }, 500);
    step ([this] {
        auto* b = t.findWinCaptionButtons();
        check (b != nullptr && b->isVisible(), utf8 ("맨 위에 마우스 → 창 버튼이 보인다"));
    }, 0);
    // Hovers first and presses in a separate step, so the button sees the pointer arrive before
    // the click.
    step ([restoreButton] { restoreButton (false); }, 300);
    step ([restoreButton] { restoreButton (true); }, shortcutDelay);
    step ([this] { fullscreenStep1(); }, 300);
    // The restore button has just ended fullscreen, so it is switched on again: the quit request
    // must be tested from fullscreen.
    step (shortcut, shortcutDelay);
    step ([this] {
        check (fullscreenStep7(), utf8 ("F11 다시 → 전체 화면"));
        auto* r = root();
        // The quit request goes to the root's parent, and only if that is a DesktopEditor; under
        // any other parent this part is left out.
        if (auto* hooks = dynamic_cast<engine::DesktopEditor*> (r != nullptr ? r->getParentComponent() : nullptr))
            check (hooks->quitRequested(), utf8 ("끄기 요청"));
    }, 600);
    step ([this] { fullscreenStep6(); }, 0);
}

bool FullscreenTests::fullscreenStep7()
{
    auto* w = t.mainWindow();
    return isWindows ? winframe::isFullscreen (w) : macframe::isFullscreen (w);
}

// Logs the focus on the Mac without checking it.
void FullscreenTests::fullscreenStep2 (const juce::String& label)
{
    if (! isMac)
        return;
    auto* j = jam();
    const bool chatFocused = j != nullptr && j->chatPanel().input.getEditor().hasKeyboardFocus (true);
    info (utf8 ("fullscreen 키 창 (") + label + utf8 ("): 채팅 칸 포커스 ") + (chatFocused ? "1" : "0") + " | " + t.describeFocus());
}

// Switching must not disturb the session: still in the same room, with the connection state and
// mute setting recorded at the start.
void FullscreenTests::fullscreenStep3 (const juce::String& label)
{
    auto* session = core.jamSession();
    check (inRoom() && t.currentRoomId() == roomId && session != nullptr && session->state() == connectionState
               && t.sendMuted() == sendMuted,
           label + utf8 (": 방·연결·송출 그대로"));
}

void FullscreenTests::fullscreenStep4()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 ("합주 화면")))
        return;
    auto& input = j->chatPanel().input;
    input.grabFocus();
    typeText ("hi");
    const bool focused = input.getEditor().hasKeyboardFocus (true);
    // Typing must work on Windows. On a Mac without keyboard focus the text is set directly
    // instead, so that fullscreenStep5 still finds "hi" to compare.
    if (! isMac || focused)
        check (input.getText() == "hi", utf8 ("채팅 입력 칸에 글 넣음 (") + input.getText() + utf8 (", 포커스 ") + (focused ? "1" : "0") + ")");
    else
    {
        info ("fullscreen: chat input has no keyboard focus on this runner; text set directly");
        input.setText ("hi", true);
    }
    if (isMac)
        check (macframe::menuHasFullscreenItem(), utf8 ("메뉴 막대: 보기 > 전체 화면으로 전환 (⌃⌘F)"));
    fullscreenStep2 (utf8 ("전체 화면 전"));
}

void FullscreenTests::fullscreenStep5()
{
    check (fullscreenStep7(), utf8 (isWindows ? "F11 (채팅 입력 중) → 전체 화면" : "⌃⌘F (채팅 입력 중) → 전체 화면"));
    fullscreenStep3 (utf8 ("켤 때"));
    if (auto* j = jam(); expect (j != nullptr, utf8 ("합주 화면")))
    {
        const auto text = j->chatPanel().input.getText();
        check (text == "hi", utf8 ("채팅 입력 중인 글 그대로 (") + text + ")");
    }
    auto* r = root();
    check (r != nullptr && r->chromeKind() == 1, utf8 ("전체 화면 배치 (fullscreen=켜짐)"));
    if (! isWindows)
        return;
    const auto p = winframe::probe (t.mainWindow());
    check (p.client == p.monitor, utf8 ("윈도우 전체 화면: 내용 = 모니터 전체 (작업 표시줄까지) ") + num (p.client.getWidth()) + "x"
                                      + num (p.client.getHeight()));
    auto* b = t.findWinCaptionButtons();
    // Buttons that do not exist count as hidden too.
    check (b == nullptr || ! b->isVisible(), utf8 ("전체 화면: 창 버튼 숨김"));
    check (r != nullptr && r->homeScreen().headerRightInset() == 30, utf8 ("전체 화면: 제목 줄 오른쪽 여백 30 (창 버튼 없음, 본문 카드 12 + 18)"));
}

void FullscreenTests::fullscreenStep1()
{
    check (! fullscreenStep7(), utf8 ("창 버튼 '이전 크기로' → 전체 화면 끝"));
    if (auto* pr = t.peer())
        check (pr->getBounds() == firstBounds, utf8 ("원래 창 자리·크기 ") + UiSelfTest::boundsText (pr->getBounds()));
    fullscreenStep3 (utf8 ("끌 때"));
    // The click on the caption button may have moved the focus, so it is returned to the chat and
    // the next F11 is again pressed while typing.
    if (auto* j = jam())
        j->chatPanel().input.grabFocus();
}

// Runs after the quit request: fullscreen must have ended and the window must be back at its first
// bounds.
void FullscreenTests::fullscreenStep6()
{
    check (! fullscreenStep7(), utf8 ("끌 때: 전체 화면을 풀고 끈다 (다음에 켜면 원래 창)"));
    if (auto* pr = t.peer())
        check (pr->getBounds() == firstBounds, utf8 ("끌 때 저장될 창 크기 = 원래 창 ") + UiSelfTest::boundsText (pr->getBounds()));
}

} // namespace ravu::ui
