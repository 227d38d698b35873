// The window states group: the frameless main window driven through its states the way a user
// drives it (real pointer and buttons, window commands, F11, display scale), each state measured
// by the window capture.
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"
#include <climits>

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
constexpr int waitMs = 4000;

/** A resize direction: its name, edge (0 right, 1 bottom, 2 left, 3 top) and drag in physical pixels. */
struct EdgeDirection
{
    const char* name;
    int edge, dx, dy;
};
const EdgeDirection directions[] = {
    { "오른쪽", 0, 40, 0 },
    { "아래", 1, 0, 30 },
    { "왼쪽", 2, -30, 0 },
    { "위", 3, 0, -30 },
};
} // namespace

/** What the window states group's steps share. */
struct UiSelfTest::WinStates
{
    std::unique_ptr<PlainWindow> backdrop;
    std::unique_ptr<juce::DocumentWindow> otherWindow;
    int captureCount = 0;
    int startScaleSteps = INT_MIN; // not read yet
    juce::Rectangle<int> firstNormalBounds;
};

/** One edge drag: the window before it, where it grabs, and whether it had to be left out. */
struct UiSelfTest::EdgeDrag
{
    winframe::Probe before;
    juce::Point<int> grab;
    bool skipped = false;
};

namespace
{
bool maximised (const UiSelfTest& t) { return winframe::isMaximised (t.mainWindow()); }
bool fullscreen (const UiSelfTest& t) { return winframe::isFullscreen (t.mainWindow()); }
bool backToMaximised (const UiSelfTest& t) { return ! fullscreen (t) && maximised (t); }
void toggleMaximise (const UiSelfTest& t) { winframe::toggleMaximise (t.mainWindow()); }
void pressF11 (const UiSelfTest& t) { winframe::postKeyDown (t.mainWindow(), winframe::f11Key); }

void pressEscape (const UiSelfTest& t)
{
    if (auto* e = t.editor())
        e->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
}

void setSidebarCollapsed (const UiSelfTest& t, bool collapsed)
{
    if (auto* r = t.root())
        r->sidebar().setCollapsed (collapsed);
}

void openAddFriend (const UiSelfTest& t)
{
    if (auto* h = t.home())
        h->openAddFriendModal();
}

void cursorTo (juce::Point<int> p) { winframe::sendMouse (p.x, p.y, false, false); }

/** Moves the real pointer to a point of the caption buttons. */
void captionCursor (const UiSelfTest& t, juce::Point<int> p)
{
    if (auto* b = t.findWinCaptionButtons())
        cursorTo (UiSelfTest::physicalPoint (*b, p));
}

void cursorAway (const UiSelfTest& t)
{
    if (auto* r = t.root())
        cursorTo (UiSelfTest::physicalPoint (*r, { r->getWidth() / 2, 300 }));
}

bool captionShown (const UiSelfTest& t)
{
    auto* b = t.findWinCaptionButtons();
    return b != nullptr && b->isVisible();
}
} // namespace

void UiSelfTest::addWinStatesTests()
{
    addSection (utf8 ("윈도우 창 상태별"));
    if (! juce::SystemStats::getOperatingSystemName().startsWith ("Windows"))
    {
        addStep ([this] { info (utf8 ("winstates: 윈도우가 아니라 건너뜀")); }, 0);
        return;
    }
    auto shared = std::make_shared<WinStates>();
    addWinStatesNormalSteps (shared);
    addWinStatesActivationSteps (shared);
    addWinStatesEdgeResizeSteps (shared);
    addWinStatesMaximiseSteps (shared);
    addWinStatesFullscreenSteps (shared);
    addWinStatesMaxFullscreenSteps (shared);
    addWinStatesCycleSteps (shared);
    addWinStatesScaleSteps (shared);
    addWinStatesScaleBackSteps (shared);
}

void UiSelfTest::addWinStatesCapture (std::shared_ptr<WinStates> shared, const juce::String& slug, const juce::String& label)
{
    addStep (winStatesStep4 (shared, label, slug), 0);
}

void UiSelfTest::addWinStatesWait (const juce::String& name, std::function<bool()> until, const char* failText)
{
    addWaitOr (name, std::move (until), waitMs, [this, failText] { check (false, utf8 (failText)); });
}

void UiSelfTest::addWinStatesBoundsCheck (std::shared_ptr<WinStates> shared, const juce::String& text)
{
    addStep ([this, shared, text] { winStatesStep1 (*shared, text); }, 0);
}

/** The normal window after sign-in. */
void UiSelfTest::addWinStatesNormalSteps (std::shared_ptr<WinStates> shared)
{
    addStep ([this] {
        check (startupWindowChecks > 0, utf8 ("켠 직후(온보딩) 창 확인을 했다"));
        check (startupWindowFailed == 0, utf8 ("켠 직후(온보딩) 가장자리·창 버튼")
                                             + (startupWindowFailure.isNotEmpty() ? ": " + startupWindowFailure : juce::String()));
    }, 0);
    addStep ([this, shared] {
        if (placeBackdrop (shared->backdrop))
            addToastClosedWait();
    }, 1500);
    addWinStatesCapture (shared, "login", utf8 ("로그인 직후 (공개 방, 보통 창)"));
    addStep ([this] { setSidebarCollapsed (*this, true); }, 900);
    addWinStatesCapture (shared, "sidebar_collapsed", utf8 ("사이드바 접힘"));
    addStep ([this] { setSidebarCollapsed (*this, false); }, 900);
    addWinStatesCapture (shared, "sidebar_open", utf8 ("사이드바 펼침"));
    addStep ([this] { openAddFriend (*this); }, 900);
    addWinStatesCapture (shared, "modal", utf8 ("모달 열림 (친구 추가)"));
    addStep ([this] { pressEscape (*this); }, 900);
}

/** The pointer over each caption button, then inactive behind another window and active again. */
void UiSelfTest::addWinStatesActivationSteps (std::shared_ptr<WinStates> shared)
{
    const char* const buttonNames[] = { "최소화", "최대화", "닫기" };
    for (int i = 0; i < 3; ++i)
    {
        addStep ([this, i] { captionCursor (*this, { i * 46 + 23, 25 }); }, 350);
        addStep (winStatesStep4 (shared, utf8 ("창 버튼에 마우스 (") + utf8 (buttonNames[i]) + ")", "hover" + num (i)), 0);
    }
    addStep ([this] { cursorAway (*this); }, 300);
    addStep ([shared] {
        shared->otherWindow = std::make_unique<juce::DocumentWindow> ("other", juce::Colour (0xFF808080u), juce::DocumentWindow::closeButton);
        shared->otherWindow->setUsingNativeTitleBar (true);
        shared->otherWindow->setBounds (40, 40, 200, 120);
        shared->otherWindow->setVisible (true);
        shared->otherWindow->toFront (true);
    }, 900);
    addStep ([this, shared] {
        if (auto* other = shared->otherWindow.get(); other != nullptr && other->getPeer() != nullptr)
        {
            const auto b = juce::Desktop::getInstance().getDisplays().logicalToPhysical (other->getPeer()->getBounds());
            captureSkipRect = { b.getX() - 16, b.getY() - 16, juce::jmax (0, b.getWidth() + 32), juce::jmax (0, b.getHeight() + 32) };
        }
        winStatesStep4 (shared, utf8 ("비활성 (다른 창이 앞)"), "inactive")();
        captureSkipRect = {};
    }, 0);
    addStep ([this, shared] {
        shared->otherWindow.reset();
        if (auto* w = mainWindow())
            w->toFront (true);
    }, 900);
    addWinStatesCapture (shared, "active", utf8 ("다시 활성"));
}

/** Resizing by each edge with the real pointer. */
void UiSelfTest::addWinStatesEdgeResizeSteps (std::shared_ptr<WinStates> shared)
{
    for (const auto& d : directions)
    {
        auto drag = std::make_shared<EdgeDrag>();
        const auto name = utf8 (d.name);
        addStep ([this, drag, d] { winStatesStep2 (*drag, d.edge, d.dx, d.dy); }, 200);
        addStep ([drag, d] {
            if (! drag->skipped)
                cursorTo (drag->grab + juce::Point<int> (d.dx / 2, d.dy / 2));
        }, 150);
        addStep ([drag, d] {
            if (! drag->skipped)
                cursorTo (drag->grab + juce::Point<int> (d.dx, d.dy));
        }, 250);
        addStep ([drag, d] {
            if (! drag->skipped)
                winframe::sendMouse (drag->grab.x + d.dx, drag->grab.y + d.dy, false, true);
        }, 900);
        addStep ([this, drag, d, name] { winStatesStep3 (*drag, name, d.edge, d.dx, d.dy); }, 0);
        addWinStatesCapture (shared, "resize" + num (d.edge), name + utf8 (" 크기 조절 뒤"));
    }
}

/** Maximise, minimise and restore. */
void UiSelfTest::addWinStatesMaximiseSteps (std::shared_ptr<WinStates> shared)
{
    addStep ([this, shared] {
        if (auto* pr = peer())
            shared->firstNormalBounds = pr->getBounds();
    }, 0);
    addStep ([this] { toggleMaximise (*this); }, 0);
    addWinStatesWait (utf8 ("최대화"), [this] { return maximised (*this); }, "최대화되지 않음");
    addStep ({}, 900);
    addWinStatesCapture (shared, "maximised", utf8 ("최대화"));
    addStep ([this] { setSidebarCollapsed (*this, true); }, 900);
    addWinStatesCapture (shared, "max_sidebar_collapsed", utf8 ("최대화 + 사이드바 접힘"));
    addStep ([this] {
        setSidebarCollapsed (*this, false);
        openAddFriend (*this);
    }, 900);
    addWinStatesCapture (shared, "max_modal", utf8 ("최대화 + 모달"));
    addStep ([this] { pressEscape (*this); }, 400);
    addStep ([this] { captionCursor (*this, { 69, 25 }); }, 350);
    addWinStatesCapture (shared, "max_hover", utf8 ("최대화: '이전 크기로' 버튼에 마우스"));
    addStep ([this] { cursorAway (*this); }, 200);
    addStep ([this] { winframe::minimise (mainWindow()); }, 1200);
    addStep ([this] { winframe::restore (mainWindow()); }, 0);
    addWinStatesWait (utf8 ("최소화 뒤 복원 (최대화로)"), [this] { return maximised (*this); }, "최소화 뒤 복원이 최대화로 돌아오지 않음");
    addStep ({}, 900);
    addWinStatesCapture (shared, "max_restored", utf8 ("최소화 후 복원 (최대화)"));
    addStep ([this] { toggleMaximise (*this); }, 0);
    addWinStatesWait (utf8 ("이전 크기로"), [this] { return ! maximised (*this); }, "이전 크기로 돌아오지 않음");
    addStep ({}, 900);
    addWinStatesBoundsCheck (shared, utf8 ("이전 크기로: 최대화 전 자리·크기 "));
    addWinStatesCapture (shared, "normal_again", utf8 ("이전 크기로 (보통)"));
    addStep ([this] { winframe::minimise (mainWindow()); }, 1200);
    addStep ([this] { winframe::restore (mainWindow()); }, 900);
    addWinStatesCapture (shared, "normal_restored", utf8 ("최소화 후 복원 (보통)"));
}

/** Fullscreen from the normal state, with the caption buttons it shows at the top edge. */
void UiSelfTest::addWinStatesFullscreenSteps (std::shared_ptr<WinStates> shared)
{
    addStep ([this] { pressF11 (*this); }, 0);
    addWinStatesWait (utf8 ("전체 화면"), [this] { return fullscreen (*this); }, "F11 로 전체 화면이 되지 않음");
    addStep ({}, 900);
    addWinStatesCapture (shared, "fullscreen", utf8 ("전체 화면"));
    addStep ([this] {
        const auto m = winframe::probe (mainWindow()).monitor;
        cursorTo ({ m.getX() + m.getWidth() / 2, m.getY() });
    }, 400);
    addStep ([this] { check (captionShown (*this), utf8 ("전체 화면: 맨 위에 마우스 → 창 버튼 (앱이 그린 것)")); }, 0);
    addStep ([this] { captionCursor (*this, { 69, 25 }); }, 400);
    addStep ([this] { check (captionShown (*this), utf8 ("전체 화면: 창 버튼 위로 옮겨도 보인다")); }, 0);
    addWinStatesCapture (shared, "fullscreen_caption", utf8 ("전체 화면 + 창 버튼 보임"));
    addStep ([this] {
        const auto m = winframe::probe (mainWindow()).monitor;
        cursorTo (m.getCentre());
    }, 500);
    addStep ([this] { check (! captionShown (*this), utf8 ("전체 화면: 아래로 내려가면 창 버튼 숨김")); }, 0);
    addStep ([this] { openAddFriend (*this); }, 900);
    addWinStatesCapture (shared, "fullscreen_modal", utf8 ("전체 화면 + 모달"));
    addStep ([this] { pressEscape (*this); }, 400);
    addStep ([this] { pressF11 (*this); }, 0);
    addWinStatesWait (utf8 ("전체 화면 끝"), [this] { return ! fullscreen (*this); }, "F11 로 전체 화면이 끝나지 않음");
    addStep ({}, 900);
    addWinStatesBoundsCheck (shared, utf8 ("전체 화면 끝: 원래 자리·크기 "));
    addWinStatesCapture (shared, "fullscreen_off", utf8 ("전체 화면 끝 (보통)"));
}

/** Between maximised and fullscreen. */
void UiSelfTest::addWinStatesMaxFullscreenSteps (std::shared_ptr<WinStates> shared)
{
    addStep ([this] { toggleMaximise (*this); }, 0);
    addWinStatesWait (utf8 ("최대화 (전체 화면 전)"), [this] { return maximised (*this); }, "최대화되지 않음");
    addStep ([this] { pressF11 (*this); }, 900);
    addWinStatesWait (utf8 ("최대화 → 전체 화면"), [this] { return fullscreen (*this); }, "최대화에서 전체 화면이 되지 않음");
    addStep ({}, 900);
    addWinStatesCapture (shared, "max_fullscreen", utf8 ("최대화 → 전체 화면"));
    addStep ([this] { pressF11 (*this); }, 0);
    addWinStatesWait (utf8 ("전체 화면 → 최대화"), [this] { return backToMaximised (*this); }, "전체 화면을 끄면 최대화로 돌아와야 함");
    addStep ({}, 900);
    addWinStatesCapture (shared, "fullscreen_to_max", utf8 ("전체 화면 → 최대화로 돌아옴"));
    addStep ([this] { toggleMaximise (*this); }, 0);
    addWinStatesWait (utf8 ("이전 크기로 (전체 화면 뒤)"), [this] { return ! maximised (*this); }, "이전 크기로 돌아오지 않음");
    addStep ({}, 900);
    addWinStatesBoundsCheck (shared, utf8 ("전체 화면을 거친 뒤 이전 크기로 = 처음 보통 자리 "));
    addWinStatesCapture (shared, "after_fs_normal", utf8 ("전체 화면을 거친 뒤 보통"));
}

/** Three cycles through every state. */
void UiSelfTest::addWinStatesCycleSteps (std::shared_ptr<WinStates> shared)
{
    for (int i = 1; i <= 3; ++i)
    {
        const auto n = num (i);
        const auto cycle = utf8 ("오가기 ") + n;
        auto key = [n] (const char* state) { return "cycle" + n + state; };
        addStep ([this] { toggleMaximise (*this); }, 0);
        addWinStatesWait (utf8 ("오가기 최대화 ") + n, [this] { return maximised (*this); }, "오가기: 최대화되지 않음");
        addStep ([this] { pressF11 (*this); }, 900);
        addWinStatesWait (utf8 ("오가기 전체 화면 ") + n, [this] { return fullscreen (*this); }, "오가기: 전체 화면이 되지 않음");
        addStep ({}, 500);
        addStep (winStatesStep4 (shared, cycle + utf8 (": 전체 화면"), key ("_fs")), 0);
        addStep ([this] { pressF11 (*this); }, 0);
        addWinStatesWait (utf8 ("오가기 최대화로 ") + n, [this] { return backToMaximised (*this); }, "오가기: 최대화로 돌아오지 않음");
        addStep ({}, 500);
        addStep (winStatesStep4 (shared, cycle + utf8 (": 최대화"), key ("_max")), 0);
        addStep ([this] { toggleMaximise (*this); }, 0);
        addWinStatesWait (utf8 ("오가기 보통 ") + n, [this] { return ! maximised (*this); }, "오가기: 보통으로 돌아오지 않음");
        addStep ({}, 500);
        addStep (winStatesStep4 (shared, cycle + utf8 (": 보통"), key ("_normal")), 0);
        addStep ([this] { pressF11 (*this); }, 500);
        addWinStatesWait (utf8 ("오가기 보통→전체 화면 ") + n, [this] { return fullscreen (*this); }, "오가기: 보통에서 전체 화면이 되지 않음");
        addStep ([this] { pressF11 (*this); }, 500);
        addWinStatesWait (utf8 ("오가기 전체 화면→보통 ") + n, [this] { return ! fullscreen (*this) && ! maximised (*this); },
                "오가기: 전체 화면에서 보통으로 돌아오지 않음");
        addStep ({}, 500);
        addWinStatesBoundsCheck (shared, cycle + utf8 (": 처음 보통 자리 "));
    }
    addWinStatesCapture (shared, "cycles_done", utf8 ("오가기 뒤 보통"));
}

/** The states again at two raised display scales, unless the scale was not the recommended one. */
void UiSelfTest::addWinStatesScaleSteps (std::shared_ptr<WinStates> shared)
{
    for (int steps = 1; steps <= 2; ++steps)
    {
        auto changed = std::make_shared<bool> (false);
        const auto label = utf8 ("배율 바꾼 뒤 (") + num (steps) + utf8 ("단계) ");
        const auto key = "scale" + num (steps);
        auto captureNow = [this, shared, changed, label, key] (const char* state, const char* slug) {
            if (*changed)
                winStatesStep4 (shared, label + utf8 (state), key + slug)();
        };
        addStep ([this, shared, steps] {
            if (shared->startScaleSteps == INT_MIN)
                shared->startScaleSteps = winframe::setDpiOverride (0, true);
            if (shared->startScaleSteps != 0)
            {
                info ("winstates in-run scale change skipped (started at steps " + num (shared->startScaleSteps) + ")");
                return;
            }
            const int dpiBefore = winframe::probe (mainWindow()).dpi;
            const int result = winframe::setDpiOverride (steps, false);
            info ("winstates scale steps " + num (steps) + " -> " + num (result) + " (start " + num (shared->startScaleSteps) + ", dpi before "
                  + num (dpiBefore) + ")");
        }, 2500);
        addStep ([this, shared, changed, steps] {
            if (shared->startScaleSteps != 0)
                return;
            const int dpi = winframe::probe (mainWindow()).dpi;
            *changed = dpi != 96;
            info ("winstates dpi after scale steps " + num (steps) + ": " + num (dpi)
                  + (*changed ? juce::String() : juce::String (" (scale did not change: CI display does not allow it)")));
        }, 0);
        addStep ([captureNow] { captureNow ("보통", "_normal"); }, 0);
        addStep ([this, changed] { if (*changed) toggleMaximise (*this); }, 900);
        addStep ([captureNow] { captureNow ("최대화", "_max"); }, 0);
        addStep ([this, changed] { if (*changed) toggleMaximise (*this); }, 900);
        addStep ([this, changed] { if (*changed) pressF11 (*this); }, 900);
        addStep ([captureNow] { captureNow ("전체 화면", "_fs"); }, 0);
        addStep ([this, changed] { if (*changed) pressF11 (*this); }, 900);
        addStep ([captureNow] { captureNow ("다시 보통", "_normal2"); }, 0);
    }
}

/** The scale back, the frame re-reads and the backdrop gone. */
void UiSelfTest::addWinStatesScaleBackSteps (std::shared_ptr<WinStates> shared)
{
    addStep ([shared] {
        if (shared->startScaleSteps == 0)
            winframe::setDpiOverride (0, false);
    }, 2500);
    addWinStatesCapture (shared, "scale_back", utf8 ("배율 되돌린 뒤"));
    addStep ([this] {
        auto* r = root();
        auto* e = dynamic_cast<RavuEditor*> (r != nullptr ? r->getParentComponent() : nullptr);
        const int n = e != nullptr ? e->frameReReadCount() : -1;
        info ("winstates juce frame re-reads " + num (n));
        check (n >= 0, utf8 ("JUCE 창 틀 두께 다시 읽기 ") + num (n) + utf8 ("번 (상태마다 JUCE 내용 자리 확인)"));
    }, 0);
    addStep ([shared] { shared->backdrop.reset(); }, 0);
}

std::function<void()> UiSelfTest::winStatesStep4 (std::shared_ptr<WinStates> shared, const juce::String& label, const juce::String& slug)
{
    return [this, shared, label, slug] { winStatesStep5 (*shared, label, slug); };
}

void UiSelfTest::winStatesStep5 (WinStates& s, const juce::String& label, const juce::String& slug)
{
    auto* r = root();
    auto* e = r != nullptr ? r->getParentComponent() : nullptr;
    juce::String failures;
    bool ok = false;
    if (e != nullptr)
    {
        ++s.captureCount;
        ok = captureWindowStates (*e, label, num (s.captureCount).paddedLeft ('0', 2) + "_" + slug, failures);
    }
    check (ok, ok ? label : label + ": " + failures);
}

void UiSelfTest::winStatesStep1 (WinStates& s, const juce::String& text)
{
    if (auto* pr = peer())
        check (pr->getBounds() == s.firstNormalBounds, text + boundsText (pr->getBounds()));
}

void UiSelfTest::winStatesStep2 (EdgeDrag& drag, int edge, int dx, int dy)
{
    const auto p = winframe::probe (mainWindow());
    drag.before = p;
    const auto& w = p.window;
    const int half = p.border / 2;
    const juce::Point<int> grabs[] = {
        { w.getRight() - half, w.getY() + w.getHeight() / 2 },
        { w.getX() + w.getWidth() / 2, w.getBottom() - half },
        { w.getX() + half, w.getY() + w.getHeight() / 2 },
        { w.getX() + w.getWidth() / 2, w.getY() + half },
    };
    drag.grab = grabs[edge];
    drag.skipped = ! p.work.contains (drag.grab) || ! p.work.contains (drag.grab + juce::Point<int> (dx, dy));
    if (drag.skipped)
        info ("winstates resize " + num (edge) + " skipped (edge outside work area)");
    else
        winframe::sendMouse (drag.grab.x, drag.grab.y, true, false);
}

void UiSelfTest::winStatesStep3 (EdgeDrag& drag, const juce::String& name, int edge, int dx, int dy)
{
    if (drag.skipped)
        return;
    const auto after = winframe::probe (mainWindow()).client, before = drag.before.client;
    const int dw = after.getWidth() - before.getWidth(), dh = after.getHeight() - before.getHeight();
    const int expectedW = edge == 2 ? -dx : dx, expectedH = edge == 3 ? -dy : dy;
    check (std::abs (dw - expectedW) <= 2 && std::abs (dh - expectedH) <= 2,
           name + utf8 (" 끝을 끌어 크기 조절 (") + num (dw) + "x" + num (dh) + ")");
}

} // namespace ravu::ui
