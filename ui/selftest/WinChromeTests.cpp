// The window chrome group: the frameless window's caption buttons, caption strip and frame,
// driven with real system input.
#include "ui/selftest/WinChromeTests.h"

#include "core/base/Text.h"
#include "ui/toolkit/Palette.h"
#include "ui/window/WindowProbes.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }

/** A point of the caption buttons in physical screen pixels. */
juce::Point<int> captionButtonPoint (const UiSelfTest& t, juce::Point<int> p)
{
    // Points are given inside the button strip, whose three cells are 46 wide: the centres are 23,
    // 46 + 23 = 69 and 92 + 23 = 115. Without buttons the result is (0, 0), so callers test
    // frameInstalled before they send input there.
    auto* b = t.findWinCaptionButtons();
    return b != nullptr ? UiSelfTest::physicalPoint (*b, p) : juce::Point<int>();
}

/** A point of the empty caption strip, moved by (dx, dy), in physical screen pixels. */
juce::Point<int> captionStripPoint (const UiSelfTest& t, int dx, int dy)
{
    auto* r = t.root();
    // The base point lies 260 to the right of the sidebar and 26 down, the same spot that
    // winChromeStep2 requires to be a caption point.
    return r != nullptr ? UiSelfTest::physicalPoint (*r, { r->sidebar().getRight() + 260 + dx, 26 + dy }) : juce::Point<int>();
}

bool windowMaximised (const UiSelfTest& t) { return winframe::isMaximised (t.mainWindow()); }
// The two flags are press and release. Both together make a click, neither makes a plain move, and
// a drag sends press, moves and release as separate calls.
void clickOnScreen (juce::Point<int> p) { winframe::sendMouse (p.x, p.y, true, true); }

bool buttonsActive (const UiSelfTest& t)
{
    auto* b = t.findWinCaptionButtons();
    // Absent buttons read as inactive, so a wait for the active look cannot pass without them.
    return b != nullptr && b->showsActive();
}
} // namespace

void WinChromeTests::build (UiSelfTest& t) { std::make_shared<WinChromeTests> (t)->addSteps(); }

void WinChromeTests::addSteps()
{
    addSection (utf8 ("윈도우 창 윗부분 (창 버튼 + 제목 줄)"));
    // In a plugin the group adds only its heading and a note, because the window belongs to the
    // host.
    if (core.configuration().isPlugin)
    {
        step ([this] { info (utf8 ("winchrome: 플러그인이라 건너뜀 (창 주인이 DAW)")); }, 0);
        return;
    }
    // These steps come before the platform test since the buttons can also be shown outside
    // Windows, where their layout can still be checked.
    addButtonsSteps();
    if (! juce::SystemStats::getOperatingSystemName().startsWith ("Windows"))
    {
        step ([this] {
            // hasButtons is read inside the step because the first step sets it; while the steps
            // are still being added it has no meaning yet.
            if (hasButtons)
                info (utf8 ("winchrome: 윈도우가 아니라 실제 창 확인은 건너뜀"));
        }, 0);
        return;
    }
    // The real window, with real input.
    addMaximiseSteps();
    // The order of these groups matters: the minimise steps measure the drag made by the caption
    // steps and finally restore the bounds saved by the maximise steps.
    addActivationSteps();
    addCaptionSteps();
    addMinimiseSteps();
}

/** A wait on the real window that passes at once without the frame, and fails with the text. */
void WinChromeTests::addRealWait (const char* name, std::function<bool()> until, int ms, const char* failText)
{
    // frameInstalled is tested when the wait runs, not when it is added, and until is not called
    // without the frame. The texts are kept as bare pointers and read later, so callers have to
    // pass literals or other strings that outlive the steps.
    waitOr (utf8 (name), [this, until] { return ! frameInstalled || until(); }, ms,
            [this, failText] { check (false, utf8 (failText)); });
}

/** The caption buttons and the caption strip, alone and under the dialogs and popups. */
void WinChromeTests::addButtonsSteps()
{
    step ([this] {
        // This step settles hasButtons and frameInstalled for the whole group; later steps only
        // read them, so it has to stay first.
        hasButtons = t.findWinCaptionButtons() != nullptr;
        if (! hasButtons)
        {
            info (utf8 ("winchrome: 창 버튼 없음 (윈도우가 아니고 --chrome=win 도 아님). 건너뜀"));
            return;
        }
        auto* r = root();
        frameInstalled = r != nullptr && winframe::isInstalledOn (r->getTopLevelComponent());
        // winChromeStep2 measures the create-room icon of the home screen, so the section is
        // chosen before it runs.
        if (r != nullptr && r->homeSection() != 1)
            r->showHomeSection (1);
    }, 600);
    t.addToastClosedWait();
    step ([this] { winChromeStep2(); }, 200);
    step ([this] {
        auto* r = root();
        if (hasButtons && r != nullptr && r->onOpenSettings)
            r->onOpenSettings (0);
    }, 700);
    // Each popup is opened by one step and checked and closed by the next, so the settings are
    // gone before the friend dialog opens.
    step ([this] { winChromeStep5(); }, 600);
    step ([this] {
        if (auto* h = home(); hasButtons && h != nullptr)
            h->openAddFriendModal();
    }, 500);
    step ([this] { winChromeStep7(); }, 300);
}

/** The maximise button maximises and restores the real window to its first place. */
void WinChromeTests::addMaximiseSteps()
{
    // winChromeStep8 records the starting place of the window, so it comes before anything that
    // moves or resizes it.
    step ([this] { winChromeStep8(); }, 300);
    step ([this] {
        if (frameInstalled)
        {
            // This only moves the pointer onto the maximise button. winChromeStep9 checks that
            // hover and moves on to the close button, and winChromeStep4 checks that one and moves
            // away.
            const auto p = captionButtonPoint (t, { 69, 25 });
            winframe::sendMouse (p.x, p.y, false, false);
        }
    }, 600);
    step ([this] { winChromeStep9(); }, 600);
    step ([this] { winChromeStep4(); }, 400);
    step ([this] { if (frameInstalled) clickOnScreen (captionButtonPoint (t, { 69, 25 })); }, 0);
    addRealWait ("최대화", [this] { return windowMaximised (t); }, 5000, "최대화 버튼을 눌러도 최대화되지 않음");
    // Checks the maximised window and then clicks the same button again, which starts the restore
    // that the next wait looks for.
    step ([this] { winChromeStep1(); }, 0);
    addRealWait ("이전 크기로", [this] { return ! windowMaximised (t); }, 5000, "이전 크기로 버튼을 눌러도 돌아오지 않음");
    step ([this] {
        if (! frameInstalled)
            return;
        const auto p = winframe::probe (t.mainWindow());
        // Compares with the probe taken before maximising, so both place and size of the content
        // have to return exactly.
        check (p.client == firstProbe.client, utf8 ("이전 크기로: 내용 자리·크기가 처음과 같다"));
        auto* b = t.findWinCaptionButtons();
        check (b != nullptr && ! b->showsMaximised(), utf8 ("이전 크기로: 최대화 아이콘으로 돌아옴"));
    }, 400);
}

/** Another window in front turns the buttons inactive, and back. */
void WinChromeTests::addActivationSteps()
{
    step ([this] {
        if (! frameInstalled)
            return;
        // A second window of this process takes the front. It is kept in a member because it has
        // to live across several steps.
        otherWindow = std::make_unique<juce::DocumentWindow> ("other", juce::Colour (0xFF808080u), juce::DocumentWindow::closeButton);
        otherWindow->setUsingNativeTitleBar (true);
        otherWindow->setBounds (200, 200, 300, 200);
        otherWindow->setVisible (true);
        otherWindow->toFront (true);
    }, 0);
    addRealWait ("비활성", [this] { return ! buttonsActive (t); }, 3000, "다른 창이 앞에 와도 창 버튼이 비활성 모양으로 바뀌지 않음");
    step ([this] {
        if (! frameInstalled)
            return;
        // A pass is recorded only if the look did change. When it did not, the wait above has
        // already reported the failure, so it is not counted twice.
        if (! buttonsActive (t))
            check (true, utf8 ("다른 창이 앞에 오면 창 버튼 아이콘 #AAAAAA (비활성)"));
        // The other window is destroyed before the main one is raised, so it cannot stay in front.
        otherWindow.reset();
        if (auto* pr = t.peer())
            pr->toFront (true);
    }, 0);
    addRealWait ("다시 활성", [this] { return buttonsActive (t); }, 3000, "창이 다시 앞에 와도 창 버튼이 활성 모양으로 돌아오지 않음");
    step ([this] {
        if (frameInstalled && buttonsActive (t))
            check (true, utf8 ("다시 앞에 오면 아이콘 #1A1A1A (활성)"));
    }, 0);
}

/** Double clicks on the caption strip, the window menu and a drag of the caption. */
void WinChromeTests::addCaptionSteps()
{
    // Round 0 maximises and round 1 restores, so the window ends in the state it started from.
    // toMax is captured by value because the loop is over before the steps run.
    for (int round = 0; round < 2; ++round)
    {
        const bool toMax = round == 0;
        step ([this] {
            if (frameInstalled)
            {
                // The point is worked out when the step runs, since the strip lies elsewhere on
                // the screen once the window is maximised.
                const auto p = captionStripPoint (t, 0, 0);
                winframe::sendDoubleClick (p.x, p.y);
            }
        }, 0);
        addRealWait (toMax ? "더블클릭 최대화" : "더블클릭 복원", [this, toMax] { return windowMaximised (t) == toMax; }, 5000,
                     toMax ? "제목 줄 더블클릭으로 최대화되지 않음" : "제목 줄 더블클릭으로 돌아오지 않음");
        step ([this, toMax] {
            if (frameInstalled && windowMaximised (t) == toMax)
                check (true, utf8 (toMax ? "제목 줄 더블클릭 → 최대화" : "제목 줄 더블클릭 → 이전 크기로"));
        }, 600);
    }
    step ([this] {
        if (! frameInstalled)
            return;
        // The count of menu openings is kept from before the key press. Only the difference
        // counts: 3 before and 4 after gives 1, which passes.
        menuCount = winframe::probe (t.mainWindow()).systemMenuOpenings;
        winframe::sendAltSpace();
    }, 800);
    step ([this] {
        if (! frameInstalled)
            return;
        const int n = winframe::probe (t.mainWindow()).systemMenuOpenings - menuCount;
        check (n > 0, "Alt+Space " + utf8 ("→ 창 메뉴 (") + num (n) + ")");
        // Escape is sent whatever the check said, so that a menu left open does not take the mouse
        // input of the drag that follows.
        winframe::sendEscape();
    }, 500);
    step ([this] {
        if (! frameInstalled)
            return;
        const auto w = winframe::probe (t.mainWindow()).window;
        // Only the position is compared later, in winChromeStep6.
        dragStart[0] = w.getX(), dragStart[1] = w.getY(), dragStart[2] = w.getWidth(), dragStart[3] = w.getHeight();
        const auto p = captionStripPoint (t, 0, 0);
        // Presses without releasing; the button stays held through the two moves until the last
        // step of this method lets go.
        winframe::sendMouse (p.x, p.y, true, false);
    }, 300);
    for (int k = 1; k <= 2; ++k)
        step ([this, k] {
            if (! frameInstalled)
                return;
            // The offset is added to where the strip is now. If the window has already followed
            // the first move by 30, the second lands 60 beyond that, 90 from the start, so the
            // distance dragged is not a fixed number.
            const auto p = captionStripPoint (t, 30 * k, 20 * k);
            winframe::sendMouse (p.x, p.y, false, false);
        }, 200);
    step ([this] {
        if (! frameInstalled)
            return;
        const auto w = winframe::probe (t.mainWindow()).window;
        // Ends the drag. Without this release the system would still treat the button as held when
        // the minimise button is clicked.
        winframe::sendMouse (w.getX() + 400, w.getY() + 26, false, true);
    }, 600);
}

/** The minimise button minimises the real window. */
void WinChromeTests::addMinimiseSteps()
{
    // The drag is measured before minimising, because a minimised window does not report its
    // normal place.
    step ([this] { winChromeStep6(); }, 300);
    step ([this] { if (frameInstalled) clickOnScreen (captionButtonPoint (t, { 23, 25 })); }, 0);
    addRealWait ("최소화", [this] { auto* pr = t.peer(); return pr != nullptr && pr->isMinimised(); }, 5000, "최소화 버튼을 눌러도 최소화되지 않음");
    step ([this] {
        if (! frameInstalled)
            return;
        auto* pr = t.peer();
        if (pr != nullptr && pr->isMinimised())
            check (true, utf8 ("최소화 버튼 → 최소화"));
        // The window is brought back even if the check above recorded nothing, since
        // winChromeStep3 reads and moves it next.
        if (pr != nullptr)
            pr->setMinimised (false);
    }, 1000);
    step ([this] { winChromeStep3(); }, 0);
    // An empty step adds nothing but its time, letting the window settle after it was moved back.
    step ({}, 500);
}

//==============================================================================
void WinChromeTests::winChromeStep2()
{
    // Checks layout, stacking, colours and caption areas through the components alone, so it also
    // works where no real window frame is installed.
    auto* b = t.findWinCaptionButtons();
    auto* r = root();
    if (! hasButtons || ! expect (b != nullptr && r != nullptr, utf8 ("창 버튼")))
        return;
    auto* e = b->getParentComponent();
    auto& h = r->homeScreen();
    const auto bb = b->getBounds();
    check (bb.getRight() == e->getWidth() && bb.getY() == 0 && bb.getWidth() == 138 && bb.getHeight() == 51,
           utf8 ("창 버튼: 오른쪽 위 끝 138×51 (버튼 46×51 셋) ") + UiSelfTest::boundsText (bb));
    const int n = e->getNumChildComponents();
    // The last child is the topmost one. The buttons have to be last, or second to last if the
    // only thing above them is a tooltip window.
    check (e->getChildComponent (n - 1) == b
               || (n >= 2 && e->getChildComponent (n - 2) == b && dynamic_cast<juce::TooltipWindow*> (e->getChildComponent (n - 1)) != nullptr),
           utf8 ("창 버튼은 에디터 맨 위 (툴팁 창만 그 위)"));
    check (h.headerRightInset() == 150, utf8 ("제목 줄 오른쪽 여백 150 (138 + 12): ") + num (h.headerRightInset()));
    auto& icon = h.createRoomIcon();
    // The icon's position is converted to the parent of the buttons so that both can be compared
    // in the same coordinates.
    const int x = e->getLocalPoint (icon.getParentComponent(), icon.getPosition()).x, w = icon.getWidth();
    // The icon box has 10 of padding on each side of its slot. With the buttons starting at 1062,
    // a box at 1020 that is 40 wide has its slot end at 1020 + 10 + 20 = 1050, exactly 12 short,
    // and its own edge at 1060, still clear of the buttons.
    const int slotRight = x + 10 + juce::jmax (0, w - 20), boxRight = x + w;
    check (icon.isVisible() && slotRight == bb.getX() - 12 && boxRight < bb.getX(),
           utf8 ("공개 방 + 아이콘: 자리가 창 버튼 왼쪽 12, 호버 상자는 창 버튼에 닿지 않음 (자리 오른쪽 끝 ") + num (slotRight) + " / "
               + num (bb.getX() - 12) + utf8 (", 상자 ") + num (boxRight) + ")");
    check (b->buttonAt ({ 23, 25 }) == 0 && b->buttonAt ({ 69, 25 }) == 1 && b->buttonAt ({ 115, 25 }) == 2,
           utf8 ("버튼 순서: 최소화 · 최대화 · 닫기"));
    // A button at rest draws no background, only its glyph: ink in an active window, inkTertiary
    // in an inactive one. The most opaque pixel of each cell carries the glyph's colour.
    const auto image = b->createComponentSnapshot (b->getLocalBounds(), true, 2.0f);
    const auto want = b->showsActive() ? palette::ink : palette::inkTertiary;
    for (int i = 0; i < 3; ++i)
    {
        // A button that has a background, for instance under the pointer, is left out, because the
        // background would be as opaque as the glyph and spoil the search.
        if (! b->glyphColourFor (i).isTransparent())
            continue;
        juce::Colour glyph;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = i * 92; x < juce::jmin (image.getWidth(), (i + 1) * 92); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > glyph.getAlpha())
                    glyph = c;
        // Opacity above 200 rules out a cell where nothing solid was drawn, and each colour
        // channel may be off by up to 4.
        const bool ok = glyph.getAlpha() > 200 && std::abs (glyph.getRed() - want.getRed()) <= 4
                        && std::abs (glyph.getGreen() - want.getGreen()) <= 4 && std::abs (glyph.getBlue() - want.getBlue()) <= 4;
        check (ok, utf8 ("창 버튼 ") + num (i) + utf8 (": 아이콘 #") + want.toDisplayString (false)
                       + (ok ? juce::String() : utf8 (" (지금 #") + glyph.toDisplayString (true) + ")"));
    }
    const int sr = r->sidebar().getRight();
    check (r->isCaptionPoint ({ sr + 260, 26 }), utf8 ("제목 줄 빈 곳 = 끌기 자리"));
    // The icon's centre is converted to root coordinates, which is what isCaptionPoint takes
    // throughout.
    check (! r->isCaptionPoint (r->getLocalPoint (&icon, icon.getLocalBounds().getCentre())), utf8 ("+ 아이콘 = 앱 버튼"));
    check (r->isCaptionPoint ({ 120, 26 }), utf8 ("사이드바 로고 줄 빈 곳 = 끌기 자리"));
    // The toggle is tested only while visible, as a hidden one does not cover the strip.
    if (r->sidebarToggle().isVisible())
        check (! r->isCaptionPoint (r->sidebarToggle().getBounds().getCentre()), utf8 ("사이드바 접기 버튼 = 앱 버튼"));
    check (! r->isCaptionPoint ({ sr + 260, 100 }), utf8 ("제목 줄 아래 = 앱 화면"));
}

namespace
{
/** The maximise-button and caption codes under a popup, as steps 5 and 7 check them. */
void checkCodesUnderPopup (UiSelfTest& t, WinCaptionButtons& b, AppRoot& r, const char* maxText, const char* captionText)
{
    // Asks the real window what it reports while a popup is open. The caption has to turn into
    // ordinary client area, code 1, so the window cannot be dragged from there, while the maximise
    // button keeps the code it has without a popup.
    auto* w = r.getTopLevelComponent();
    const auto m = UiSelfTest::physicalPoint (b, { 69, 25 });
    const bool win11 = winframe::probe (w).windows11;
    // On Windows 11 code 9, HTMAXBUTTON, is what lets the system offer its snap layouts over the
    // button; on Windows 10 the app handles the point itself as client area.
    t.check (winframe::hitTestAt (w, m.x, m.y) == (win11 ? 9 : 1), juce::String::fromUTF8 (maxText));
    const auto c = UiSelfTest::physicalPoint (r, { r.sidebar().getRight() + 260, 26 });
    const int code = winframe::hitTestAt (w, c.x, c.y);
    t.check (code == 1, juce::String::fromUTF8 (captionText) + juce::String (code));
}

bool closeOnTop (WinCaptionButtons& b)
{
    // Asks the parent which component it would pick at the close button's centre. A popup lying
    // over the button would be returned instead, and the comparison would fail.
    auto* e = b.getParentComponent();
    return e->getComponentAt (e->getLocalPoint (&b, juce::Point<int> (115, 25))) == &b;
}
} // namespace

// Runs with the settings open and closes them at its end.
void WinChromeTests::winChromeStep5()
{
    auto* b = t.findWinCaptionButtons();
    auto* r = root();
    if (! hasButtons || ! expect (b != nullptr && r != nullptr, utf8 ("창 버튼")))
        return;
    check (closeOnTop (*b), utf8 ("설정 팝업 위에서도 닫기 버튼이 맨 위 (눌러진다)"));
    // Stacking can be checked without the frame, but the hit-test codes come from the real window
    // and need it.
    if (frameInstalled)
        checkCodesUnderPopup (t, *b, *r, "설정 팝업 위: 최대화 버튼 (윈도우 11 HTMAXBUTTON, 윈도우 10 앱 화면)",
                              "설정 팝업이 떠 있으면 제목 줄은 앱 화면 (맥과 같다): ");
    // Escape goes to the editor rather than to the popup, and has to close the settings before the
    // friend dialog is opened.
    if (auto* e = t.editor())
        e->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
}

// Runs with the friend dialog open and closes it at its end, so the maximise steps start with a
// bare caption strip.
void WinChromeTests::winChromeStep7()
{
    auto* b = t.findWinCaptionButtons();
    auto* r = root();
    if (! hasButtons || ! expect (b != nullptr && r != nullptr, utf8 ("창 버튼")))
        return;
    auto* modal = r->homeScreen().openModal();
    // The dialog's bounds are relative to the root, so equality with the root's local bounds means
    // it covers the whole root.
    check (modal != nullptr && modal->getParentComponent() == r && modal->getBounds() == r->getLocalBounds(),
           utf8 ("친구 추가: 모달 층 (창 전체)"));
    check (closeOnTop (*b), utf8 ("친구 추가 모달 위에서도 닫기 버튼이 맨 위 (눌러진다)"));
    if (frameInstalled)
        checkCodesUnderPopup (t, *b, *r, "모달 위: 최대화 버튼 (윈도우 11 HTMAXBUTTON, 윈도우 10 앱 화면)",
                              "모달이 떠 있으면 제목 줄은 앱 화면 (설정 창과 같다): ");
    r->homeScreen().closeModals();
}

// Takes the starting measurements of the real window, then checks its frame, its hit-test codes
// and its border pixels. Later steps compare with or return to what is saved here.
void WinChromeTests::winChromeStep8()
{
    auto* b = t.findWinCaptionButtons();
    auto* r = root();
    if (! hasButtons)
        return;
    // By now the platform is known to be Windows, so buttons without a frame count as a failure
    // here, whereas the earlier steps accept that.
    check (frameInstalled, utf8 ("창 틀 붙음 (RavuWindowFrame)"));
    if (! frameInstalled || ! expect (b != nullptr && r != nullptr, utf8 ("창 버튼")))
        return;
    auto* w = r->getTopLevelComponent();
    const auto p = winframe::probe (w);
    // The probe serves the comparison after restoring; the peer's bounds below are what
    // winChromeStep3 hands back to the peer.
    firstProbe = p;
    if (auto* pr = r->getPeer())
        firstBounds = pr->getBounds();
    info ("winchrome: os " + p.system + " dpi " + num (p.dpi) + " resizeBorder " + num (p.border) + " window "
          + UiSelfTest::rectText (p.window) + " client " + UiSelfTest::rectText (p.client) + " monitor " + UiSelfTest::rectText (p.monitor)
          + " work " + UiSelfTest::rectText (p.work) + " ncCalc " + num (p.nonClientSizeCalcs));
    const auto &win = p.window, &cl = p.client;
    check (cl.getY() == win.getY(), utf8 ("제목 줄 없음: 내용 위 = 창 위 (") + num (cl.getY()) + " / " + num (win.getY()) + ")");
    // These are the frame's thicknesses outside the content. On Windows 11 with a border of 8, a
    // window at 100 has its content at 108, so left is 8. On Windows 10 all three have to be 0, as
    // the content fills the window.
    const int left = cl.getX() - win.getX(), right = win.getRight() - cl.getRight(), bottom = win.getBottom() - cl.getBottom();
    check (left == p.frameInsets.left && right == p.frameInsets.left && bottom == p.frameInsets.left && p.frameInsets.top == 0
               && (p.windows11 ? left == p.border : cl.getX() == win.getX()),
           utf8 ("왼쪽·오른쪽·아래 틀: 윈도우 11 = 크기 조절 두께, 윈도우 10 = 0 (내용이 창 전체) (") + num (left) + "/" + num (right) + "/"
               + num (bottom) + ")");
    const int sr = r->sidebar().getRight();
    auto& icon = r->homeScreen().createRoomIcon();
    // One expected answer of the window: the code it should give for a point in physical screen
    // pixels.
    struct Hit
    {
        const char* text;
        juce::Point<int> at;
        int code;
    };
    // Windows 10 has no frame outside the content, so its resize areas lie inside it and the
    // outermost content pixels answer 10 and 15, where Windows 11 answers 1. The corner case sits
    // over the close button, yet resizing has to win there.
    const Hit hits[] {
        { "위 가장자리 → HTTOP 12", { win.getX() + win.getWidth() / 2, win.getY() + 2 }, 12 },
        { "제목 줄 빈 곳 → HTCAPTION 2", UiSelfTest::physicalPoint (*r, { sr + 260, 26 }), 2 },
        { "사이드바 로고 줄 빈 곳 → HTCAPTION 2", UiSelfTest::physicalPoint (*r, { 120, 26 }), 2 },
        { p.windows11 ? "최대화 버튼 → HTMAXBUTTON 9 (윈도우 11 스냅 레이아웃)"
                      : "최대화 버튼 → HTCLIENT 1 (윈도우 10: 운영체제 버튼이 그려지지 않게 앱이 받음)",
          UiSelfTest::physicalPoint (*b, { 69, 25 }), p.windows11 ? 9 : 1 },
        { "최소화 버튼 → HTCLIENT 1 (앱이 받음)", UiSelfTest::physicalPoint (*b, { 23, 25 }), 1 },
        { "닫기 버튼 → HTCLIENT 1 (앱이 받음)", UiSelfTest::physicalPoint (*b, { 115, 25 }), 1 },
        { "+ 아이콘 → HTCLIENT 1", UiSelfTest::physicalPoint (icon, icon.getLocalBounds().getCentre()), 1 },
        { "제목 줄 아래 → HTCLIENT 1", UiSelfTest::physicalPoint (*r, { sr + 260, 100 }), 1 },
        { "왼쪽 가장자리 → HTLEFT 10", { win.getX() + 2, win.getY() + win.getHeight() / 2 }, 10 },
        { "오른쪽 가장자리 → HTRIGHT 11", { win.getRight() - 2, win.getY() + win.getHeight() / 2 }, 11 },
        { "아래 가장자리 → HTBOTTOM 15", { win.getX() + win.getWidth() / 2, win.getBottom() - 2 }, 15 },
        { "내용 왼쪽 끝 줄 → 크기 조절 (윈도우 10) / 앱 (윈도우 11)", { cl.getX(), cl.getY() + cl.getHeight() / 2 }, p.windows11 ? 1 : 10 },
        { "내용 아래 끝 줄 → 크기 조절 (윈도우 10) / 앱 (윈도우 11)", { win.getX() + win.getWidth() / 2, cl.getBottom() - 1 }, p.windows11 ? 1 : 15 },
        { "왼쪽 아래 모서리 → HTBOTTOMLEFT 16", { win.getX() + 2, win.getBottom() - 2 }, 16 },
        { "오른쪽 위 모서리 → HTTOPRIGHT 14 (창 버튼 위 2px)", { win.getRight() - 2, win.getY() + 1 }, 14 },
    };
    for (const auto& h : hits)
    {
        const int code = winframe::hitTestAt (w, h.at.x, h.at.y);
        check (code == h.code, utf8 (h.text) + " (" + num (code) + ")");
    }
    // These three columns are only logged, to show the rows around the top edge; none of them can
    // fail the run.
    for (int x : { cl.getX() + 120, win.getX() + win.getWidth() / 2, cl.getRight() - 200 })
        info ("winchrome top pixels x=" + num (x) + " above: " + winframe::screenPixelsHex (x, cl.getY() - 1, 1, 1) + "| rows 0-2: "
              + winframe::screenPixelsHex (x, cl.getY(), 1, 3));
    // The top border is drawn in the content's first row on both systems, so this one needs no
    // shift.
    const auto top = UiSelfTest::screenPixelHex (win.getX() + win.getWidth() / 2, cl.getY());
    check (top == "EBEBEB", utf8 ("위 테두리 #EBEBEB 1px (") + top + ")");
    // The shift selects the border pixel: just outside the content on Windows 11, its outermost
    // pixel on Windows 10. For content from 108 up to 1308 the sides are read at 107 and 1308, or
    // at 108 and 1307.
    const int m = cl.getY() + cl.getHeight() / 2, c = win.getX() + win.getWidth() / 2, in = p.windows11 ? 0 : 1;
    // A window partly beyond its monitor has sides with no pixel to read, so those give "off"
    // instead of a colour.
    auto pixel = [&p] (int x, int y) { return p.monitor.contains (x, y) ? UiSelfTest::screenPixelHex (x, y) : juce::String ("off"); };
    const auto l = pixel (cl.getX() - 1 + in, m), rt = pixel (cl.getRight() - in, m), bt = pixel (c, cl.getBottom() - in);
    const bool anyOff = l == "off" || rt == "off" || bt == "off";
    if (anyOff)
        info (utf8 ("winchrome border: 모니터 밖 변은 세지 않음 (") + l + " " + rt + " " + bt + ")");
    auto good = [] (const juce::String& v) { return v == "EBEBEB" || v == "off"; };
    // A side off the monitor is accepted, but at least one of the three has to be seen, otherwise
    // nothing would have been checked.
    check (good (l) && good (rt) && good (bt) && ! (l == "off" && rt == "off" && bt == "off"),
           utf8 ("왼쪽·오른쪽·아래 테두리 #EBEBEB 1px (") + l + " " + rt + " " + bt + ")");
    if (! p.windows11)
        info ("winchrome win10 edge: left " + l + " next " + UiSelfTest::screenPixelHex (cl.getX() + 1, m) + " outside "
              + UiSelfTest::screenPixelHex (cl.getX() - 1, m));
}

// Expects the pointer to be resting on the maximise button, where the step before placed it.
void WinChromeTests::winChromeStep9()
{
    auto* b = t.findWinCaptionButtons();
    if (! frameInstalled || ! expect (b != nullptr, utf8 ("창 버튼")))
        return;
    // The point is 3 inside the cell, which starts at 46, near its top left corner and away from
    // the glyph, so it shows the background.
    const auto at = UiSelfTest::physicalPoint (*b, { 49, 3 });
    const auto pixel = UiSelfTest::screenPixelHex (at.x, at.y);
    // The check uses the colour the component reports; the pixel on the screen is only logged.
    check (b->glyphColourFor (WinCaptionButtons::maximiseButton) == palette::fill, utf8 ("최대화 버튼에 올리면 #F5F5F5 (그리는 색)"));
    info ("winchrome max hover pixel " + pixel);
    const auto next = UiSelfTest::physicalPoint (*b, { 115, 25 });
    // Moves straight on to the close button, whose hover winChromeStep4 checks.
    winframe::sendMouse (next.x, next.y, false, false);
}

// Expects the pointer on the close button and verifies both halves of the change: the maximise
// button back at rest, the close button lit.
void WinChromeTests::winChromeStep4()
{
    auto* b = t.findWinCaptionButtons();
    auto* r = root();
    if (! frameInstalled || ! expect (b != nullptr && r != nullptr, utf8 ("창 버튼")))
        return;
    // The close cell starts at 92, so this again reads 3 inside it, clear of the glyph.
    const auto at = UiSelfTest::physicalPoint (*b, { 95, 3 });
    const auto pixel = UiSelfTest::screenPixelHex (at.x, at.y);
    check (b->glyphColourFor (WinCaptionButtons::maximiseButton).getAlpha() == 0, utf8 ("최대화 버튼에서 나가면 보통"));
    // Here both the reported colour and the pixel on the screen have to match, so a correct value
    // that was never painted fails.
    check (b->glyphColourFor (WinCaptionButtons::closeButton) == palette::closeHover && pixel == "C42B1C",
           utf8 ("닫기 버튼에 올리면 #C42B1C (화면 ") + pixel + ")");
    const auto next = UiSelfTest::physicalPoint (*r, { r->sidebar().getRight() + 260, 300 });
    // Parks the pointer on the content below the strip so that no button keeps its hover.
    winframe::sendMouse (next.x, next.y, false, false);
}

// Runs while the window is maximised and ends by clicking restore, so checks of the maximised
// state belong before that last line.
void WinChromeTests::winChromeStep1()
{
    auto* b = t.findWinCaptionButtons();
    auto* r = root();
    if (! frameInstalled || ! expect (b != nullptr && r != nullptr, utf8 ("창 버튼")))
        return;
    auto* w = r->getTopLevelComponent();
    const auto p = winframe::probe (w);
    info ("winchrome maximised: window " + UiSelfTest::rectText (p.window) + " client " + UiSelfTest::rectText (p.client) + " work "
          + UiSelfTest::rectText (p.work));
    // The content has to fill the work area exactly: neither reaching under the taskbar nor cut
    // off at the edges.
    check (p.client == p.work,
           utf8 ("최대화: 내용 = 작업 영역 (") + UiSelfTest::rectText (p.client) + " / " + UiSelfTest::rectText (p.work) + ")");
    check (b->showsMaximised(), utf8 ("최대화 버튼이 '이전 크기로' 아이콘 (상태 알림 ") + num (p.stateChanges) + ")");
    const auto corner = UiSelfTest::physicalPoint (*b, { b->getWidth() - 1, 0 });
    // The last column of the buttons is one less than the exclusive right edge: in a work area
    // ending at 1920 the corner pixel is 1919, and 1919 + 1 matches.
    check (corner.x + 1 == p.work.getRight() && corner.y == p.work.getY(),
           utf8 ("닫기 버튼이 화면 오른쪽 위 모서리에 딱 (") + num (corner.x) + ", " + num (corner.y) + ")");
    const int cornerCode = winframe::hitTestAt (w, p.work.getRight() - 1, p.work.getY());
    // The very corner has to reach the close button, so a pointer thrown into it can still close
    // the window.
    check (cornerCode == 1, utf8 ("최대화: 오른쪽 위 모서리 픽셀 = 닫기 버튼 (HTCLIENT, ") + num (cornerCode) + ")");
    const int topCode = winframe::hitTestAt (w, p.work.getX() + p.work.getWidth() / 2, p.work.getY());
    // Only code 12, the top resize edge, is ruled out; the other codes are accepted here.
    check (topCode != 12, utf8 ("최대화: 위 가장자리 크기 조절 없음 (") + num (topCode) + ")");
    const auto restore = UiSelfTest::physicalPoint (*b, { 69, 25 });
    winframe::sendMouse (restore.x, restore.y, true, true);
}

// Compares the window's place with the one saved just before the press. Movement on either axis is
// enough, and the distance is only logged.
void WinChromeTests::winChromeStep6()
{
    auto* r = root();
    if (! frameInstalled || ! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    const auto w = winframe::probe (r->getTopLevelComponent()).window;
    const int dx = w.getX() - dragStart[0], dy = w.getY() - dragStart[1];
    info ("winchrome drag moved " + num (dx) + "," + num (dy));
    check (dx != 0 || dy != 0, utf8 ("제목 줄을 잡고 끌면 창이 옮겨진다 (") + num (dx) + "," + num (dy) + ")");
}

// Logs the final state and returns the window to where it was before the group moved it.
void WinChromeTests::winChromeStep3()
{
    auto* r = root();
    if (! frameInstalled || ! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    const auto p = winframe::probe (r->getTopLevelComponent());
    info ("winchrome end: window " + UiSelfTest::rectText (p.window) + " client " + UiSelfTest::rectText (p.client) + " active "
          + (p.foreground ? "1" : "0"));
    // The bounds have a size only if winChromeStep8 got as far as saving them; empty ones would
    // shrink the window to nothing.
    if (auto* pr = r->getPeer(); pr != nullptr && firstBounds.getWidth() > 0 && firstBounds.getHeight() > 0)
    {
        pr->setBounds (firstBounds, false);
        info (utf8 ("winchrome: 창을 처음 자리로 ") + UiSelfTest::boundsText (firstBounds));
    }
}

} // namespace ravu::ui
