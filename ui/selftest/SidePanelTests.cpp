/*
 * Drives the handle between the member list and the side panel with simulated mouse input, and
 * checks the panel's width, the handle's drawing and the stored width. The steps form a chain:
 * most check what the previous gesture did and then make the next one, so they can't be reordered.
 * resizeStep1 is not a step but computes the width that the others expect. The last width is
 * carried through leaving and re-entering the room, and the default is stored again at the end.
 */
#include "ui/selftest/SidePanelTests.h"

#include "core/base/Text.h"
#include "core/model/UserPrefs.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
const char* const jamText = "합주 화면";

// The default and smallest side panel width.
int defaultWidth (bool isPlugin) { return isPlugin ? 240 : 320; }

// The app and the plugin store their widths separately, so the flag picks the value as well as the
// default. The preferences object is made anew for each read.
int storedWidth (bool isPlugin)
{
    core::UserPrefs prefs;
    return UiSelfTest::storedJamPanelWidth (prefs, isPlugin);
}

/** Where the handle's drawn grip differs from a 2 × 120 bar at x 8 around the middle in the
    colour (nothing at all for a transparent one); empty when it agrees. */
juce::String gripProblems (juce::Component& handle, juce::Colour colour)
{
    // At scale 1 a pixel in the image has the same coordinates as in the handle.
    const auto image = handle.createComponentSnapshot (handle.getLocalBounds(), false, 1.0f);
    const int mid = handle.getHeight() / 2;
    const bool drawn = colour.getAlpha() > 0;
    juce::String out;
    auto expectAt = [&] (int x, int y, bool on) {
        const auto c = image.getPixelAt (x, y);
        const bool ok = on ? c == colour : c.getAlpha() == 0;
        if (! ok)
            out << " (" << x << ", " << y - mid << ")=" << c.toDisplayString (true);
    };
    // A 120 high bar reaches 60 to each side of the middle, so rows at 58 must be filled and rows
    // at 62 empty. Columns 8 and 9 are the bar, 7 and 10 its neighbours.
    for (int y : { mid - 58, mid, mid + 58 })
        for (int x : { 8, 9 })
            expectAt (x, y, drawn);
    for (const auto& [x, y] : { std::pair { 7, mid }, { 10, mid }, { 8, mid - 62 }, { 8, mid + 62 } })
        expectAt (x, y, false);
    return out;
}
} // namespace

// The width the room screen must show for a requested one: the default below it, else at most
// the larger of the default and the smaller of W - 631 and half of W, W the screen's width less 1
// beside the sidebar (narrow) and less 13 without it.
int SidePanelTests::resizeStep1 (bool isPlugin, int requested) const
{
    // For the app on a screen 1280 wide and not narrow, W is 1267, the limits are 636 and 634, and
    // so the largest width is 634: a request of 420 stays 420, and a huge one gives 634. Without a
    // room screen W is 0 and the result is the default.
    auto* j = jam();
    const int w = j != nullptr ? j->getWidth() - (j->isNarrow() ? 1 : 13) : 0, d = defaultWidth (isPlugin);
    const int largest = juce::jmax (d, juce::jmin (w - 631, (int) std::lround (w * 0.5)));
    return requested < d ? d : juce::jmin (requested, largest);
}

void SidePanelTests::build (UiSelfTest& t) { std::make_shared<SidePanelTests> (t)->addSteps(); }

void SidePanelTests::addSteps()
{
    const bool isPlugin = core.configuration().isPlugin;
    const int d = defaultWidth (isPlugin);
    // 9 is the middle of the 18 wide handle. Both lambdas look up the screen when a step runs,
    // since no room has been entered while the steps are being queued.
    auto grip = [] (JamScreen& j) { return juce::Point<int> (9, j.sideResizer().getHeight() / 2); };
    // x is in the handle's coordinates and the drag starts at 9, so the distance is x - 9: -1991
    // drags 2000 to the left, -141 drags 150 and -71 drags 80.
    auto dragTo = [this, grip] (int x) {
        if (auto* j = jam(); expect (j != nullptr, utf8 (jamText)))
            t.drag (j->sideResizer(), grip (*j), { x, j->sideResizer().getHeight() / 2 }, 6);
    };

    addSection (utf8 ("6 패널 너비"));
    t.addEnterRoomSteps (true);
    step ([this, d] { resizeStep5 (d); }, 150);
    step ([this, d, isPlugin] { resizeStep2 (d, isPlugin); }, 150);
    step ([this, d, isPlugin, dragTo] {
        if (! expect (jam() != nullptr, utf8 (jamText)))
            return;
        // resizeStep2 ended by releasing the button, and that release is what must have stored the
        // width.
        check (storedWidth (isPlugin) == resizeStep1 (isPlugin, d + 100), utf8 ("놓으면 저장 (앱·플러그인 따로)"));
        dragTo (-1991);
    }, 150);
    step ([this, isPlugin] { resizeStep3 (isPlugin); }, 150);
    step ([this, d, dragTo] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 (jamText)))
            return;
        // resizeStep3 ended with a drag of 2000 to the right, far past the smallest width.
        check (j->sidePanelWidth() == d, utf8 ("최소에서 멈춤 ") + num (j->sidePanelWidth()));
        dragTo (-141);
    }, 150);
    step ([this, d, isPlugin, grip] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 (jamText)))
            return;
        check (j->sidePanelWidth() == resizeStep1 (isPlugin, d + 150), utf8 ("다시 넓힘 +150 (최대에서 멈춤)"));
        t.doubleClick (j->sideResizer(), grip (*j));
    }, 150);
    step ([this, d, isPlugin, dragTo] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 (jamText)))
            return;
        check (j->sidePanelWidth() == d && storedWidth (isPlugin) == d, utf8 ("더블클릭: 기본 너비로, 저장도 기본"));
        // Leaves the default plus 80 as the stored width, which resizeStep4 expects after the room
        // is entered again.
        dragTo (-71);
    }, 150);
    step ([this] {
        if (auto* hc = core.homeController())
            hc->leaveRoom();
    }, 0);
    // The old screen must be gone, so the width seen after re-entry can't come from it.
    wait (utf8 ("방에서 나옴"), [this] { return ! inRoom() && jam() == nullptr; }, 4000);
    t.addEnterRoomSteps (false);
    step ([this, d, isPlugin] { resizeStep4 (d, isPlugin); }, 150);
}

void SidePanelTests::resizeStep5 (int d)
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    auto& handle = j->sideResizer();
    const auto h = handle.getBounds(), body = j->bodyCardBounds();
    check (j->sidePanelWidth() == d, utf8 ("처음: 기본 너비 ") + num (j->sidePanelWidth()));
    check (h.getWidth() == 18 && h.getRight() == j->chatCardBounds().getX() && h.getX() == j->membersCardView().getRight(),
           utf8 ("끄는 자리: 멤버·패널 사이 18 전체"));
    check (h.getY() == body.getY() + 1 && h.getBottom() == body.getBottom() - 1, utf8 ("끄는 자리: 본문 카드 안 높이 전체"));
    check (handle.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor), utf8 ("커서 col-resize"));
    check (j->resizerLineColour().getAlpha() == 0, utf8 ("선: 평소 안 보임"));
    const auto idle = gripProblems (handle, juce::Colours::transparentBlack);
    check (idle.isEmpty(), utf8 ("선: 평소 그리지 않음") + idle);
    // The hover comes last because resizeStep2 starts by checking the colour it brings.
    hover (handle, { 9, handle.getHeight() / 2 });
}

void SidePanelTests::resizeStep2 (int d, bool isPlugin)
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    auto& handle = j->sideResizer();
    check (j->resizerLineColour() == juce::Colour (0xffd5d5d5), utf8 ("선: 호버 #D5D5D5"));
    const auto hovered = gripProblems (handle, juce::Colour (0xffd5d5d5));
    check (hovered.isEmpty(), utf8 ("선: 호버에 가운데 2 × 120 을 #D5D5D5 로 그림") + hovered);
    const auto p = t.toRootPoint (handle, { 9, handle.getHeight() / 2 });
    constexpr int held = juce::ModifierKeys::leftButtonModifier;
    // The gesture is sent by hand so that the handle can be checked while the button is still
    // down. Each move is measured from the starting point p, giving 20, 40 and so on up to 100,
    // and p is in root coordinates, so the handle's own movement doesn't shift it.
    t.startGesture();
    t.sendMouse (p, held);
    for (int i = 1; i <= 5; ++i)
        t.sendMouse (p.translated (-20.0f * (float) i, 0.0f), held);
    check (j->resizerLineColour() == juce::Colour (0xff1a1a1a), utf8 ("선: 끄는 중 #1A1A1A"));
    const auto dragged = gripProblems (handle, juce::Colour (0xff1a1a1a));
    check (dragged.isEmpty(), utf8 ("선: 끄는 중 가운데 2 × 120 을 #1A1A1A 로 그림") + dragged);
    check (j->sidePanelWidth() == resizeStep1 (isPlugin, d + 100),
           utf8 ("왼쪽으로 100 끌면 +100 (최대에서 멈춤) ") + num (j->sidePanelWidth()));
    t.sendMouse (p.translated (-100.0f, 0.0f), 0);
}

void SidePanelTests::resizeStep3 (bool isPlugin)
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    // 1 << 20 is far wider than a screen, so the result is the upper limit itself.
    const int largest = resizeStep1 (isPlugin, 1 << 20), width = j->sidePanelWidth();
    check (largest == width, utf8 ("최대에서 멈춤 ") + num (width) + " = " + num (largest));
    const int membersW = j->membersCardView().getWidth();
    check (membersW > 565, utf8 ("멤버 쪽 566 이상 (") + num (membersW) + ")");
    juce::String rows;
    for (auto* row : j->memberList().getChildren())
        rows << UiSelfTest::describeChildrenOutside (*row);
    check (rows.isEmpty(), utf8 ("최대 너비: 멤버 행 겹침 없음 ") + rows);
    const auto dockText = t.describeDockCards();
    check (dockText.isEmpty(), utf8 ("최대 너비: 내 오디오·모니터 겹침 없음 ") + dockText);
    const auto narrowText = t.describeNarrowAudioControls (*j);
    check (narrowText.isEmpty(), utf8 ("최대 너비: 볼륨 60·미터 84 이상 ") + narrowText);
    auto& handle = j->sideResizer();
    // Drags from 9 to 2009, and the next step checks that the panel stopped at the default.
    t.drag (handle, { 9, handle.getHeight() / 2 }, { 2009, handle.getHeight() / 2 }, 6);
}

void SidePanelTests::resizeStep4 (int d, bool isPlugin)
{
    auto* j = jam();
    // Without a room screen the default is written straight to the preferences, so the width from
    // the earlier drags doesn't stay behind.
    if (! expect (j != nullptr, utf8 (jamText)))
    {
        core::UserPrefs prefs;
        prefs.setValue (isPlugin ? "jamPanelWidthPlugin" : "jamPanelWidthApp", d);
        prefs.save();
        return;
    }
    check (j->sidePanelWidth() == resizeStep1 (isPlugin, d + 80), utf8 ("다시 들어와도 저장한 너비 ") + num (j->sidePanelWidth()));
    j->setSidePanelWidth (100000, true);
    const int stored = storedWidth (isPlugin);
    // The stored value must be the limited width, not the 100000 that was asked for.
    check (resizeStep1 (isPlugin, 1 << 20) == stored, utf8 ("가장 넓게 저장"));
    const auto bounds = j->getBounds();
    // From 1280 to 1080, with neither narrow, the limit falls from 634 to 436, so the panel must
    // show less than is stored.
    j->setBounds (bounds.withWidth (std::max (0, bounds.getWidth() - 200)));
    check (j->sidePanelWidth() == resizeStep1 (isPlugin, 1 << 20) && j->sidePanelWidth() < stored, utf8 ("창이 작으면 최대로 보임"));
    if (j->getWidth() >= (isPlugin ? 900 : 1024))
    {
        const auto text = t.describeNarrowAudioControls (*j);
        check (text.isEmpty(), utf8 ("작은 창의 최대 너비: 볼륨 60·미터 84 이상 ") + text);
    }
    // Shrinking the screen limits only what is shown; the stored width must survive so that it
    // returns with the old bounds.
    check (storedWidth (isPlugin) == stored, utf8 ("저장값은 그대로"));
    j->setBounds (bounds);
    check (j->sidePanelWidth() == stored, utf8 ("창을 다시 키우면 저장값"));
    // Stores the default again for whatever runs next.
    j->setSidePanelWidth (d, true);
}

} // namespace ravu::ui
