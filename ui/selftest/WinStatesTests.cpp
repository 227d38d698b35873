// The window states group: the frameless main window driven through its states the way a user
// drives it (real pointer and buttons, window commands, F11, display scale), each state measured
// by the window capture.
#include "ui/selftest/WinStatesTests.h"

#include "core/base/Text.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
// The limit for each wait that addStateWait queues.
constexpr int waitMs = 4000;

/** A resize direction: its name, edge (0 right, 1 bottom, 2 left, 3 top) and drag in physical pixels. */
struct EdgeDirection
{
    const char* name;
    // The edge number also indexes the grab points in winStatesStep2 and picks the sign in
    // winStatesStep3, so all three must keep the same order.
    int edge, dx, dy;
};
// Each drag pulls its edge outwards, so the window grows every time: the left edge moves by -30
// and the width gains 30.
const EdgeDirection directions[] = {
    { "오른쪽", 0, 40, 0 },
    { "아래", 1, 0, 30 },
    { "왼쪽", 2, -30, 0 },
    { "위", 3, 0, -30 },
};

bool maximised (const UiSelfTest& t) { return winframe::isMaximised (t.mainWindow()); }
bool fullscreen (const UiSelfTest& t) { return winframe::isFullscreen (t.mainWindow()); }
// Both parts are needed: a window that leaves fullscreen for its normal size must not pass as back
// to maximised.
bool backToMaximised (const UiSelfTest& t) { return ! fullscreen (t) && maximised (t); }
void toggleMaximise (const UiSelfTest& t) { winframe::toggleMaximise (t.mainWindow()); }
void pressF11 (const UiSelfTest& t) { winframe::postKeyDown (t.mainWindow(), winframe::f11Key); }

// Calls the editor's key handler directly, so unlike the pointer helpers it does not go through
// system input or depend on the focus.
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

// Takes physical screen pixels. With both button flags false the pointer only moves, which also
// continues a drag whose button is already down.
void cursorTo (juce::Point<int> p) { winframe::sendMouse (p.x, p.y, false, false); }

/** Moves the real pointer to a point of the caption buttons. */
void captionCursor (const UiSelfTest& t, juce::Point<int> p)
{
    // The point is in the buttons' own coordinates and is converted to physical pixels; without
    // buttons the pointer stays where it was.
    if (auto* b = t.findWinCaptionButtons())
        cursorTo (UiSelfTest::physicalPoint (*b, p));
}

void cursorAway (const UiSelfTest& t)
{
    if (auto* r = t.root())
        cursorTo (UiSelfTest::physicalPoint (*r, { r->getWidth() / 2, 300 }));
}

// Missing buttons count as not shown.
bool captionShown (const UiSelfTest& t)
{
    auto* b = t.findWinCaptionButtons();
    return b != nullptr && b->isVisible();
}
} // namespace

void WinStatesTests::build (UiSelfTest& t) { std::make_shared<WinStatesTests> (t)->addSteps(); }

// The order matters: addNormalSteps places the backdrop the later captures use, and
// addMaximiseSteps records the bounds that the fullscreen and cycle sequences compare with. Each
// sequence should hand on a normal window, because the next one changes state by toggling.
void WinStatesTests::addSteps()
{
    addSection (utf8 ("윈도우 창 상태별"));
    if (! juce::SystemStats::getOperatingSystemName().startsWith ("Windows"))
    {
        step ([this] { info (utf8 ("winstates: 윈도우가 아니라 건너뜀")); }, 0);
        return;
    }
    addNormalSteps();
    addActivationSteps();
    addEdgeResizeSteps();
    addMaximiseSteps();
    addFullscreenSteps();
    addMaxFullscreenSteps();
    addCycleSteps();
    addScaleSteps();
    addScaleBackSteps();
}

void WinStatesTests::addCapture (const juce::String& slug, const juce::String& label)
{
    // winStatesStep4 runs now but only builds the function; the capture itself happens when the
    // step runs.
    step (winStatesStep4 (label, slug), 0);
}

// Adds a failed check if the state is not reached in time. The text is kept as a bare pointer
// until then, so pass a string literal.
void WinStatesTests::addStateWait (const juce::String& name, std::function<bool()> until, const char* failText)
{
    waitOr (name, std::move (until), waitMs, [this, failText] { check (false, utf8 (failText)); });
}

// Compares with firstNormalBounds when the step runs, so queue it after the step that records
// them.
void WinStatesTests::addBoundsCheck (const juce::String& text)
{
    step ([this, text] { winStatesStep1 (text); }, 0);
}

/** The normal window after sign-in. */
void WinStatesTests::addNormalSteps()
{
    step ([this] {
        // Guards the check below, since zero failures would also be true if no startup check had
        // run.
        check (UiSelfTest::startupWindowChecks > 0, utf8 ("켠 직후(온보딩) 창 확인을 했다"));
        const auto& failure = UiSelfTest::startupWindowFailure;
        check (UiSelfTest::startupWindowFailed == 0,
               utf8 ("켠 직후(온보딩) 가장자리·창 버튼") + (failure.isNotEmpty() ? ": " + failure : juce::String()));
    }, 0);
    // The toast wait is queued from inside the running step, and only if placeBackdrop reports
    // success.
    step ([this] {
        if (t.placeBackdrop (backdrop))
            t.addToastClosedWait();
    }, 1500);
    addCapture ("login", utf8 ("로그인 직후 (공개 방, 보통 창)"));
    step ([this] { setSidebarCollapsed (t, true); }, 900);
    addCapture ("sidebar_collapsed", utf8 ("사이드바 접힘"));
    step ([this] { setSidebarCollapsed (t, false); }, 900);
    addCapture ("sidebar_open", utf8 ("사이드바 펼침"));
    step ([this] { openAddFriend (t); }, 900);
    addCapture ("modal", utf8 ("모달 열림 (친구 추가)"));
    step ([this] { pressEscape (t); }, 900);
}

/** The pointer over each caption button, then inactive behind another window and active again. */
void WinStatesTests::addActivationSteps()
{
    const char* const buttonNames[] = { "최소화", "최대화", "닫기" };
    for (int i = 0; i < 3; ++i)
    {
        // The buttons are taken as 46 wide, so the pointer goes to x 23, 69 and 115, the middle of
        // each. Later steps use 69 for the middle button.
        step ([this, i] { captionCursor (t, { i * 46 + 23, 25 }); }, 350);
        step (winStatesStep4 (utf8 ("창 버튼에 마우스 (") + utf8 (buttonNames[i]) + ")", "hover" + num (i)), 0);
    }
    // Takes the pointer off the close button, so its hover look does not carry over into the
    // inactive capture.
    step ([this] { cursorAway (t); }, 300);
    step ([this] {
        otherWindow = std::make_unique<juce::DocumentWindow> ("other", juce::Colour (0xFF808080u), juce::DocumentWindow::closeButton);
        otherWindow->setUsingNativeTitleBar (true);
        otherWindow->setBounds (40, 40, 200, 120);
        otherWindow->setVisible (true);
        otherWindow->toFront (true);
    }, 900);
    step ([this] {
        if (auto* other = otherWindow.get(); other != nullptr && other->getPeer() != nullptr)
        {
            // The other window's area, in physical pixels with 16 more on each side, is left out
            // of the capture. A peer at 40,40 of 200x120 at 100% scale gives 24,24 and 232x152.
            const auto b = juce::Desktop::getInstance().getDisplays().logicalToPhysical (other->getPeer()->getBounds());
            UiSelfTest::captureSkipRect = { b.getX() - 16, b.getY() - 16, juce::jmax (0, b.getWidth() + 32),
                                            juce::jmax (0, b.getHeight() + 32) };
        }
        // The trailing call runs the capture at once, while the skip rectangle is set. The
        // rectangle is static and so shared by all captures, which is why it is cleared straight
        // after.
        winStatesStep4 (utf8 ("비활성 (다른 창이 앞)"), "inactive")();
        UiSelfTest::captureSkipRect = {};
    }, 0);
    step ([this] {
        otherWindow.reset();
        if (auto* w = t.mainWindow())
            w->toFront (true);
    }, 900);
    addCapture ("active", utf8 ("다시 활성"));
}

/** Resizing by each edge with the real pointer. */
void WinStatesTests::addEdgeResizeSteps()
{
    for (const auto& d : directions)
    {
        // One record per direction, shared by its five steps: press, move halfway, move to the
        // end, release, measure. If the press step marks it skipped, the others do nothing, so no
        // release is sent without a press.
        auto drag = std::make_shared<EdgeDrag>();
        const auto name = utf8 (d.name);
        step ([this, drag, d] { winStatesStep2 (*drag, d.edge, d.dx, d.dy); }, 200);
        step ([drag, d] {
            if (! drag->skipped)
                cursorTo (drag->grab + juce::Point<int> (d.dx / 2, d.dy / 2));
        }, 150);
        step ([drag, d] {
            if (! drag->skipped)
                cursorTo (drag->grab + juce::Point<int> (d.dx, d.dy));
        }, 250);
        step ([drag, d] {
            if (! drag->skipped)
                winframe::sendMouse (drag->grab.x + d.dx, drag->grab.y + d.dy, false, true);
        }, 900);
        // Measured only after the release step and its time; the capture below is taken even if
        // the drag was skipped.
        step ([this, drag, d, name] { winStatesStep3 (*drag, name, d.edge, d.dx, d.dy); }, 0);
        addCapture ("resize" + num (d.edge), name + utf8 (" 크기 조절 뒤"));
    }
}

/** Maximise, minimise and restore. */
void WinStatesTests::addMaximiseSteps()
{
    // Recorded after the edge drags, which changed the size, and before the first maximise. Every
    // later bounds check compares with this value.
    step ([this] {
        if (auto* pr = t.peer())
            firstNormalBounds = pr->getBounds();
    }, 0);
    step ([this] { toggleMaximise (t); }, 0);
    addStateWait (utf8 ("최대화"), [this] { return maximised (t); }, "최대화되지 않음");
    // The wait ends as soon as the state is reported; this empty step only adds time before the
    // capture.
    step ({}, 900);
    addCapture ("maximised", utf8 ("최대화"));
    step ([this] { setSidebarCollapsed (t, true); }, 900);
    addCapture ("max_sidebar_collapsed", utf8 ("최대화 + 사이드바 접힘"));
    step ([this] {
        setSidebarCollapsed (t, false);
        openAddFriend (t);
    }, 900);
    addCapture ("max_modal", utf8 ("최대화 + 모달"));
    step ([this] { pressEscape (t); }, 400);
    // The middle button again, which offers to restore the window while it is maximised.
    step ([this] { captionCursor (t, { 69, 25 }); }, 350);
    addCapture ("max_hover", utf8 ("최대화: '이전 크기로' 버튼에 마우스"));
    step ([this] { cursorAway (t); }, 200);
    step ([this] { winframe::minimise (t.mainWindow()); }, 1200);
    step ([this] { winframe::restore (t.mainWindow()); }, 0);
    // Restoring a window that was minimised while maximised must give the maximised state, not the
    // normal one.
    addStateWait (utf8 ("최소화 뒤 복원 (최대화로)"), [this] { return maximised (t); }, "최소화 뒤 복원이 최대화로 돌아오지 않음");
    step ({}, 900);
    addCapture ("max_restored", utf8 ("최소화 후 복원 (최대화)"));
    step ([this] { toggleMaximise (t); }, 0);
    addStateWait (utf8 ("이전 크기로"), [this] { return ! maximised (t); }, "이전 크기로 돌아오지 않음");
    step ({}, 900);
    addBoundsCheck (utf8 ("이전 크기로: 최대화 전 자리·크기 "));
    addCapture ("normal_again", utf8 ("이전 크기로 (보통)"));
    step ([this] { winframe::minimise (t.mainWindow()); }, 1200);
    step ([this] { winframe::restore (t.mainWindow()); }, 900);
    addCapture ("normal_restored", utf8 ("최소화 후 복원 (보통)"));
}

/** Fullscreen from the normal state, with the caption buttons it shows at the top edge. */
void WinStatesTests::addFullscreenSteps()
{
    step ([this] { pressF11 (t); }, 0);
    addStateWait (utf8 ("전체 화면"), [this] { return fullscreen (t); }, "F11 로 전체 화면이 되지 않음");
    step ({}, 900);
    addCapture ("fullscreen", utf8 ("전체 화면"));
    step ([this] {
        // The pointer goes to the monitor's first pixel row, halfway across, which should bring up
        // the caption buttons.
        const auto m = winframe::probe (t.mainWindow()).monitor;
        cursorTo ({ m.getX() + m.getWidth() / 2, m.getY() });
    }, 400);
    step ([this] { check (captionShown (t), utf8 ("전체 화면: 맨 위에 마우스 → 창 버튼 (앱이 그린 것)")); }, 0);
    // Moving from the top row down onto a button must not hide the buttons, or they could not be
    // clicked.
    step ([this] { captionCursor (t, { 69, 25 }); }, 400);
    step ([this] { check (captionShown (t), utf8 ("전체 화면: 창 버튼 위로 옮겨도 보인다")); }, 0);
    addCapture ("fullscreen_caption", utf8 ("전체 화면 + 창 버튼 보임"));
    step ([this] {
        const auto m = winframe::probe (t.mainWindow()).monitor;
        cursorTo (m.getCentre());
    }, 500);
    step ([this] { check (! captionShown (t), utf8 ("전체 화면: 아래로 내려가면 창 버튼 숨김")); }, 0);
    step ([this] { openAddFriend (t); }, 900);
    addCapture ("fullscreen_modal", utf8 ("전체 화면 + 모달"));
    step ([this] { pressEscape (t); }, 400);
    step ([this] { pressF11 (t); }, 0);
    addStateWait (utf8 ("전체 화면 끝"), [this] { return ! fullscreen (t); }, "F11 로 전체 화면이 끝나지 않음");
    step ({}, 900);
    addBoundsCheck (utf8 ("전체 화면 끝: 원래 자리·크기 "));
    addCapture ("fullscreen_off", utf8 ("전체 화면 끝 (보통)"));
}

/** Between maximised and fullscreen. */
void WinStatesTests::addMaxFullscreenSteps()
{
    step ([this] { toggleMaximise (t); }, 0);
    addStateWait (utf8 ("최대화 (전체 화면 전)"), [this] { return maximised (t); }, "최대화되지 않음");
    step ([this] { pressF11 (t); }, 900);
    addStateWait (utf8 ("최대화 → 전체 화면"), [this] { return fullscreen (t); }, "최대화에서 전체 화면이 되지 않음");
    step ({}, 900);
    addCapture ("max_fullscreen", utf8 ("최대화 → 전체 화면"));
    // Leaving fullscreen must return to the state it was entered from, so this waits for maximised
    // and only then toggles to normal.
    step ([this] { pressF11 (t); }, 0);
    addStateWait (utf8 ("전체 화면 → 최대화"), [this] { return backToMaximised (t); }, "전체 화면을 끄면 최대화로 돌아와야 함");
    step ({}, 900);
    addCapture ("fullscreen_to_max", utf8 ("전체 화면 → 최대화로 돌아옴"));
    step ([this] { toggleMaximise (t); }, 0);
    addStateWait (utf8 ("이전 크기로 (전체 화면 뒤)"), [this] { return ! maximised (t); }, "이전 크기로 돌아오지 않음");
    step ({}, 900);
    addBoundsCheck (utf8 ("전체 화면을 거친 뒤 이전 크기로 = 처음 보통 자리 "));
    addCapture ("after_fs_normal", utf8 ("전체 화면을 거친 뒤 보통"));
}

/** Three cycles through every state. */
void WinStatesTests::addCycleSteps()
{
    // Each round goes normal, maximised, fullscreen, maximised, normal, fullscreen, normal. It
    // ends where it began, so the next round's first toggle maximises again, and the bounds check
    // would show any drift that builds up over the rounds.
    for (int i = 1; i <= 3; ++i)
    {
        const auto n = num (i);
        const auto cycle = utf8 ("오가기 ") + n;
        // Builds the capture slug, such as "cycle2_max" for the second round.
        auto key = [n] (const char* state) { return "cycle" + n + state; };
        step ([this] { toggleMaximise (t); }, 0);
        addStateWait (utf8 ("오가기 최대화 ") + n, [this] { return maximised (t); }, "오가기: 최대화되지 않음");
        step ([this] { pressF11 (t); }, 900);
        addStateWait (utf8 ("오가기 전체 화면 ") + n, [this] { return fullscreen (t); }, "오가기: 전체 화면이 되지 않음");
        step ({}, 500);
        step (winStatesStep4 (cycle + utf8 (": 전체 화면"), key ("_fs")), 0);
        step ([this] { pressF11 (t); }, 0);
        addStateWait (utf8 ("오가기 최대화로 ") + n, [this] { return backToMaximised (t); }, "오가기: 최대화로 돌아오지 않음");
        step ({}, 500);
        step (winStatesStep4 (cycle + utf8 (": 최대화"), key ("_max")), 0);
        step ([this] { toggleMaximise (t); }, 0);
        addStateWait (utf8 ("오가기 보통 ") + n, [this] { return ! maximised (t); }, "오가기: 보통으로 돌아오지 않음");
        step ({}, 500);
        step (winStatesStep4 (cycle + utf8 (": 보통"), key ("_normal")), 0);
        step ([this] { pressF11 (t); }, 500);
        addStateWait (utf8 ("오가기 보통→전체 화면 ") + n, [this] { return fullscreen (t); }, "오가기: 보통에서 전체 화면이 되지 않음");
        step ([this] { pressF11 (t); }, 500);
        // Tests both states, because fullscreen was entered from the normal window this time and
        // must not end in maximised.
        addStateWait (utf8 ("오가기 전체 화면→보통 ") + n, [this] { return ! fullscreen (t) && ! maximised (t); },
                      "오가기: 전체 화면에서 보통으로 돌아오지 않음");
        step ({}, 500);
        addBoundsCheck (cycle + utf8 (": 처음 보통 자리 "));
    }
    addCapture ("cycles_done", utf8 ("오가기 뒤 보통"));
}

/** The states again at two raised display scales, unless the scale was not the recommended one. */
void WinStatesTests::addScaleSteps()
{
    for (int steps = 1; steps <= 2; ++steps)
    {
        // Whether the scale took effect is known only when the steps run, so they are all queued
        // and read this shared flag at run time. Each scale has its own flag.
        auto changed = std::make_shared<bool> (false);
        const auto label = utf8 ("배율 바꾼 뒤 (") + num (steps) + utf8 ("단계) ");
        const auto key = "scale" + num (steps);
        auto captureNow = [this, changed, label, key] (const char* state, const char* slug) {
            if (*changed)
                winStatesStep4 (label + utf8 (state), key + slug)();
        };
        step ([this, steps] {
            // INT_MIN marks a value not read yet. It is read once, before the first change, so the
            // second pass still sees the scale the run started with.
            if (startScaleSteps == INT_MIN)
                startScaleSteps = winframe::setDpiOverride (0, true);
            // A start other than 0 leaves the display alone; the flag then stays false and the
            // remaining steps of this scale do nothing.
            if (startScaleSteps != 0)
            {
                info ("winstates in-run scale change skipped (started at steps " + num (startScaleSteps) + ")");
                return;
            }
            const int dpiBefore = winframe::probe (t.mainWindow()).dpi;
            const int result = winframe::setDpiOverride (steps, false);
            info ("winstates scale steps " + num (steps) + " -> " + num (result) + " (start " + num (startScaleSteps) + ", dpi before "
                  + num (dpiBefore) + ")");
        }, 2500);
        step ([this, changed, steps] {
            if (startScaleSteps != 0)
                return;
            const int dpi = winframe::probe (t.mainWindow()).dpi;
            *changed = dpi != 96;
            info ("winstates dpi after scale steps " + num (steps) + ": " + num (dpi)
                  + (*changed ? juce::String() : juce::String (" (scale did not change: CI display does not allow it)")));
        }, 0);
        step ([captureNow] { captureNow ("보통", "_normal"); }, 0);
        // Every toggle tests the same flag, so they run in pairs or not at all: two for maximised,
        // two for fullscreen, and the window ends up normal.
        step ([this, changed] { if (*changed) toggleMaximise (t); }, 900);
        step ([captureNow] { captureNow ("최대화", "_max"); }, 0);
        step ([this, changed] { if (*changed) toggleMaximise (t); }, 900);
        step ([this, changed] { if (*changed) pressF11 (t); }, 900);
        step ([captureNow] { captureNow ("전체 화면", "_fs"); }, 0);
        step ([this, changed] { if (*changed) pressF11 (t); }, 900);
        step ([captureNow] { captureNow ("다시 보통", "_normal2"); }, 0);
    }
}

/** The scale back, the frame re-reads and the backdrop gone. */
void WinStatesTests::addScaleBackSteps()
{
    step ([this] {
        // Resets the scale only if the run started at 0, the one case in which addScaleSteps
        // changed it.
        if (startScaleSteps == 0)
            winframe::setDpiOverride (0, false);
    }, 2500);
    addCapture ("scale_back", utf8 ("배율 되돌린 뒤"));
    step ([this] {
        auto* r = t.root();
        auto* e = dynamic_cast<RavuEditor*> (r != nullptr ? r->getParentComponent() : nullptr);
        // The value -1 stands for an editor that was not found as the root's parent. Only that
        // fails the check; a count of 0 passes, and the number is there for the log.
        const int n = e != nullptr ? e->frameReReadCount() : -1;
        info ("winstates juce frame re-reads " + num (n));
        check (n >= 0, utf8 ("JUCE 창 틀 두께 다시 읽기 ") + num (n) + utf8 ("번 (상태마다 JUCE 내용 자리 확인)"));
    }, 0);
    // Kept until the last step, so the backdrop is still there for the capture after the scale is
    // put back.
    step ([this] { backdrop.reset(); }, 0);
}

// Copies both texts into the returned function, so callers can pass temporaries and run it later,
// or at once as the inactive and scale captures do.
std::function<void()> WinStatesTests::winStatesStep4 (const juce::String& label, const juce::String& slug)
{
    return [this, label, slug] { winStatesStep5 (label, slug); };
}

void WinStatesTests::winStatesStep5 (const juce::String& label, const juce::String& slug)
{
    auto* r = t.root();
    auto* e = r != nullptr ? r->getParentComponent() : nullptr;
    juce::String failures;
    bool ok = false;
    if (e != nullptr)
    {
        // Numbers the captures in the order they run, not the order they were queued, and skipped
        // ones use no number. A count of 7 with slug "modal" gives "07_modal". Without the root's
        // parent nothing is captured and the check fails.
        ++captureCount;
        ok = UiSelfTest::captureWindowStates (*e, label, num (captureCount).paddedLeft ('0', 2) + "_" + slug, failures);
    }
    check (ok, ok ? label : label + ": " + failures);
}

void WinStatesTests::winStatesStep1 (const juce::String& text)
{
    // Position and size must match exactly, with no tolerance. Without a peer no check is
    // recorded.
    if (auto* pr = t.peer())
        check (pr->getBounds() == firstNormalBounds, text + UiSelfTest::boundsText (pr->getBounds()));
}

void WinStatesTests::winStatesStep2 (EdgeDrag& drag, int edge, int dx, int dy)
{
    const auto p = winframe::probe (t.mainWindow());
    drag.before = p;
    const auto& w = p.window;
    // Aims at the middle of the resize border: with a right edge of 908 and a border of 8, the
    // pointer grabs x 904.
    const int half = p.border / 2;
    // In the order of the edge numbers: right, bottom, left, top.
    const juce::Point<int> grabs[] = {
        { w.getRight() - half, w.getY() + w.getHeight() / 2 },
        { w.getX() + w.getWidth() / 2, w.getBottom() - half },
        { w.getX() + half, w.getY() + w.getHeight() / 2 },
        { w.getX() + w.getWidth() / 2, w.getY() + half },
    };
    drag.grab = grabs[edge];
    // Both ends of the drag must lie in the work area, so the press cannot land on the taskbar or
    // off the screen.
    drag.skipped = ! p.work.contains (drag.grab) || ! p.work.contains (drag.grab + juce::Point<int> (dx, dy));
    if (drag.skipped)
        info ("winstates resize " + num (edge) + " skipped (edge outside work area)");
    else
        winframe::sendMouse (drag.grab.x, drag.grab.y, true, false);
}

void WinStatesTests::winStatesStep3 (EdgeDrag& drag, const juce::String& name, int edge, int dx, int dy)
{
    if (drag.skipped)
        return;
    // Compares client sizes from before the press and after the release, both in physical pixels
    // like the drag itself.
    const auto after = winframe::probe (t.mainWindow()).client, before = drag.before.client;
    const int dw = after.getWidth() - before.getWidth(), dh = after.getHeight() - before.getHeight();
    // Dragging the left or top edge by a negative amount enlarges the window, so the sign is
    // turned there: left with dx -30 expects 30 more width and no change in height.
    const int expectedW = edge == 2 ? -dx : dx, expectedH = edge == 3 ? -dy : dy;
    // Each dimension may be off by 2 pixels, including the one that should not change. For the
    // left edge, 29x0 passes and 27x0 fails.
    check (std::abs (dw - expectedW) <= 2 && std::abs (dh - expectedH) <= 2,
           name + utf8 (" 끝을 끌어 크기 조절 (") + num (dw) + "x" + num (dh) + ")");
}

} // namespace ravu::ui
