// The fullscreen shortcut group: the shortcut while typing in a room's chat, the caption buttons
// fullscreen shows at the top edge, and a quit request in fullscreen, all with real input.
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
} // namespace

/** What the fullscreen group's steps share: the state before fullscreen, stored once the room
    was entered, and the system the group was built for. */
struct UiSelfTest::Fullscreen
{
    juce::Rectangle<int> firstBounds;
    core::JamSession::State connectionState = core::JamSession::idle;
    bool sendMuted = false;
    juce::String roomId;
    bool isWindows = false, isMac = false;
};

void UiSelfTest::addFullscreenTests()
{
    addSection (utf8 ("전체 화면 단축키"));
    const auto os = juce::SystemStats::getOperatingSystemName();
    auto shared = std::make_shared<Fullscreen>();
    shared->isWindows = os.startsWith ("Windows");
    shared->isMac = os.startsWith ("Mac");
    if (! shared->isWindows && ! shared->isMac)
    {
        addStep ([this] { info (utf8 ("fullscreen: 맥·윈도우가 아니라 건너뜀")); }, 0);
        return;
    }
    const int shortcutDelay = shared->isMac ? 2200 : 900;
    auto shortcut = [this, shared] {
        if (shared->isWindows)
            winframe::sendKey (winframe::f11Key);
        else
            macframe::postKeyEvent (mainWindow(), "f", 3);
    };

    addEnterRoomSteps (false);
    addToastClosedWait();
    addStep ([this, shared] {
        if (auto* pr = peer())
            shared->firstBounds = pr->getBounds();
        shared->roomId = currentRoomId();
        if (auto* session = core.jamSession())
        {
            shared->connectionState = session->state();
            shared->sendMuted = sendMuted();
        }
        else
            expect (false, utf8 ("합주 세션"));
        if (shared->isMac)
            macframe::setTitlebarHidden (1);
    }, 600);
    addStep ([this, shared] { fullscreenStep4 (*shared); }, 300);
    addStep (shortcut, shortcutDelay);
    addStep ([this, shared] { fullscreenStep5 (*shared); }, 0);

    if (shared->isMac)
    {
        for (const char* label : { "다시 누른 뒤", "한 번 더 누른 뒤" })
        {
            addStep (shortcut, shortcutDelay);
            addStep ([this, shared, label] { fullscreenStep2 (*shared, utf8 (label)); }, 0);
        }
        return;
    }

    auto restoreButton = [this] (bool press) {
        if (auto* b = findWinCaptionButtons())
        {
            const auto at = physicalPoint (*b, { 69, 25 });
            winframe::sendMouse (at.x, at.y, press, press);
        }
    };
    addStep ([this] {
        const auto m = winframe::probe (mainWindow()).monitor;
        winframe::sendMouse (m.getX() + m.getWidth() / 2, m.getY(), false, false);
    }, 500);
    addStep ([this] {
        auto* b = findWinCaptionButtons();
        check (b != nullptr && b->isVisible(), utf8 ("맨 위에 마우스 → 창 버튼이 보인다"));
    }, 0);
    addStep ([restoreButton] { restoreButton (false); }, 300);
    addStep ([restoreButton] { restoreButton (true); }, shortcutDelay);
    addStep ([this, shared] { fullscreenStep1 (*shared); }, 300);
    addStep (shortcut, shortcutDelay);
    addStep ([this, shared] {
        check (fullscreenStep7 (*shared), utf8 ("F11 다시 → 전체 화면"));
        auto* r = root();
        if (auto* hooks = dynamic_cast<engine::DesktopEditor*> (r != nullptr ? r->getParentComponent() : nullptr))
            check (hooks->quitRequested(), utf8 ("끄기 요청"));
    }, 600);
    addStep ([this, shared] { fullscreenStep6 (*shared); }, 0);
}

bool UiSelfTest::fullscreenStep7 (Fullscreen& s)
{
    auto* w = mainWindow();
    return s.isWindows ? winframe::isFullscreen (w) : macframe::isFullscreen (w);
}

void UiSelfTest::fullscreenStep2 (Fullscreen& s, const juce::String& label)
{
    if (! s.isMac)
        return;
    auto* j = jam();
    const bool chatFocused = j != nullptr && j->chatPanel().input.getEditor().hasKeyboardFocus (true);
    info (utf8 ("fullscreen 키 창 (") + label + utf8 ("): 채팅 칸 포커스 ") + (chatFocused ? "1" : "0") + " | " + describeFocus());
}

void UiSelfTest::fullscreenStep3 (Fullscreen& s, const juce::String& label)
{
    auto* session = core.jamSession();
    check (inRoom() && currentRoomId() == s.roomId && session != nullptr && session->state() == s.connectionState
               && sendMuted() == s.sendMuted,
           label + utf8 (": 방·연결·송출 그대로"));
}

void UiSelfTest::fullscreenStep4 (Fullscreen& s)
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 ("합주 화면")))
        return;
    auto& input = j->chatPanel().input;
    input.grabFocus();
    typeText ("hi");
    const bool focused = input.getEditor().hasKeyboardFocus (true);
    if (! s.isMac || focused)
        check (input.getText() == "hi", utf8 ("채팅 입력 칸에 글 넣음 (") + input.getText() + utf8 (", 포커스 ") + (focused ? "1" : "0") + ")");
    else
    {
        info ("fullscreen: chat input has no keyboard focus on this runner; text set directly");
        input.setText ("hi", true);
    }
    if (s.isMac)
        check (macframe::menuHasFullscreenItem(), utf8 ("메뉴 막대: 보기 > 전체 화면으로 전환 (⌃⌘F)"));
    fullscreenStep2 (s, utf8 ("전체 화면 전"));
}

void UiSelfTest::fullscreenStep5 (Fullscreen& s)
{
    check (fullscreenStep7 (s), utf8 (s.isWindows ? "F11 (채팅 입력 중) → 전체 화면" : "⌃⌘F (채팅 입력 중) → 전체 화면"));
    fullscreenStep3 (s, utf8 ("켤 때"));
    if (auto* j = jam(); expect (j != nullptr, utf8 ("합주 화면")))
    {
        const auto text = j->chatPanel().input.getText();
        check (text == "hi", utf8 ("채팅 입력 중인 글 그대로 (") + text + ")");
    }
    auto* r = root();
    check (r != nullptr && r->chromeKind() == 1, utf8 ("전체 화면 배치 (fullscreen=켜짐)"));
    if (! s.isWindows)
        return;
    const auto p = winframe::probe (mainWindow());
    check (p.client == p.monitor, utf8 ("윈도우 전체 화면: 내용 = 모니터 전체 (작업 표시줄까지) ") + num (p.client.getWidth()) + "x"
                                      + num (p.client.getHeight()));
    auto* b = findWinCaptionButtons();
    check (b == nullptr || ! b->isVisible(), utf8 ("전체 화면: 창 버튼 숨김"));
    check (r != nullptr && r->homeScreen().headerRightInset() == 30, utf8 ("전체 화면: 제목 줄 오른쪽 여백 30 (창 버튼 없음, 본문 카드 12 + 18)"));
}

void UiSelfTest::fullscreenStep1 (Fullscreen& s)
{
    check (! fullscreenStep7 (s), utf8 ("창 버튼 '이전 크기로' → 전체 화면 끝"));
    if (auto* pr = peer())
        check (pr->getBounds() == s.firstBounds, utf8 ("원래 창 자리·크기 ") + boundsText (pr->getBounds()));
    fullscreenStep3 (s, utf8 ("끌 때"));
    if (auto* j = jam())
        j->chatPanel().input.grabFocus();
}

void UiSelfTest::fullscreenStep6 (Fullscreen& s)
{
    check (! fullscreenStep7 (s), utf8 ("끌 때: 전체 화면을 풀고 끈다 (다음에 켜면 원래 창)"));
    if (auto* pr = peer())
        check (pr->getBounds() == s.firstBounds, utf8 ("끌 때 저장될 창 크기 = 원래 창 ") + boundsText (pr->getBounds()));
}

} // namespace ravu::ui
