/*
 * Checks that the home and room headers place their icon buttons by the drawn shape inside each
 * box. The steps start outside any room, measure the home header, enter a room, measure its header
 * as it stands and again without the sidebar, then restore the layout and leave. Positions are
 * relative to each button's parent, so the buttons of one row are compared as siblings. Each step
 * fetches the screens again, because entering and leaving a room replaces them.
 */
#include "ui/selftest/HeaderIconsTests.h"

#include "core/base/Text.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Text.h"

#include <cmath>

namespace ravu::ui
{
namespace
{
using core::text::utf8;

// The shape is inset 10 px on both sides, so a 32 px box gives 12; boxes under 20 px give 0, not a
// negative size.
int shapeSize (int boxSize) { return std::max (boxSize - 20, 0); }

/** Two boxes overlap when both have size and their rectangles intersect; touching is not overlap. */
bool overlaps (const juce::Rectangle<int>& a, const juce::Rectangle<int>& b)
{
    return ! a.isEmpty() && ! b.isEmpty() && a.intersects (b);
}

/** The right edge of the header title's text, where an inline button's gap is measured from. */
int titleTextEnd (Text& title)
{
    // A title squeezed below its preferred width ends at its component's edge, hence the smaller
    // of the two widths.
    return title.getX() + std::min (title.preferredWidth() - 1, title.getWidth());
}
/** The row's icon shapes sit on the header's middle line (to the pixel an odd height leaves). */
void checkIconCentre (UiSelfTest& t, const juce::String& label, const std::vector<juce::Component*>& row, int headerHeight)
{
    for (auto* b : row)
        if (b != nullptr && b->isVisible())
        {
            // Twice the centre keeps half pixels in whole numbers: a 32 px box at y 8 gives 2 * 18
            // + 12 = 48, which passes for a header height of 47, 48 or 49.
            const int twiceCentre = 2 * (b->getY() + 10) + shapeSize (b->getHeight());
            t.check (std::abs (twiceCentre - headerHeight) <= 1,
                     label + utf8 (": 아이콘 모양이 헤더 가운데 (") + juce::String (twiceCentre / 2.0f, 1) + " / " + juce::String (headerHeight / 2.0f, 1) + ")");
        }
}
} // namespace

// The row is listed from right to left, so the first visible button must end at rightEdge. For an
// edge of 300 its box starts at 278, since 278 + 10 + 12 = 300, and the box itself reaches 10 px
// past the edge.
void HeaderIconsTests::checkIconRow (const juce::String& label, const std::vector<juce::Component*>& row, int rightEdge)
{
    std::vector<juce::Component*> shown;
    for (auto* b : row)
        if (b != nullptr && b->isVisible())
            shown.push_back (b);
    // Stops here because front() below needs at least one button.
    if (! expect (! shown.empty(), label + utf8 (": 보이는 큰 아이콘")))
        return;
    for (auto* b : shown)
        check (b->getWidth() == 32 && b->getHeight() == 32, label + utf8 (": 누르는 영역 32×32 (") + UiSelfTest::boundsText (b->getBounds()) + ")");
    const auto* first = shown.front();
    const int shapeRight = first->getX() + 10 + shapeSize (first->getWidth());
    check (shapeRight == rightEdge, label + utf8 (": 맨 오른쪽 자리의 오른쪽 끝 = 헤더 오른쪽 여백 (") + juce::String (shapeRight)
                                        + " / " + juce::String (rightEdge) + ")");
    for (size_t i = 1; i < shown.size(); ++i)
    {
        const auto& a = *shown[i - 1];
        const auto& b = *shown[i];
        // The 10 px insets of both shapes cancel out. Boxes at x 278 and 242 give 278 - 242 - 12 =
        // 24, which leaves 4 px between the 32 px boxes.
        const int gap = a.getX() - b.getX() - shapeSize (b.getWidth());
        const bool sameLine = a.getY() + shapeSize (a.getHeight()) / 2 == b.getY() + shapeSize (b.getHeight()) / 2;
        check (gap == 24 && sameLine, label + utf8 (": 자리 사이 24, 같은 줄 (") + juce::String (gap) + ")");
        check (! overlaps (a.getBounds(), b.getBounds()),
               label + utf8 (": 이웃한 호버 상자 겹치지 않음 (") + UiSelfTest::boundsText (b.getBounds()) + " / " + UiSelfTest::boundsText (a.getBounds()) + ")");
    }
}

void HeaderIconsTests::checkInlineIcon (const juce::String& label, juce::Component& button, int titleEnd)
{
    check (button.isVisible() && button.getWidth() == 24 && button.getHeight() == 24,
           label + utf8 (": 누르는 영역 24×24 (") + UiSelfTest::boundsText (button.getBounds()) + ")");
    // The shape starts 7 px inside the 24 px box, so an offset of 5 makes the visible gap 12.
    check (button.getX() == titleEnd + 5, label + utf8 (": 제목 글자와 자리 사이 12 (") + juce::String (button.getX() - titleEnd + 7) + ")");
}

void HeaderIconsTests::checkRoomHeaderIcons (const juce::String& label)
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 ("합주 화면")))
        return;
    const auto icons = j->headerIcons();
    // Relies on the order of headerIcons(): index 4 is the join requests button and must not be
    // null, although the row checks tolerate null entries.
    auto& joinRequests = *icons[4];
    auto& roomSettings = j->roomSettingsButton();
    check (joinRequests.isVisible() && roomSettings.isVisible(), label + utf8 (": 방장이라 입장 요청·방 설정이 보임"));
    checkIconRow (label, icons, j->getWidth() - j->headerRightInset());
    checkIconCentre (t, label, icons, j->titleButton().getHeight());
    auto* title = dynamic_cast<Text*> (&j->titleButton());
    if (title != nullptr && ! j->privateTagView().isVisible())
        checkInlineIcon (label + utf8 (" 방 설정"), roomSettings, titleTextEnd (*title));
}

// The local pointer is gone when build returns, so the queued steps, which capture only this,
// depend on the group's step helpers to keep the object alive.
void HeaderIconsTests::build (UiSelfTest& t) { std::make_shared<HeaderIconsTests> (t)->addSteps(); }

void HeaderIconsTests::addSteps()
{
    addSection (utf8 ("헤더 아이콘: 아이콘 모양 기준 정렬"));
    step ([this] {
        t.leaveAnyRoom();
    }, 0);
    wait (utf8 ("홈 (방 밖)"), [this] {
        auto* h = home();
        return ! inRoom() && jam() == nullptr && h != nullptr && h->isShowing() && h->createRoomIcon().isVisible();
    }, 4000);
    step ([this] {
        auto* h = home();
        if (! expect (h != nullptr, utf8 ("홈 화면")))
            return;
        checkIconRow (utf8 ("홈 머리말"), { &h->createRoomIcon() }, h->getWidth() - h->headerRightInset());
        checkIconCentre (t, utf8 ("홈 머리말"), { &h->createRoomIcon() }, h->headerHeight());
        // The title's width is measured with this weight and size, so the expected position of the
        // filter button follows from them.
        const int textWidth = (int) std::ceil (theme::stringWidth (theme::font (600, 16.0f), h->headerTitle()));
        checkInlineIcon (utf8 ("홈 필터"), h->filterButton(), h->headerTitleLeft() + textWidth);
    }, 0);
    t.addEnterRoomSteps (true);
    step ([this] { checkRoomHeaderIcons (utf8 ("합주 헤더")); }, 0);
    step ([this] { if (auto* j = jam()) j->setNarrow (false); }, 200);
    step ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 ("합주 화면")))
            return;
        const auto icons = j->headerIcons();
        check (icons[1]->isVisible() && icons[2]->isVisible() && icons[3]->isVisible(), utf8 ("사이드바 없음: 로비·설정·알림이 보임"));
        checkRoomHeaderIcons (utf8 ("합주 헤더 (사이드바 없음)"));
    }, 0);
    // A fresh layout by the root undoes the setNarrow call made directly above; the next wait
    // confirms it by the lobby button hiding again.
    step ([this] { if (auto* r = root()) r->resized(); }, 200);
    wait (utf8 ("사이드바 다시 보임"), [this] {
        auto* j = jam();
        return j != nullptr && ! j->lobbyButton().isVisible();
    }, 4000);
    step ([this] {
        t.leaveAnyRoom();
    }, 0);
    wait (utf8 ("홈으로"), [this] {
        auto* h = home();
        return ! inRoom() && jam() == nullptr && h != nullptr && h->isShowing();
    }, 4000);
}

} // namespace ravu::ui
