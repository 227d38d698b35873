/*
 * Measures how much of the window is repainted while the lobby rests, while a toast comes and goes
 * and while the dock's meters move, and fails a stretch whose largest traced paint covers half the
 * window or more. One tally is shared by the steps: starting it clears the figures and hooks it
 * into the paint recorder, and the report that ends the stretch unhooks it before reading them.
 * During the toast's stretch its text is also compared pixel by pixel with an expected picture,
 * with the tally paused. Meter paints are counted apart, as the difference of a running counter.
 */
#include "ui/selftest/PaintFigureTests.h"

#include "core/base/Text.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/PaintTrace.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/Toast.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;

/** The traced paints while it records, and the largest of them on screen. */
struct PaintTally
{
    int paints = 0;
    juce::Rectangle<int> largest;
    juce::String largestClass;
    int meterPaintsAtStart = 0;
    bool paused = false; // the group's own snapshots are no paints of the screen

    // Clears the last stretch before recording the next. The recorder keeps a pointer to this
    // tally, so the tally must neither move nor go away until stop() is called.
    void start()
    {
        *this = {};
        meterPaintsAtStart = AudioDock::OpaqueMeterBox::paintCount();
        setPaintRecorder ([this] (juce::Component& c, juce::Rectangle<int> clip, const char* name) {
            if (paused)
                return;
            ++paints;
            // Screen coordinates, to match the window's screen bounds that the report divides by.
            const auto onScreen = c.localAreaToGlobal (clip);
            // The areas are multiplied in 64 bits so that they cannot overflow. Of equal areas the
            // first is kept, and an empty clip does not become the largest.
            if ((juce::int64) onScreen.getWidth() * onScreen.getHeight() > (juce::int64) largest.getWidth() * largest.getHeight())
                largest = onScreen, largestClass = name;
        });
    }

    // An empty function removes the recorder; the figures stay for the report.
    static void stop() { setPaintRecorder ({}); }
};

/** The pixels where the one-line-body toast's texts differ from its own card without texts with
    them drawn over it as the toast's style says: the title in ink, font 600/13, 18 px in, 12 px
    down, 17 high; the body in inkSecondary, font 400/12, 32 px down, 16 high. */
int toastTextsDifference (Toast& toast)
{
    const int m = SurfaceShadow::margin();
    Toast blank ({}, {}, {});
    // The same style and size give the same card, so that only the texts are left to differ.
    blank.style = toast.style;
    blank.setSize (toast.getWidth(), toast.getHeight());
    const auto painted = toast.createComponentSnapshot (toast.getLocalBounds(), true, 1.0f);
    auto expected = blank.createComponentSnapshot (blank.getLocalBounds(), true, 1.0f);
    // textRight counts from the plate's left edge, so the 18 px indent comes off the width: a
    // value of 230 leaves 212 for the text.
    const float left = (float) (m + 18), w = (float) (toast.textRight (toast.getWidth() - 2 * m) - 18);
    {
        juce::Graphics g (expected);
        theme::drawTextEllipsized (g, toast.title, theme::font (600, 13.0f), palette::ink, { left, (float) m + 12.0f, w, 17.0f },
                                   juce::Justification::centredLeft);
        theme::drawTextEllipsized (g, toast.body, theme::font (400, 12.0f), palette::inkSecondary, { left, (float) m + 32.0f, w, 16.0f },
                                   juce::Justification::centredLeft);
    }
    // Only the texts' band left of the buttons: the pointer may rest on the close button.
    const auto band = juce::Rectangle<int> (m, m + 6, toast.textRight (toast.getWidth() - 2 * m), 46).getIntersection (painted.getBounds());
    int differing = 0;
    for (int y = band.getY(); y < band.getBottom(); ++y)
        for (int x = band.getX(); x < band.getRight(); ++x)
        {
            const auto a = painted.getPixelAt (x, y), b = expected.getPixelAt (x, y);
            // A pixel counts once however many channels differ; up to 2 per channel passes as
            // rounding in the blending.
            differing += (std::abs (a.getRed() - b.getRed()) > 2 || std::abs (a.getGreen() - b.getGreen()) > 2
                          || std::abs (a.getBlue() - b.getBlue()) > 2 || std::abs (a.getAlpha() - b.getAlpha()) > 2) ? 1 : 0;
        }
    return differing;
}

// An empty whole gives 1.0 and not a division by zero, so a missing window fails the limit below.
double shareOf (juce::Rectangle<int> part, juce::Rectangle<int> whole)
{
    const double w = (double) whole.getWidth() * whole.getHeight();
    return w > 0.0 ? (double) part.getWidth() * part.getHeight() / w : 1.0;
}
} // namespace

void PaintFigureTests::build (UiSelfTest& t) { std::make_shared<PaintFigureTests> (t)->addSteps(); }

void PaintFigureTests::addSteps()
{
    auto tally = std::make_shared<PaintTally>();
    // Prints the figure and checks that no traced paint came near the whole window.
    auto report = [this, tally] (const juce::String& what, int meterTicks) {
        // Stops first, so nothing painted from here on gets into the figures.
        PaintTally::stop();
        auto* r = root();
        const auto window = r != nullptr ? r->getScreenBounds() : juce::Rectangle<int>();
        const double share = shareOf (tally->largest, window);
        const int meters = AudioDock::OpaqueMeterBox::paintCount() - tally->meterPaintsAtStart;
        info ("paint figures " + what + ": " + juce::String (tally->paints) + " traced paints, " + juce::String (meters)
              + " meter paints; largest " + tally->largestClass + " " + UiSelfTest::boundsText (tally->largest) + " = "
              + juce::String (share * 100.0, 1) + " % of the window " + UiSelfTest::boundsText (window));
        // The limit is strict: in a window of 1200 x 800 a paint of 1200 x 400 is exactly 0.5 and
        // fails.
        check (r != nullptr && share < 0.5, what + utf8 (": 창 전체를 다시 그리지 않음 (가장 큰 것 ") + juce::String (share * 100.0, 1) + " %)");
        if (meterTicks > 0)
            check (meters >= meterTicks, what + utf8 (": 미터는 움직임 (") + juce::String (meters) + ")");
    };

    addSection (utf8 ("그리기 수치"));
    wait ("lobby", [this] { return t.homeShownOutsideRoom(); }, 10000);
    step ({}, 1500); // the lobby's first paints are over
    step ([tally] { tally->start(); }, 5000);
    step ([report] { report ("rest", 0); }, 0);
    step ([this, tally] {
        // Started before the toast is shown, so its first paint is counted too.
        tally->start();
        if (auto* r = root())
            r->showToast (utf8 ("그리기 확인 토스트"), utf8 ("둘째 줄"), 0, 1500);
    }, 0);
    step ([this, tally] {
        auto* r = root();
        if (! expect (r != nullptr && ! r->toasts().empty(), utf8 ("토스트")))
            return;
        // A snapshot runs the same paint code as the screen and would otherwise be recorded.
        tally->paused = true;
        const int differing = toastTextsDifference (*r->toasts().front());
        tally->paused = false;
        check (differing == 0, utf8 ("토스트 글: 제목 잉크 600/13 위 12 · 본문 400/12 위 32, 왼쪽 18 (다른 픽셀 ") + juce::String (differing) + ")");
    }, 0);
    // The tally runs on until the toast has left, which puts its closing into the figures as well.
    wait ("toast gone", [this] { auto* r = root(); return r != nullptr && r->toasts().empty(); }, 8000);
    step ([report] { report ("toast", 0); }, 300);

    t.addEnterRoomSteps (false);
    wait ("dock", [this] { auto* r = root(); return r != nullptr && r->audioDock() != nullptr && r->audioDock()->isShowing(); }, 4000);
    // Lets the paints of entering the room pass before the meters are measured.
    step ({}, 1000);
    step ([this, tally] {
        tally->start();
        if (auto* d = root() != nullptr ? root()->audioDock() : nullptr)
            d->setTestLevel (true);
    }, 1000);
    step ([this, report] {
        // Switched off before the checks, so the test level does not stay on after this stretch.
        if (auto* d = root() != nullptr ? root()->audioDock() : nullptr)
            d->setTestLevel (false);
        report ("meters", 10);
    }, 0);
    t.addLeaveRoomSteps (utf8 ("방에서 나옴"));
}

} // namespace ravu::ui
