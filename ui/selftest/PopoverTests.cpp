/*
 * Opens the profile menu, the notification panel and a toast in turn, and checks where each one's
 * white plate sits, how it is painted and how often its shadow was rendered. The steps run in a
 * chain: the sidebar opens the menu, the menu's second entry opens the panel, and the toast comes
 * after the panel is closed, so popoverStep3 runs before popoverStep2. Those methods first compare
 * component bounds with the expected layout, then take a snapshot and measure its pixels. The
 * render counts are read after the snapshots, so they also cover that extra painting.
 */
#include "ui/selftest/PopoverTests.h"

#include "core/base/Text.h"
#include "ui/toolkit/Popover.h"
#include "ui/toolkit/SurfaceShadow.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
// The steps find their toast by this title, so no other toast may carry it.
const char* const toastTitle = "표면 확인 토스트";

/** The plate of a surface: its bounds less the shadow margin on each side. */
juce::Rectangle<int> plateOf (juce::Rectangle<int> bounds, int m)
{
    // A component smaller than both margins gives an empty plate, not a negative size. With a
    // margin of 10, bounds of 0, 0, 300 × 80 give 10, 10, 280 × 60.
    return { bounds.getX() + m, bounds.getY() + m, juce::jmax (0, bounds.getWidth() - 2 * m), juce::jmax (0, bounds.getHeight() - 2 * m) };
}

// Puts the margin back around a plate, which undoes plateOf unless that had cut a side to 0.
juce::Rectangle<int> grown (juce::Rectangle<int> plate, int m)
{
    return { plate.getX() - m, plate.getY() - m, juce::jmax (0, plate.getWidth() + 2 * m), juce::jmax (0, plate.getHeight() + 2 * m) };
}

// The surfaces' plate and their bodies' grey.
const juce::Colour surface { 0xffffffff }, inkSecondary { 0xff767676 };

// The weights add up to 1000, so a grey keeps its own value: 0x76 gives 118. Alpha is ignored, so
// callers test opacity themselves.
int luma (juce::Colour c) { return (299 * c.getRed() + 587 * c.getGreen() + 114 * c.getBlue()) / 1000; }

/** The box of the opaque pixels of the area that the rule accepts; empty when none does. */
juce::Rectangle<int> boxOf (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& accepts)
{
    // The limits start inside out, so the first accepted pixel sets all four; if they are still
    // inside out at the end, nothing was accepted.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() == 255 && accepts (c))
            {
                left = juce::jmin (left, x);
                top = juce::jmin (top, y);
                // Right and bottom are exclusive, hence the + 1: a single pixel at 5, 7 gives a
                // box of 1 × 1 and not an empty one.
                right = juce::jmax (right, x + 1);
                bottom = juce::jmax (bottom, y + 1);
            }
    return left > right ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom);
}

// Below 80 lies dark text alone: the secondary grey, at 118, does not count, which lets the checks
// tell a title from a body.
bool isInk (juce::Colour c) { return luma (c) < 80; }
// Wide enough for dark ink, the secondary grey and the darker part of their smoothed edges, while
// the white plate at 255 stays out.
bool isDrawn (juce::Colour c) { return luma (c) < 208; }
/** The cores of a glyph in inkSecondary: its grey exactly, never darker. */
bool isSecondaryCore (juce::Colour c) { return std::abs (luma (c) - luma (inkSecondary)) <= 6; }

/** Where a surface's drawn plate differs from the plate it should have: white 2 px inside each
    edge's middle, the shadow (not opaque) 1 px outside; empty when they agree. */
juce::String plateProblems (const juce::Image& image, juce::Rectangle<int> plate)
{
    juce::String out;
    const int cx = plate.getCentreX(), cy = plate.getCentreY();
    // The right and bottom edges are exclusive: for a plate from x 10 to 290 the last column is
    // 289, so 2 px inside is 287 and the first column outside is 290. Points at the middle of the
    // edges keep clear of the corners.
    const juce::Point<int> inside[] { { plate.getX() + 2, cy }, { plate.getRight() - 3, cy }, { cx, plate.getY() + 2 }, { cx, plate.getBottom() - 3 } };
    const juce::Point<int> outside[] { { plate.getX() - 1, cy }, { plate.getRight(), cy }, { cx, plate.getY() - 1 }, { cx, plate.getBottom() } };
    for (auto p : inside)
        if (const auto c = image.getPixelAt (p.x, p.y); c != surface)
            out << utf8 (" 안 ") << p.toString() << "=" << c.toDisplayString (true);
    for (auto p : outside)
        if (const auto c = image.getPixelAt (p.x, p.y); c.getAlpha() == 255)
            out << utf8 (" 밖 ") << p.toString() << "=" << c.toDisplayString (true);
    return out;
}

// The menu's three entries as drawn: their texts, rows, icon and text columns.
void checkMenuEntries (UiSelfTest& t, ProfileMenu& menu)
{
    const auto card = menu.menuBounds;
    const juce::StringArray wanted { utf8 ("내 프로필"), utf8 ("알림"), utf8 ("설정") };
    juce::StringArray texts;
    for (int i = 0; i < 3; ++i)
        texts.add (ProfileMenu::itemText (i));
    t.check (texts == wanted, utf8 ("프로필 메뉴: 줄은 차례로 ") + texts.joinIntoString (" / "));
    // Scale 1 makes image pixels match component coordinates, so the card's bounds can be used on
    // the image directly.
    const auto image = menu.createComponentSnapshot (menu.getLocalBounds(), true, 1.0f);
    const auto problems = plateProblems (image, card);
    t.check (problems.isEmpty(), utf8 ("프로필 메뉴: 흰 판이 카드 자리에 그려짐") + problems);
    for (int i = 0; i < 3; ++i)
    {
        // Rows are 32 high with 2 between them. The third starts at 6 + 68 = 74 and ends at 106,
        // which leaves 6 below it in a card of 112.
        const juce::Rectangle<int> entry { card.getX() + 6, card.getY() + 6 + 34 * i, card.getWidth() - 12, 32 };
        t.check (menu.itemBounds (i) == entry, wanted[i] + utf8 (": 줄 자리 ") + UiSelfTest::boundsText (menu.itemBounds (i)));
        // Searched over the whole row, so dark pixels in the icon column would pull the box left
        // of 44 and fail the check too.
        const auto text = boxOf (image, entry, isInk);
        // Cuts the row off at 40, before the text column, so the box holds the icon alone.
        const auto icon = boxOf (image, entry.withRight (card.getX() + 40), isDrawn);
        const auto darkIcon = boxOf (image, entry.withRight (card.getX() + 40), isInk);
        // The 3 px of play allow for the empty space in front of a glyph.
        t.check (! text.isEmpty() && text.getX() >= card.getX() + 44 && text.getX() <= card.getX() + 47,
               wanted[i] + utf8 (": 글자는 카드 왼쪽 44 에서 진하게 (") + UiSelfTest::boundsText (text) + ")");
        t.check (! icon.isEmpty() && darkIcon.isEmpty() && icon.getX() >= card.getX() + 16 && icon.getX() <= card.getX() + 19
                   && icon.getY() >= entry.getY() + 7 && icon.getBottom() <= entry.getY() + 25,
               wanted[i] + utf8 (": 아이콘 18 × 18 이 왼쪽 16, 위 7 에 옅게 (") + UiSelfTest::boundsText (icon) + ")");
    }
}
} // namespace

//==============================================================================
Popover* UiSelfTest::notificationPanel() const
{
    // The room screen's while it shows one, else the lobby's.
    auto* j = jam();
    // The room's popover counts when the room screen is showing; without one the search goes on to
    // the lobby's, which may exist hidden and is then treated as closed. Steps call this anew each
    // time, because a panel may be gone by the next step.
    if (auto* p = j != nullptr && j->isShowing() ? dynamic_cast<Popover*> (j->notificationPopover()) : nullptr)
        return p;
    auto* h = home();
    auto* p = h != nullptr ? dynamic_cast<Popover*> (h->notificationPopover()) : nullptr;
    return p != nullptr && p->isShowing() ? p : nullptr;
}

void PopoverTests::build (UiSelfTest& t) { std::make_shared<PopoverTests> (t)->addSteps(); }

void PopoverTests::addSteps()
{
    const int m = SurfaceShadow::margin();
    // Carries the window bounds from one step to the next. The steps run after addSteps has
    // returned, so they share it by pointer and not as a local.
    struct Shared
    {
        juce::Rectangle<int> savedBounds;
    };
    auto shared = std::make_shared<Shared>();
    // A closed menu gives -1, which can't be mistaken for a count of 1.
    auto menuCount = [this] { return root() != nullptr && root()->profileMenu() != nullptr ? root()->profileMenu()->shadowRenderCount() : -1; };
    auto panelCount = [this] { return t.notificationPanel() != nullptr ? t.notificationPanel()->shadowRenderCount() : -1; };
    auto toggleSidebar = [this] {
        if (auto* r = root())
            r->sidebar().setCollapsed (! r->sidebar().isCompact());
    };

    addSection (utf8 ("팝오버: 그림자 (프로필 메뉴·알림)"));
    t.addToastClosedWait();
    step ([this] {
        if (auto* r = root(); r != nullptr && r->profileMenu() == nullptr)
            click (r->sidebar(), r->sidebar().profileButtonBounds().getCentre());
    }, 400);
    wait (utf8 ("프로필 메뉴 열림"), [this] { return root() != nullptr && root()->profileMenu() != nullptr; }, 4000);
    step ([this, m] { popoverStep1 (m); }, 400);
    step ([this, shared, menuCount] {
        auto* p = t.peer();
        if (! expect (root() != nullptr && root()->profileMenu() != nullptr, utf8 ("프로필 메뉴")) || p == nullptr)
            return;
        // The menu has been painted on screen and again for the snapshot in popoverStep1, so a
        // count of 1 means that the shadow was kept between paints.
        check (menuCount() == 1, utf8 ("프로필 메뉴 그림자: 한 번만 계산 (") + num (menuCount()) + ")");
        shared->savedBounds = p->getBounds();
        const auto b = shared->savedBounds;
        p->setBounds (b.withHeight (juce::jmax (0, b.getHeight() - 60)), false);
    }, 500);
    step ([this, shared, menuCount] {
        auto* r = root();
        auto* menu = r != nullptr ? r->profileMenu() : nullptr;
        // The gap of 55 below the card must hold at the new height as well. A menu implies a root,
        // so r is valid once the first test passes.
        check (menu != nullptr && r->getHeight() == menu->menuBounds.getBottom() + 55, utf8 ("창 높이를 바꾸면 메뉴도 따라 옮겨진다"));
        if (menu != nullptr)
            check (menuCount() == 1, utf8 ("창 크기를 바꿔 자리만 옮겨지면 그림자를 다시 계산하지 않는다 (") + num (menuCount()) + ")");
        // The saved bounds are empty if the step before stopped early; the window is then left as
        // it is.
        if (auto* p = t.peer(); p != nullptr && ! shared->savedBounds.isEmpty())
            p->setBounds (shared->savedBounds, false);
    }, 500);
    step ([this] {
        auto* r = root();
        auto* menu = r != nullptr ? r->profileMenu() : nullptr;
        if (menu == nullptr)
            return;
        const auto card = menu->menuBounds;
        // The middle of the second row: 6 + 34 + 16 = 56 below the card's top.
        click (*menu, { card.getX() + 6 + (card.getWidth() - 12) / 2, card.getY() + 56 });
    }, 500);
    wait (utf8 ("알림 패널 열림"), [this] { return t.notificationPanel() != nullptr; }, 4000);
    step ([this, m] { popoverStep3 (m); }, 400);
    step ([this, panelCount, toggleSidebar] {
        if (! expect (t.notificationPanel() != nullptr, utf8 ("알림 패널")))
            return;
        check (panelCount() == 1, utf8 ("알림 패널 그림자: 한 번만 계산 (") + num (panelCount()) + ")");
        toggleSidebar();
    }, 600);
    step ([this, panelCount, toggleSidebar] {
        if (expect (t.notificationPanel() != nullptr, utf8 ("알림 패널")))
            check (panelCount() == 1, utf8 ("사이드바를 접어도 그림자를 다시 계산하지 않는다 (") + num (panelCount()) + ")");
        toggleSidebar();
        // Toggles only while the panel is open, since toggling a closed one would open it again.
        if (auto* h = home(); h != nullptr && t.notificationPanel() != nullptr)
            h->toggleNotifications();
    }, 600);
    t.addToastClosedWait();
    step ([this] {
        if (auto* r = root())
            r->showToast (utf8 (toastTitle), utf8 ("둘째 줄"), 0, 6000);
    }, 500);
    step ([this, m] { popoverStep2 (m); }, 400);
    step ([this] {
        if (auto* r = root())
            for (const auto& t : r->toasts())
                if (t->title == utf8 (toastTitle))
                    check (t->shadowRenderCount() == 1, utf8 ("토스트 그림자: 한 번만 계산 (") + num (t->shadowRenderCount()) + ")");
    }, 0);
    t.addToastClosedWait();
}

void PopoverTests::popoverStep1 (int m)
{
    auto* r = root();
    auto* menu = r != nullptr ? r->profileMenu() : nullptr;
    if (! expect (menu != nullptr, utf8 ("프로필 메뉴")))
        return;
    const auto card = menu->menuBounds;
    // Covering the root from its origin gives menu and root the same coordinates, so the card can
    // be compared with the root's edges without conversion.
    check (menu->getBounds() == r->getLocalBounds(), utf8 ("프로필 메뉴: 창 전체를 덮는 투명 판 (창 맨 위 AppRoot 의 자식)"));
    check (card.getWidth() == 222 && card.getX() == 9, utf8 ("프로필 메뉴: 폭 222, 왼쪽 9 (그대로)"));
    check (card.getHeight() == 112, utf8 ("프로필 메뉴: 높이 112 (여백 6 + 줄 32 × 3 + 사이 2 × 2 + 여백 6) ") + num (card.getHeight()));
    check (r->getHeight() == card.getBottom() + 55, utf8 ("프로필 메뉴: 아래 55 (프로필 줄 위, 그대로)"));
    // A higher child index is painted later, so it lies on top.
    const int index = r->getIndexOfChildComponent (menu);
    check (index > r->getIndexOfChildComponent (&r->sidebar()) && index > r->getIndexOfChildComponent (&r->homeScreen()),
           utf8 ("프로필 메뉴: 사이드바·본문보다 위"));
    if (r->sidebar().getWidth() > 0)
    {
        const int edge = r->sidebar().getRight();
        // Works out to the card's right edge plus one margin: 9 + 222 + m.
        const int shadowRight = card.getX() - m + juce::jmax (0, card.getWidth() + 2 * m);
        check (edge < shadowRight, utf8 ("프로필 메뉴 그림자 자리가 사이드바 경계를 넘어 본문까지 (") + num (shadowRight) + " > " + num (edge) + ")");
    }
    checkMenuEntries (t, *menu);
    r->repaint();
}

void PopoverTests::popoverStep2 (int m)
{
    auto* r = root();
    Toast* toast = nullptr;
    if (r != nullptr)
        for (const auto& t : r->toasts())
            if (t->title == utf8 (toastTitle))
                toast = t.get();
    check (toast != nullptr, utf8 ("토스트 뜸"));
    if (toast == nullptr)
        return;
    const auto plate = plateOf (toast->getBounds(), SurfaceShadow::margin());
    check (plate.getWidth() == 280 && r->getWidth() == plate.getX() + 292 && r->getHeight() == plate.getBottom() + 12,
           utf8 ("토스트: 폭 280, 오른쪽 12, 아래 12 (그대로) ") + UiSelfTest::boundsText (plate));
    check (toast->getBounds() == grown (plate, m), utf8 ("토스트: 구성 요소는 판보다 그림자 폭만큼 크다 (그림자가 잘리지 않게)"));
    // The plate in the toast's own coordinates, as hitTest, the snapshot and the close button use
    // them.
    const auto local = plate - toast->getPosition();
    check (! toast->hitTest (local.getX() - 4, local.getCentreY()), utf8 ("토스트: 그림자 자리는 마우스를 받지 않는다"));
    check (toast->title == utf8 (toastTitle) && toast->body == utf8 ("둘째 줄") && toast->style == 0 && toast->getHeight() == 60 + 2 * m,
           utf8 ("토스트: 제목·본문 두 줄, 보통 모양, 높이 60 (") + toast->body + ", " + num (toast->getHeight() - 2 * m) + ")");
    const auto image = toast->createComponentSnapshot (toast->getLocalBounds(), true, 1.0f);
    const auto problems = plateProblems (image, local);
    check (problems.isEmpty(), utf8 ("토스트: 흰 판이 판 자리에 그려짐") + problems);
    // The body is too light to count as ink, so this box measures the title alone.
    const auto title = boxOf (image, local, isInk);
    check (! title.isEmpty() && title.getX() >= local.getX() + 18 && title.getX() <= local.getX() + 21 && title.getY() >= local.getY() + 12
               && title.getBottom() <= local.getY() + 29,
           utf8 ("토스트: 제목은 진하게 왼쪽 18, 위 12 ~ 29 안 (") + UiSelfTest::boundsText (title - local.getPosition()) + ")");
    // Starts below the title, which must end by 29, and stops at the text's right limit, so that
    // neither the title nor the close button gets into the body's box.
    const auto bodyArea = local.withTrimmedTop (30).withRight (local.getX() + toast->textRight (local.getWidth()));
    const auto body = boxOf (image, bodyArea, isDrawn);
    // Asks for some pixels of the exact grey and for none of dark ink, so a body in the title's
    // colour fails.
    check (! body.isEmpty() && ! boxOf (image, bodyArea, isSecondaryCore).isEmpty() && boxOf (image, bodyArea, isInk).isEmpty()
               && body.getX() >= local.getX() + 18 && body.getX() <= local.getX() + 21 && body.getY() >= local.getY() + 32
               && body.getBottom() <= local.getY() + 48,
           utf8 ("토스트: 본문은 회색 (#767676) 으로 왼쪽 18, 위 32 ~ 48 안 (") + UiSelfTest::boundsText (body - local.getPosition()) + ")");
    const auto close = toast->getCloseButton().getBounds();
    // Whole-number division: (60 - 19) / 2 gives 20.
    check (close.getWidth() == 19 && close.getHeight() == 19 && close.getRight() == local.getRight() - 12
               && close.getY() - local.getY() == (local.getHeight() - 19) / 2,
           utf8 ("토스트: 닫기 19 × 19, 오른쪽 12, 가운데 높이 ") + UiSelfTest::boundsText (close - local.getPosition()));
    r->repaint();
}

void PopoverTests::popoverStep3 (int m)
{
    auto* r = root();
    auto* panel = t.notificationPanel();
    if (! expect (r != nullptr && panel != nullptr, utf8 ("알림 패널")))
        return;
    auto& h = r->homeScreen();
    // Brings the panel into the root's coordinates, whichever parent it has; the parent itself is
    // checked further down.
    const auto bounds = r->getLocalArea (panel->getParentComponent(), panel->getBounds());
    const auto plate = plateOf (bounds, SurfaceShadow::margin());
    check (plate.getWidth() == 340 && plate.getX() == 9 && h.getHeight() == plate.getBottom() + 55,
           utf8 ("알림 패널: 폭 340, 왼쪽 9, 아래 55 (그대로) ") + UiSelfTest::boundsText (plate));
    check (bounds == grown (plate, m), utf8 ("알림 패널: 구성 요소는 판보다 그림자 폭만큼 크다 (") + num (m) + ")");
    const auto inside = bounds.getIntersection (r->getLocalBounds());
    // Clipping to the window must leave the top and right edges where they were. The left and
    // bottom may be cut, as the plate sits 9 px from the window's left.
    check (r->getLocalBounds().contains (inside) && inside.getRight() == bounds.getRight() && inside.getY() == bounds.getY(),
           utf8 ("알림 패널 그림자: 위·오른쪽이 부모 안 (창 가장자리 쪽만 창 끝)"));
    const int index = r->getIndexOfChildComponent (panel);
    check (panel->getParentComponent() == r && index > r->getIndexOfChildComponent (&r->sidebar())
               && index > r->getIndexOfChildComponent (&h),
           utf8 ("알림 패널: 모달 층 (사이드바·본문 위) 에 있어 그림자가 사이드바 위로도 번진다"));
    const auto local = plate - bounds.getPosition();
    // Tested on the right, then inside the plate, so a panel that refused the mouse everywhere
    // would not pass.
    check (! panel->hitTest (local.getRight() + 4, local.getCentreY()), utf8 ("알림 패널: 그림자 자리는 마우스를 받지 않는다"));
    check (panel->hitTest (local.getCentreX(), local.getCentreY()), utf8 ("알림 패널: 판 안은 받는다"));
    const auto problems = plateProblems (panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f), local);
    check (problems.isEmpty(), utf8 ("알림 패널: 흰 판이 판 자리에 그려짐") + problems);
    r->repaint();
}

} // namespace ravu::ui
