// The window edge group: the frameless window's 1-pixel border and the screen just outside it,
// read back from the screen over a white backdrop in five window states.
#include "ui/selftest/WinEdgeTests.h"

#include "core/base/Text.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
juce::String flag (bool b) { return b ? "1" : "0"; }

/** The pixel texts from the index on, at most count of them. */
juce::String pixelRange (const juce::String& pixels, int from, int count)
{
    // The result length is tested against count instead of adding from and count, so callers can
    // pass the largest int for "to the end" without overflow. A negative from starts at 0, and one
    // past the end gives an empty string. "a b c d" from 1, count 2, gives "b c".
    juce::StringArray all;
    all.addTokens (pixels, " ", "");
    all.removeEmptyStrings();
    juce::StringArray part;
    for (int i = juce::jmax (0, from); i < all.size() && part.size() < count; ++i)
        part.add (all[i]);
    return part.joinIntoString (" ");
}
} // namespace

// Logs the strip and returns the same pixel texts, so a measured value can be traced to its log
// line. Some callers want only the log line and drop the result.
juce::String WinEdgeTests::sampleEdgeStrip (const juce::String& state, const juce::String& name, int x, int y, int w, int h)
{
    const auto pixels = winframe::screenPixelsHex (x, y, w, h);
    info ("winedge " + state + " " + name + " @" + num (x) + "," + num (y) + " " + num (w) + "x" + num (h) + ": " + pixels);
    return pixels;
}

// The shared pointer is a temporary, so once addSteps returns the group has to be kept alive by
// the steps it queued.
void WinEdgeTests::build (UiSelfTest& t) { std::make_shared<WinEdgeTests> (t)->addSteps(); }

void WinEdgeTests::addSteps()
{
    addSection (utf8 ("윈도우 창 가장자리"));
    // Tested while the steps are being queued: elsewhere the group leaves one log line and no
    // checks.
    if (! juce::SystemStats::getOperatingSystemName().startsWith ("Windows"))
    {
        step ([this] { info (utf8 ("winedge: 윈도우가 아니라 건너뜀")); }, 0);
        return;
    }
    addActiveSteps();
    addInactiveSteps();
    addMaximisedSteps();
    // Comes last because the samples before it read the screen over the backdrop.
    step ([this] { backdrop.reset(); }, 0);
}

// Works in the peer's own coordinates, not the physical pixels that the probe reports; without a
// peer nothing moves.
void WinEdgeTests::moveWindowLeftTo (int left)
{
    if (auto* pr = t.peer())
    {
        const auto b = pr->getBounds();
        pr->setBounds (b.withX (left), false);
    }
}

// The active window over the backdrop, also moved so its right edge shows on the screen.
void WinEdgeTests::addActiveSteps()
{
    step ([this] { t.placeBackdrop (backdrop); }, 1500);
    step ([this] { winEdgeStep1 (utf8 ("보통·활성")); }, 0);
    step ([this] {
        auto* pr = t.peer();
        // Moves the window only if its right edge lacks two visible pixels beyond it, the same
        // margin winEdgeStep1 needs to count the right side. The dpi test also keeps the division
        // below from dividing by zero.
        const auto p = winframe::probe (t.mainWindow());
        if (pr == nullptr || p.dpi <= 0 || p.window.getRight() + 2 <= p.monitor.getRight())
            return;
        // Turns a physical position 40 pixels short of the monitor's right edge into logical
        // units. With the edge at 1920 and 144 dpi, 1880 / 1.5 rounds to 1253; a window 1000 wide
        // then gets left 253.
        const int right = juce::roundToInt ((double) (p.monitor.getRight() - 40) / (p.dpi / 96.0));
        moveWindowLeftTo (right - pr->getBounds().getWidth());
    }, 900);
    step ([this] { winEdgeStep1 (utf8 ("보통·활성 (오른쪽 보기)")); }, 0);
}

// The window inactive while a small window of its own holds the focus, then active again.
void WinEdgeTests::addInactiveSteps()
{
    // Undoes the shift to the right, so there is again room beyond the left edge on a monitor that
    // starts at 0.
    step ([this] { moveWindowLeftTo (100); }, 900);
    step ([this] {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        if (! expect (display != nullptr, utf8 ("주 화면")))
            return;
        const auto area = display->userArea;
        focusWindow = std::make_unique<UiSelfTest::PlainWindow> (juce::Colour (0xFFD3D3D3));
        // A 30-pixel square that ends 10 short of the work area's right and bottom edges, so it
        // takes the focus while covering little of what is sampled.
        focusWindow->setBounds (area.getRight() - 40, area.getBottom() - 40, 30, 30);
        focusWindow->addToDesktop (juce::ComponentPeer::windowHasDropShadow);
        focusWindow->setVisible (true);
        focusWindow->toFront (true);
    }, 1000);
    step ([this] { winEdgeStep1 (utf8 ("보통·비활성")); }, 0);
    step ([this] {
        // The focus window goes first, then the main window is brought forward, so the maximised
        // sequence starts with it active.
        focusWindow.reset();
        if (auto* w = t.mainWindow())
            w->toFront (true);
    }, 800);
}

// Maximised, where the work area's edges count, and back to the normal state.
void WinEdgeTests::addMaximisedSteps()
{
    // A toggle, so the window must be in its normal state here; the second toggle below brings it
    // back.
    step ([this] { winframe::toggleMaximise (t.mainWindow()); }, 1200);
    step ([this] { winEdgeStep1 (utf8 ("최대화")); }, 0);
    step ([this] { winframe::toggleMaximise (t.mainWindow()); }, 1200);
    step ([this] { winEdgeStep1 (utf8 ("다시 보통")); }, 0);
}

// Logs the probed state first, so a failed check has its context, then measures. Maximised windows
// are judged at the work area's edges, others at each side with screen visible beyond it.
void WinEdgeTests::winEdgeStep1 (const juce::String& label)
{
    auto* w = t.mainWindow();
    const auto p = winframe::probe (w);
    const auto d = winframe::dwmProbe (w);
    auto hex = [] (int v) { return juce::String::toHexString (v); };
    info ("winedge " + label + ": os " + p.system + " build " + num (d.buildNumber) + " installed " + flag (p.installed) + " max "
          + flag (p.maximised) + " active " + flag (p.foreground) + " dpi " + num (p.dpi) + " window " + UiSelfTest::rectText (p.window)
          + " client " + UiSelfTest::rectText (p.client) + " visibleFrame " + UiSelfTest::rectText (d.extendedFrame) + " composition "
          + flag (d.compositionEnabled)
          + " ncRendering " + flag (d.nonClientRendering) + " style " + hex (d.style) + " exStyle " + hex (d.extendedStyle) + " classStyle "
          + hex (d.classStyle) + " colorization " + hex (d.colourisation) + " accentOnBorders " + num (d.colourPrevalence)
          + " borderColour(DWMWA_BORDER_COLOR) " + juce::String (d.borderColour));

    const auto &win = p.window, &cl = p.client, &mon = p.monitor;
    const int midRow = cl.getY() + cl.getHeight() / 2, midColumn = cl.getX() + cl.getWidth() / 2;
    if (p.maximised)
    {
        const auto& work = p.work;
        // Each strip is the outermost four pixels inside the work area: with a right edge of 1920,
        // columns 1916 to 1919. The darkest of the three sides decides.
        const int n = juce::jmin (UiSelfTest::darkestLuma (sampleEdgeStrip (label, "workLeft", work.getX(), midRow, 4, 1)),
                                  UiSelfTest::darkestLuma (sampleEdgeStrip (label, "workRight", work.getRight() - 4, midRow, 4, 1)),
                                  UiSelfTest::darkestLuma (sampleEdgeStrip (label, "workBottom", midColumn, work.getBottom() - 4, 1, 4)));
        info ("winedge " + label + " darkest at work-area edges " + num (n));
        check (n >= 200, label + utf8 (": 최대화한 내용 가장자리에 진한 선 없음 (가장 어두운 밝기 ") + num (n) + ")");
        return;
    }

    juce::String summary;
    // A side counts only if the two pixels beyond the window are on the monitor. With the
    // monitor's right edge at 1920, a window ending at 1918 counts and one ending at 1919 does
    // not.
    const bool leftCounts = win.getX() - 2 >= mon.getX();
    const bool rightCounts = mon.getRight() >= win.getRight() + 2;
    const bool bottomCounts = mon.getBottom() >= win.getBottom() + 2;
    if (leftCounts)
    {
        // Runs from two pixels outside the window to three inside the client area. For window x
        // 100 and client x 108 that is columns 98 to 110, and the summary takes the first ten, 98
        // to 107.
        const auto strip = sampleEdgeStrip (label, "left", win.getX() - 2, midRow, cl.getX() - win.getX() + 5, 1);
        sampleEdgeStrip (label, "bottomLeftCorner", cl.getX() - 9, cl.getBottom() - 2, 12, 1);
        summary << " left " << UiSelfTest::darkestLuma (pixelRange (strip, 0, cl.getX() - win.getX() + 2));
    }
    if (rightCounts)
    {
        const auto strip = sampleEdgeStrip (label, "right", cl.getRight() - 3, midRow, win.getRight() - cl.getRight() + 5, 1);
        // The strip starts three pixels inside the client area, so skipping three texts leaves
        // only what lies outside it. The bottom strip works the same way.
        summary << " right " << UiSelfTest::darkestLuma (pixelRange (strip, 3, std::numeric_limits<int>::max()));
    }
    if (bottomCounts)
    {
        const auto strip = sampleEdgeStrip (label, "bottom", midColumn, cl.getBottom() - 3, 1, win.getBottom() - cl.getBottom() + 5);
        summary << " bottom " << UiSelfTest::darkestLuma (pixelRange (strip, 3, std::numeric_limits<int>::max()));
    }
    sampleEdgeStrip (label, "topEdge", midColumn, cl.getY() - 2, 1, 5);
    info ("winedge " + label + " darkest outside content:" + summary);

    if (! p.installed)
        return;
    // Windows 11 draws the border just outside the client area, Windows 10 lets the program draw it inside.
    const int out = p.windows11 ? 1 : 0;
    // The top border is read in the client's first row on both systems; only the other sides shift
    // by out. For a client from 100 to 900, the sides are columns 99 and 900 on Windows 11, 100
    // and 899 on Windows 10.
    const auto top = UiSelfTest::screenPixelHex (midColumn, cl.getY());
    const auto left = UiSelfTest::screenPixelHex (cl.getX() - out, midRow);
    const auto right = UiSelfTest::screenPixelHex (cl.getRight() - 1 + out, midRow);
    const auto bottom = UiSelfTest::screenPixelHex (midColumn, cl.getBottom() - 1 + out);
    // A side that does not count passes whatever was read there; the top is always held to the
    // colour.
    auto border = [] (const juce::String& v, bool counts) { return ! counts || v == "EBEBEB"; };
    check (border (top, true) && border (left, leftCounts) && border (right, rightCounts) && border (bottom, bottomCounts),
           label + utf8 (": 네 변 테두리 #EBEBEB (위 ") + top + utf8 (" 왼쪽 ") + left + utf8 (" 오른쪽 ") + right + utf8 (" 아래 ") + bottom + ")");
    // Starts at the brightest value, so the check passes if no side counts. The pixels read lie
    // one step beyond the border: columns 98 and 901 on Windows 11 in the example above.
    int darkest = 255;
    if (leftCounts)
        darkest = juce::jmin (darkest, UiSelfTest::darkestLuma (UiSelfTest::screenPixelHex (cl.getX() - out - 1, midRow)));
    if (rightCounts)
        darkest = juce::jmin (darkest, UiSelfTest::darkestLuma (UiSelfTest::screenPixelHex (cl.getRight() + out, midRow)));
    if (bottomCounts)
        darkest = juce::jmin (darkest, UiSelfTest::darkestLuma (UiSelfTest::screenPixelHex (midColumn, cl.getBottom() + out)));
    check (darkest >= 200, label + utf8 (": 테두리 바깥에 진한 선 없음 (가장 어두운 밝기 ") + num (darkest) + ")");
}

} // namespace ravu::ui
