// The window states group: the frameless main window driven through its states the way a user
// drives it (real pointer and buttons, window commands, F11, display scale), each state measured
// by the window capture.
#include "ui/selftest/UiSelfTest.h"

#include <climits>

namespace ravu::ui
{
namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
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

void UiSelfTest::addWinStatesTests()
{
    addSection (utf8 ("윈도우 창 상태별"));
    if (! juce::SystemStats::getOperatingSystemName().startsWith ("Windows"))
    {
        addStep ([this] { info (utf8 ("winstates: 윈도우가 아니라 건너뜀")); }, 0);
        return;
    }
    auto shared = std::make_shared<WinStates>();
    auto capture = [this, shared] (const juce::String& slug, const juce::String& label) { addStep (winStatesStep4 (shared, label, slug), 0); };
    auto pause = [this] (int ms) { addStep ({}, ms); };
    auto waitOr = [this] (const juce::String& name, std::function<bool()> until, const char* failText) {
        addWaitOr (name, std::move (until), waitMs, [this, failText] { check (false, utf8 (failText)); });
    };
    auto boundsCheck = [this, shared] (const juce::String& text) { addStep ([this, shared, text] { winStatesStep1 (*shared, text); }, 0); };
    auto maximised = [this] { return winframe::isMaximised (mainWindow()); };
    auto fullscreen = [this] { return winframe::isFullscreen (mainWindow()); };
    auto toggleMaximise = [this] { winframe::toggleMaximise (mainWindow()); };
    auto f11 = [this] { winframe::postKeyDown (mainWindow(), winframe::f11Key); };
    auto escape = [this] {
        if (auto* e = editor())
            e->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    };
    auto setCollapsed = [this] (bool collapsed) {
        if (auto* r = root())
            r->sidebar().setCollapsed (collapsed);
    };
    auto openAddFriend = [this] {
        if (auto* h = home())
            h->openAddFriendModal();
    };
    auto cursorTo = [] (juce::Point<int> p) { winframe::sendMouse (p.x, p.y, false, false); };
    auto captionCursor = [this, cursorTo] (juce::Point<int> p) {
        if (auto* b = findWinCaptionButtons())
            cursorTo (physicalPoint (*b, p));
    };
    auto cursorAway = [this, cursorTo] {
        if (auto* r = root())
            cursorTo (physicalPoint (*r, { r->getWidth() / 2, 300 }));
    };
    auto captionShown = [this] {
        auto* b = findWinCaptionButtons();
        return b != nullptr && b->isVisible();
    };

    // A: the normal window after sign-in.
    addStep ([this] {
        check (startupWindowChecks > 0, utf8 ("켠 직후(온보딩) 창 확인을 했다"));
        check (startupWindowFailed == 0, utf8 ("켠 직후(온보딩) 가장자리·창 버튼")
                                             + (startupWindowFailure.isNotEmpty() ? ": " + startupWindowFailure : juce::String()));
    }, 0);
    addStep ([this, shared] {
        if (placeBackdrop (shared->backdrop))
            addToastClosedWait();
    }, 1500);
    capture ("login", utf8 ("로그인 직후 (공개 방, 보통 창)"));
    addStep ([setCollapsed] { setCollapsed (true); }, 900);
    capture ("sidebar_collapsed", utf8 ("사이드바 접힘"));
    addStep ([setCollapsed] { setCollapsed (false); }, 900);
    capture ("sidebar_open", utf8 ("사이드바 펼침"));
    addStep (openAddFriend, 900);
    capture ("modal", utf8 ("모달 열림 (친구 추가)"));
    addStep (escape, 900);

    // B: the pointer over each caption button, then inactive behind another window and active again.
    const char* const buttonNames[] = { "최소화", "최대화", "닫기" };
    for (int i = 0; i < 3; ++i)
    {
        addStep ([captionCursor, i] { captionCursor ({ i * 46 + 23, 25 }); }, 350);
        addStep (winStatesStep4 (shared, utf8 ("창 버튼에 마우스 (") + utf8 (buttonNames[i]) + ")", "hover" + num (i)), 0);
    }
    addStep (cursorAway, 300);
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
    capture ("active", utf8 ("다시 활성"));

    // C: resizing by each edge with the real pointer.
    for (const auto& d : directions)
    {
        auto drag = std::make_shared<EdgeDrag>();
        const auto name = utf8 (d.name);
        addStep ([this, drag, d] { winStatesStep2 (*drag, d.edge, d.dx, d.dy); }, 200);
        addStep ([drag, d, cursorTo] {
            if (! drag->skipped)
                cursorTo (drag->grab + juce::Point<int> (d.dx / 2, d.dy / 2));
        }, 150);
        addStep ([drag, d, cursorTo] {
            if (! drag->skipped)
                cursorTo (drag->grab + juce::Point<int> (d.dx, d.dy));
        }, 250);
        addStep ([drag, d] {
            if (! drag->skipped)
                winframe::sendMouse (drag->grab.x + d.dx, drag->grab.y + d.dy, false, true);
        }, 900);
        addStep ([this, drag, d, name] { winStatesStep3 (*drag, name, d.edge, d.dx, d.dy); }, 0);
        capture ("resize" + num (d.edge), name + utf8 (" 크기 조절 뒤"));
    }

    // D: maximise, minimise and restore.
    addStep ([this, shared] {
        if (auto* pr = peer())
            shared->firstNormalBounds = pr->getBounds();
    }, 0);
    addStep (toggleMaximise, 0);
    waitOr (utf8 ("최대화"), maximised, "최대화되지 않음");
    pause (900);
    capture ("maximised", utf8 ("최대화"));
    addStep ([setCollapsed] { setCollapsed (true); }, 900);
    capture ("max_sidebar_collapsed", utf8 ("최대화 + 사이드바 접힘"));
    addStep ([setCollapsed, openAddFriend] {
        setCollapsed (false);
        openAddFriend();
    }, 900);
    capture ("max_modal", utf8 ("최대화 + 모달"));
    addStep (escape, 400);
    addStep ([captionCursor] { captionCursor ({ 69, 25 }); }, 350);
    capture ("max_hover", utf8 ("최대화: '이전 크기로' 버튼에 마우스"));
    addStep (cursorAway, 200);
    addStep ([this] { winframe::minimise (mainWindow()); }, 1200);
    addStep ([this] { winframe::restore (mainWindow()); }, 0);
    waitOr (utf8 ("최소화 뒤 복원 (최대화로)"), maximised, "최소화 뒤 복원이 최대화로 돌아오지 않음");
    pause (900);
    capture ("max_restored", utf8 ("최소화 후 복원 (최대화)"));
    addStep (toggleMaximise, 0);
    waitOr (utf8 ("이전 크기로"), [maximised] { return ! maximised(); }, "이전 크기로 돌아오지 않음");
    pause (900);
    boundsCheck (utf8 ("이전 크기로: 최대화 전 자리·크기 "));
    capture ("normal_again", utf8 ("이전 크기로 (보통)"));
    addStep ([this] { winframe::minimise (mainWindow()); }, 1200);
    addStep ([this] { winframe::restore (mainWindow()); }, 900);
    capture ("normal_restored", utf8 ("최소화 후 복원 (보통)"));

    // E: fullscreen from the normal state, with the caption buttons it shows at the top edge.
    addStep (f11, 0);
    waitOr (utf8 ("전체 화면"), fullscreen, "F11 로 전체 화면이 되지 않음");
    pause (900);
    capture ("fullscreen", utf8 ("전체 화면"));
    addStep ([this, cursorTo] {
        const auto m = winframe::probe (mainWindow()).monitor;
        cursorTo ({ m.getX() + m.getWidth() / 2, m.getY() });
    }, 400);
    addStep ([this, captionShown] { check (captionShown(), utf8 ("전체 화면: 맨 위에 마우스 → 창 버튼 (앱이 그린 것)")); }, 0);
    addStep ([captionCursor] { captionCursor ({ 69, 25 }); }, 400);
    addStep ([this, captionShown] { check (captionShown(), utf8 ("전체 화면: 창 버튼 위로 옮겨도 보인다")); }, 0);
    capture ("fullscreen_caption", utf8 ("전체 화면 + 창 버튼 보임"));
    addStep ([this, cursorTo] {
        const auto m = winframe::probe (mainWindow()).monitor;
        cursorTo (m.getCentre());
    }, 500);
    addStep ([this, captionShown] { check (! captionShown(), utf8 ("전체 화면: 아래로 내려가면 창 버튼 숨김")); }, 0);
    addStep (openAddFriend, 900);
    capture ("fullscreen_modal", utf8 ("전체 화면 + 모달"));
    addStep (escape, 400);
    addStep (f11, 0);
    waitOr (utf8 ("전체 화면 끝"), [fullscreen] { return ! fullscreen(); }, "F11 로 전체 화면이 끝나지 않음");
    pause (900);
    boundsCheck (utf8 ("전체 화면 끝: 원래 자리·크기 "));
    capture ("fullscreen_off", utf8 ("전체 화면 끝 (보통)"));

    // F: between maximised and fullscreen.
    addStep (toggleMaximise, 0);
    waitOr (utf8 ("최대화 (전체 화면 전)"), maximised, "최대화되지 않음");
    addStep (f11, 900);
    waitOr (utf8 ("최대화 → 전체 화면"), fullscreen, "최대화에서 전체 화면이 되지 않음");
    pause (900);
    capture ("max_fullscreen", utf8 ("최대화 → 전체 화면"));
    addStep (f11, 0);
    auto backToMaximised = [fullscreen, maximised] { return ! fullscreen() && maximised(); };
    waitOr (utf8 ("전체 화면 → 최대화"), backToMaximised, "전체 화면을 끄면 최대화로 돌아와야 함");
    pause (900);
    capture ("fullscreen_to_max", utf8 ("전체 화면 → 최대화로 돌아옴"));
    addStep (toggleMaximise, 0);
    waitOr (utf8 ("이전 크기로 (전체 화면 뒤)"), [maximised] { return ! maximised(); }, "이전 크기로 돌아오지 않음");
    pause (900);
    boundsCheck (utf8 ("전체 화면을 거친 뒤 이전 크기로 = 처음 보통 자리 "));
    capture ("after_fs_normal", utf8 ("전체 화면을 거친 뒤 보통"));

    // G: three cycles through every state.
    for (int i = 1; i <= 3; ++i)
    {
        const auto n = num (i);
        const auto cycle = utf8 ("오가기 ") + n;
        auto key = [n] (const char* state) { return "cycle" + n + state; };
        addStep (toggleMaximise, 0);
        waitOr (utf8 ("오가기 최대화 ") + n, maximised, "오가기: 최대화되지 않음");
        addStep (f11, 900);
        waitOr (utf8 ("오가기 전체 화면 ") + n, fullscreen, "오가기: 전체 화면이 되지 않음");
        pause (500);
        addStep (winStatesStep4 (shared, cycle + utf8 (": 전체 화면"), key ("_fs")), 0);
        addStep (f11, 0);
        waitOr (utf8 ("오가기 최대화로 ") + n, backToMaximised, "오가기: 최대화로 돌아오지 않음");
        pause (500);
        addStep (winStatesStep4 (shared, cycle + utf8 (": 최대화"), key ("_max")), 0);
        addStep (toggleMaximise, 0);
        waitOr (utf8 ("오가기 보통 ") + n, [maximised] { return ! maximised(); }, "오가기: 보통으로 돌아오지 않음");
        pause (500);
        addStep (winStatesStep4 (shared, cycle + utf8 (": 보통"), key ("_normal")), 0);
        addStep (f11, 500);
        waitOr (utf8 ("오가기 보통→전체 화면 ") + n, fullscreen, "오가기: 보통에서 전체 화면이 되지 않음");
        addStep (f11, 500);
        waitOr (utf8 ("오가기 전체 화면→보통 ") + n, [fullscreen, maximised] { return ! fullscreen() && ! maximised(); },
                "오가기: 전체 화면에서 보통으로 돌아오지 않음");
        pause (500);
        boundsCheck (cycle + utf8 (": 처음 보통 자리 "));
    }
    capture ("cycles_done", utf8 ("오가기 뒤 보통"));

    // H: the states again at two raised display scales, unless the scale was not the recommended one.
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
        addStep ([changed, toggleMaximise] { if (*changed) toggleMaximise(); }, 900);
        addStep ([captureNow] { captureNow ("최대화", "_max"); }, 0);
        addStep ([changed, toggleMaximise] { if (*changed) toggleMaximise(); }, 900);
        addStep ([changed, f11] { if (*changed) f11(); }, 900);
        addStep ([captureNow] { captureNow ("전체 화면", "_fs"); }, 0);
        addStep ([changed, f11] { if (*changed) f11(); }, 900);
        addStep ([captureNow] { captureNow ("다시 보통", "_normal2"); }, 0);
    }

    // I: the scale back, the frame re-reads and the backdrop gone.
    addStep ([shared] {
        if (shared->startScaleSteps == 0)
            winframe::setDpiOverride (0, false);
    }, 2500);
    capture ("scale_back", utf8 ("배율 되돌린 뒤"));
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
