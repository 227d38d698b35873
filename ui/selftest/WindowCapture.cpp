// The window-state capture: the main window's geometry, its content and its outermost pixels on
// the screen against what the program itself draws, in whatever state the window is in; and the
// main window and the white backdrop that the window groups read the screen with.
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"

#include <iostream>

namespace ravu::ui
{
using core::text::utf8;

namespace
{
// Compares what is really on the screen with what the JUCE content paints. captureWindowStates
// flushes painting, probes the native window, checks its rectangles for the current state, then
// compares edge and caption button pixels with a snapshot of the content. A WindowCapture carries
// the probe, the screen pixels, the snapshot and the sample notes between it and its pixel
// helpers. Mismatches are gathered as text rather than ending the capture, so one run can report
// several. The remaining functions supply the backdrop, find the main window, and turn pixels or
// macOS window facts into numbers and text.
juce::String num (int v) { return juce::String (v); }
// Drops the alpha byte and pads to six digits, so 0xFF001E0A reads 001e0a.
juce::String hex6 (juce::uint32 v) { return juce::String::toHexString ((int) (v & 0xFFFFFF)).paddedLeft ('0', 6); }

// Goes to stderr, and std::endl flushes each line, so what was logged is already out if a later
// step crashes.
void say (const juce::String& line) { std::cerr << ("UITEST INFO winstates " + line).toRawUTF8() << std::endl; }
} // namespace

// In physical screen pixels, like the client rectangle it is tested against. While it is empty it
// contains no point, so nothing is skipped.
juce::Rectangle<int> UiSelfTest::captureSkipRect;
int UiSelfTest::startupWindowChecks = 0;
int UiSelfTest::startupWindowFailed = 0;
juce::String UiSelfTest::startupWindowFailure;

// The caller owns the backdrop, and its window lives as long as that pointer; a backdrop already
// held there is replaced. Without a primary display it returns false and leaves the pointer as it
// was.
bool UiSelfTest::placeBackdrop (std::unique_ptr<PlainWindow>& backdrop)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (! expect (display != nullptr, utf8 ("주 화면")))
        return false;
    backdrop = std::make_unique<PlainWindow> (juce::Colours::white);
    backdrop->setBounds (display->totalArea);
    backdrop->addToDesktop (juce::ComponentPeer::windowIgnoresKeyPresses);
    backdrop->setVisible (true);
    if (auto* r = root())
    {
        auto* top = r->getTopLevelComponent();
        // Showing the backdrop can put it over the main window, so it is moved behind first and
        // the main window is then raised and made active again.
        backdrop->toBehind (top);
        top->toFront (true);
    }
    return true;
}

// Null until the root exists and sits in a window on the desktop, so callers must test the result.
juce::Component* UiSelfTest::mainWindow() const
{
    auto* r = root();
    return r != nullptr && r->getPeer() != nullptr ? r->getTopLevelComponent() : nullptr;
}

// Takes hex colours separated by spaces and returns the smallest brightness from 0 to 255. ff0000
// gives 299 * 255 / 1000 = 76 in whole numbers. Text with no colours gives 255, the same as pure
// white.
int UiSelfTest::darkestLuma (const juce::String& pixels)
{
    juce::StringArray all;
    all.addTokens (pixels, " ", "");
    int darkest = 255;
    for (const auto& p : all)
    {
        if (p.isEmpty())
            continue;
        const int v = p.getHexValue32();
        darkest = juce::jmin (darkest, (299 * ((v >> 16) & 0xFF) + 587 * ((v >> 8) & 0xFF) + 114 * (v & 0xFF)) / 1000);
    }
    return darkest;
}

// The caller must keep x and y inside the captured screen area, because only the snapshot's size
// is tested here. The snapshot can come out a pixel smaller through rounding, and a point beyond
// it counts as different.
bool UiSelfTest::pixelDiffers (const WindowCapture& c, int x, int y)
{
    if (x < 0 || y < 0 || x >= c.app.getWidth() || y >= c.app.getHeight())
        return true;
    const auto screen = juce::Colour (c.screen[(size_t) y * (size_t) c.width + (size_t) x]);
    const auto app = c.app.getPixelAt (x, y);
    // Each channel may be off by up to 16: 100 against 116 still matches, 100 against 117 does
    // not. One channel over the limit is enough to make the pixel differ.
    auto apart = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) > 16; };
    return apart (screen.getRed(), app.getRed()) || apart (screen.getGreen(), app.getGreen()) || apart (screen.getBlue(), app.getBlue());
}

void UiSelfTest::noteEdgeDifference (WindowCapture& c, const char* where, int x, int y)
{
    // All edges and the caption buttons share these twelve places, so a badly wrong top edge can
    // use up most of them before the others are looked at.
    if (c.notes.size() >= 12)
        return;
    const auto scr = hex6 (c.screen[(size_t) y * (size_t) c.width + (size_t) x]);
    const bool inApp = x >= 0 && y >= 0 && x < c.app.getWidth() && y < c.app.getHeight();
    // A point outside the snapshot is written as 000000, which in the note looks the same as real
    // black.
    const auto app = hex6 (inApp ? c.app.getPixelAt (x, y).getARGB() : 0u);
    // An edge pixel is shown beside the screen just beyond that edge.
    const int outX = x == 0 ? -1 : x == c.width - 1 ? c.width : x;
    const int outY = y == 0 ? -1 : y == c.height - 1 ? c.height : y;
    // For a caption pixel away from the edges, outX and outY equal x and y, so this reads the
    // pixel's own position.
    const auto out = screenPixelHex (c.probe.client.getX() + outX, c.probe.client.getY() + outY);
    c.notes.add (juce::String (where) + "(" + num (x) + "," + num (y) + ") scr " + scr + " app " + app + " out " + out);
}

// Returns true when no problem was found; otherwise failures holds every problem, joined by
// semicolons. The content may be a child of the window: the frame is measured on the window, while
// the snapshot and the expected size come from the content.
bool UiSelfTest::captureWindowStates (juce::Component& content, const juce::String& label, const juce::String& fileStem,
                                      juce::String& failures)
{
    failures.clear();
    auto* pr = content.getPeer();
    if (pr == nullptr)
    {
        failures = utf8 ("창 없음");
        return false;
    }
    auto* window = &pr->getComponent();
    // Painting has to be finished before the screen is read further down. Otherwise old pixels
    // would be compared with a fresh snapshot and show up as differences.
    pr->performAnyPendingRepaintsNow();
    winframe::redrawNow (window);
    WindowCapture c;
    c.probe = winframe::probe (window);
    const auto& p = c.probe;
    const auto &win = p.window, &cl = p.client;
    const juce::String state = p.fullscreen ? "fullscreen" : p.maximised ? "maximised" : "normal";
    juce::StringArray problems;

    if (p.fullscreen)
    {
        if (cl != p.monitor)
            problems.add (utf8 ("내용 ≠ 모니터 (") + rectText (cl) + " / " + rectText (p.monitor) + ")");
    }
    else if (p.maximised)
    {
        if (cl != p.work)
            problems.add (utf8 ("내용 ≠ 작업 영역 (") + rectText (cl) + " / " + rectText (p.work) + ")");
    }
    else
    {
        // In a normal window the client area starts at the very top of the window, while the other
        // three sides keep the resize border. With insets of 8, a window at 100,100 sized 816x608
        // must have its client at 108,100 sized 800x600.
        const int left = cl.getX() - win.getX(), top = cl.getY() - win.getY();
        const int right = win.getRight() - cl.getRight(), bottom = win.getBottom() - cl.getBottom();
        const auto& expected = p.resizeInsets;
        if (top != 0 || left != expected.left || right != expected.right || bottom != expected.bottom)
            problems.add (utf8 ("틀 두께 ") + num (left) + "/" + num (top) + "/" + num (right) + "/" + num (bottom));
    }

    // JUCE works in logical units and the probe in physical pixels, so size and position are
    // converted before comparing. At scale 1.25 a content width of 801 becomes 1001.25, rounded to
    // 1001; the one pixel tolerance takes up such rounding.
    const auto s = (float) pr->getPlatformScaleFactor();
    const int expectedW = juce::roundToInt ((float) content.getWidth() * s), expectedH = juce::roundToInt ((float) content.getHeight() * s);
    const auto at = juce::Desktop::getInstance().getDisplays().logicalToPhysical (content.getScreenPosition());
    if (std::abs (expectedW - cl.getWidth()) > 1 || std::abs (expectedH - cl.getHeight()) > 1 || std::abs (at.x - cl.getX()) > 1
        || std::abs (at.y - cl.getY()) > 1)
        problems.add (utf8 ("JUCE 내용 ") + num (at.x) + ", " + num (at.y) + " " + num (expectedW) + "x" + num (expectedH) + utf8 (" / 창 내용 ")
                      + rectText (cl));

    c.width = cl.getWidth();
    c.height = cl.getHeight();
    c.screen = winframe::readScreenPixels (cl.getX(), cl.getY(), c.width, c.height);
    int top = 0, right = 0, bottom = 0, left = 0, captionDiff = 0, captionTotal = 0, blocked = 0;
    // The edge and caption loops index the screen buffer by width and height, so they run only
    // when it has exactly that many pixels.
    if (c.width <= 0 || c.height <= 0 || c.screen.size() != (size_t) c.width * (size_t) c.height)
        problems.add (utf8 ("화면 캡처 실패"));
    else
    {
        // Drawn at the window's scale so that one snapshot pixel stands for one screen pixel.
        c.app = content.createComponentSnapshot (content.getLocalBounds(), true, s);
        // Windows 11 draws its own border over the top row of a normal window; the rounded
        // corners leave the ends of every edge to the system.
        const bool systemTopRow = p.windows11 && ! p.fullscreen && ! p.maximised;
        const int band = systemTopRow ? juce::roundToInt (10.0f * s) : 0;
        const auto area = p.fullscreen ? p.monitor : p.work;
        // Moves the visible area into client coordinates. With the client at x = -8 and the area
        // at x = 0, dx is 8, so left0 is 8 and leftOn is false: the left edge lies off the area
        // and is not judged.
        const int dx = area.getX() - cl.getX(), dy = area.getY() - cl.getY();
        const int left0 = juce::jmax (dx, 0), top0 = juce::jmax (dy, 0);
        const int rightEnd = juce::jmin (dx + area.getWidth(), c.width), bottomEnd = juce::jmin (dy + area.getHeight(), c.height);
        const bool topOn = top0 == 0, rightOn = rightEnd == c.width, bottomOn = bottomEnd == c.height, leftOn = left0 == 0;
        const auto covers = winframe::windowsAbove (window);
        // Tells whether a pixel may be judged, and also adds to blocked when another window covers
        // it. The skip rectangle is tested first, so its pixels never enter blocked. A corner
        // pixel can be asked about by two edges and then counts twice.
        auto counts = [&] (int x, int y) {
            const juce::Point<int> at (cl.getX() + x, cl.getY() + y);
            if (captureSkipRect.contains (at))
                return false;
            for (const auto& r : covers)
                if (r.contains (at))
                {
                    ++blocked;
                    return false;
                }
            return true;
        };
        auto edge = [&] (int& counter, const char* where, int x, int y, bool differs) {
            // The counter grows only for differing pixels, and a sample is noted at the 1st, 98th,
            // 195th and so on, which spreads the notes along an edge.
            if (differs && ++counter % 97 == 1)
                noteEdgeDifference (c, where, x, y);
        };
        for (int j = juce::jmax (band, left0); j < juce::jmin (rightEnd, c.width - band); ++j)
        {
            // Where the system draws the top row, the screen is compared with one fixed colour,
            // exactly and without the tolerance, since the snapshot does not hold that border.
            if (topOn && counts (j, 0))
                edge (top, "T", j, 0, systemTopRow ? (c.screen[(size_t) j] & 0xFFFFFF) != 0xEBEBEB : pixelDiffers (c, j, 0));
            if (bottomOn && counts (j, c.height - 1))
                edge (bottom, "B", j, c.height - 1, pixelDiffers (c, j, c.height - 1));
        }
        for (int r = juce::jmax (band, top0); r < juce::jmin (bottomEnd, c.height - band); ++r)
        {
            if (leftOn && counts (0, r))
                edge (left, "L", 0, r, pixelDiffers (c, 0, r));
            if (rightOn && counts (c.width - 1, r))
                edge (right, "R", c.width - 1, r, pixelDiffers (c, c.width - 1, r));
        }
        if (! (topOn && rightOn && bottomOn && leftOn))
            say (label + utf8 (": 화면 밖 가장자리는 세지 않음 (위 ") + (topOn ? "1" : "0") + utf8 (" 오른쪽 ") + (rightOn ? "1" : "0")
                 + utf8 (" 아래 ") + (bottomOn ? "1" : "0") + utf8 (" 왼쪽 ") + (leftOn ? "1" : "0") + ")");

        for (auto* child : content.getChildren())
        {
            if (dynamic_cast<WinCaptionButtons*> (child) == nullptr || ! child->isVisible())
                continue;
            const auto b = child->getBounds().toFloat() * s;
            // Rounds outward so that partly covered pixels belong to the button, then clamps to
            // the client area. Starting at row 1 leaves the top row to the edge check.
            const int x0 = juce::jmax ((int) std::floor (b.getX()), 0), y0 = juce::jmax ((int) std::floor (b.getY()), 1);
            const int x1 = juce::jmin ((int) std::ceil (b.getRight()), c.width), y1 = juce::jmin ((int) std::ceil (b.getBottom()), c.height);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                {
                    if (! counts (x, y))
                        continue;
                    ++captionTotal;
                    if (pixelDiffers (c, x, y) && ++captionDiff % 499 == 1)
                        noteEdgeDifference (c, "C", x, y);
                }
        }
        if (blocked > 0)
        {
            juce::StringArray rects;
            for (const auto& r : covers)
                rects.add (boundsText (r));
            say (label + utf8 (": 위에 있는 다른 창이 덮은 픽셀 ") + num (blocked) + utf8 ("개는 세지 않음 (") + (p.foreground ? "active" : "inactive")
                 + ", " + rects.joinIntoString (" | ") + ")");
        }
        if (! c.notes.isEmpty())
            say (label + " samples: " + c.notes.joinIntoString (" | "));

        // At least 1, so a tiny window cannot cause a division by zero. With a width of 1920 and a
        // band of 10 there are 1900 columns: 38 differing pixels are exactly 2 percent and pass,
        // 39 fail.
        const double columns = juce::jmax (c.width - 2 * band, 1), rows = juce::jmax (c.height - 2 * band, 1);
        if (top * 100.0 / columns > 2 || bottom * 100.0 / columns > 2 || left * 100.0 / rows > 2 || right * 100.0 / rows > 2)
            problems.add (utf8 ("가장자리 줄이 앱 그림과 다름 (위 ") + num (top) + utf8 (" 오른쪽 ") + num (right) + utf8 (" 아래 ") + num (bottom)
                          + utf8 (" 왼쪽 ") + num (left) + "px)");
        // Divides by the pixels really judged, so covered or skipped ones do not dilute the share.
        // With no visible caption buttons the total is 0 and the check is left out.
        if (captionTotal > 0 && captionDiff * 100.0 / captionTotal > 2)
            problems.add (utf8 ("창 버튼 자리가 앱 그림과 다름 (") + num (captionDiff) + "/" + num (captionTotal) + "px)");
    }

    // Optional picture of the window with 12 pixels of its surroundings, cut at the monitor's
    // edges. It adds no problem, so a failed read here does not change the result.
    if (juce::SystemStats::getEnvironmentVariable ("RAVU_WINCAPS", {}).isNotEmpty())
    {
        const auto& m = p.monitor;
        const int x0 = juce::jmax (win.getX() - 12, m.getX()), y0 = juce::jmax (win.getY() - 12, m.getY());
        const int x1 = juce::jmin (win.getRight() + 12, m.getRight()), y1 = juce::jmin (win.getBottom() + 12, m.getBottom());
        const auto pixels = winframe::readScreenPixels (x0, y0, x1 - x0, y1 - y0);
        if (x1 > x0 && y1 > y0 && pixels.size() == (size_t) (x1 - x0) * (size_t) (y1 - y0))
        {
            juce::Image picture (juce::Image::RGB, x1 - x0, y1 - y0, false);
            for (int y = 0; y < picture.getHeight(); ++y)
                for (int x = 0; x < picture.getWidth(); ++x)
                    picture.setPixelAt (x, y, juce::Colour (pixels[(size_t) y * (size_t) picture.getWidth() + (size_t) x]));
            writeCapturePng (picture, "dpi" + num (p.dpi) + "_" + fileStem, "RAVU_WINCAPS");
        }
    }

    failures = problems.joinIntoString ("; ");
    const auto& in = p.frameInsets;
    const auto frameSize = pr->getFrameSizeIfPresent();
    const auto frame = frameSize ? *frameSize : juce::BorderSize<int>();
    // Written for passes and failures alike. After a failed screen read the edge and caption
    // counts stay 0, which then means not measured. The word blocked here prints the probe's
    // suppressedCaptionRedraws, not the covered pixels counted above.
    say (label + " [" + state + " dpi " + num (p.dpi) + (p.foreground ? " active" : " inactive") + (p.needsTopBorder ? " appBorder" : "")
         + "] window " + rectText (win) + " client " + rectText (cl) + " work " + rectText (p.work) + " monitor " + rectText (p.monitor)
         + " insets " + num (in.left) + "/" + num (in.top) + "/" + num (in.right) + "/" + num (in.bottom) + " edgeDiff T" + num (top) + " R"
         + num (right) + " B" + num (bottom) + " L" + num (left) + " caption " + num (captionDiff) + "/" + num (captionTotal) + " blocked "
         + num (p.suppressedCaptionRedraws) + " step " + num (p.snapStep) + " shadow " + num (p.frameExtensionResult) + " band "
         + num (p.win10BorderPaints) + " maxFrame " + num (p.maximisedFitsWorkArea) + " modes " + num (p.stateChanges) + " juceFrame "
         + num (frame.getLeft()) + "/" + num (frame.getTop()) + (failures.isNotEmpty() ? " FAIL: " + failures : juce::String()));
    return problems.isEmpty();
}

juce::String UiSelfTest::macRectText (juce::Rectangle<double> r)
{
    return "(" + juce::String (r.getX(), 1) + "," + juce::String (r.getY(), 1) + " " + juce::String (r.getWidth(), 1) + "x"
         + juce::String (r.getHeight(), 1) + ")";
}

// Only reports: flags are written as 1 or 0 on a single line, and nothing is judged here.
juce::String UiSelfTest::describeMacChrome (const macframe::Caps& c)
{
    auto f = [] (bool b) { return juce::String (b ? "1" : "0"); };
    return "macOS " + c.version + " installed=" + f (c.installed) + " fullscreen=" + f (c.fullscreen) + " toolbar=" + f (c.toolbar)
         + " unified=" + f (c.unified) + " fullsize=" + f (c.fullsize) + " bar=" + juce::String (c.titleBarHeight, 1) + " close="
         + macRectText (c.close) + " mini=" + macRectText (c.minimise) + " zoom=" + macRectText (c.zoom) + " hit[toggle]=" + c.hitToggle
         + " hit[empty]=" + c.hitEmpty + " hit[close]=" + c.hitClose + " forwarded=" + num (c.forwarded) + " presses=" + num (c.presses)
         + " edgePasses=" + num (c.edgePasses) + " zoomed=" + f (c.zoomed) + " edges[" + c.edges + "]";
}

} // namespace ravu::ui
