// The content card group: at several window sizes, with the sidebar open and folded, outside and
// inside a room, the main card's place, its rounded corners, the missing separator lines, the
// header's right end and, in a room, the panels inside the card.
#include "ui/selftest/ContentCardTests.h"
#include "ui/selftest/StepColours.h"

#include "core/base/Text.h"

namespace ravu::ui
{
using core::text::utf8;

namespace
{
// Six hex digits for the messages: the alpha is made opaque and then left out, so the card's fill
// reads FCFCFC.
juce::String hex (juce::Colour c) { return c.withAlpha (1.0f).toDisplayString (false); }

/** A snapshot pixel as opaque colour; a point outside the picture reads as black. */
juce::Colour pixelAt (const juce::Image& image, int x, int y)
{
    // Probe points are offsets from the card's edges and can leave the picture when the card is
    // misplaced. Black is neither background nor cardFill, so such a point shows up as a wrong
    // colour wherever one of those is expected.
    if (x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
        return juce::Colours::black;
    return image.getPixelAt (x, y).withAlpha (1.0f);
}

// The colours the steps name for the window's background and the card's fill.
const juce::Colour background (0xFFFFFFFF), cardFill (0xFFFCFCFC);

// Exact equality, with no tolerance: one step off in a single channel already counts as something
// painted over the window.
bool isBackground (juce::Colour c) { return c.withAlpha (1.0f) == background; }

/** The AppRoot painted at scale 1 with its toasts hidden for the moment. */
juce::Image snapshotWithoutToasts (AppRoot& r, int& hidden)
{
    // Only toasts visible right now are remembered, so one that was already hidden isn't switched
    // on by the second loop.
    std::vector<juce::Component*> shown;
    for (auto& t : r.toasts())
        if (t != nullptr && t->isVisible())
            shown.push_back (t.get());
    for (auto* t : shown)
        t->setVisible (false);
    // At scale 1 one image pixel is one unit of the root's coordinates, so card positions index
    // the picture directly.
    auto image = r.createComponentSnapshot (r.getLocalBounds(), true, 1.0f);
    for (auto* t : shown)
        t->setVisible (true);
    // Handed back so that the caller can log that the picture differs from what was on the window.
    hidden = (int) shown.size();
    return image;
}
} // namespace

// Collects findings as text and returns an empty string when the room's layout holds;
// contentCardCheck calls it for the default and for the widest side panel. The rectangles compared
// here stay in the room screen's own coordinates.
juce::String ContentCardTests::contentCardRoomProblems (JamScreen& s, const juce::String& label)
{
    const auto card = s.bodyCardBounds();
    // The content area lies 18 px inside the card: a card 600 wide leaves 564. The floor of 0
    // keeps a tiny card from giving a negative size.
    const juce::Rectangle<int> inner (card.getX() + 18, card.getY() + 18, std::max (0, card.getWidth() - 36), std::max (0, card.getHeight() - 36));
    const std::pair<const char*, juce::Rectangle<int>> panels[] {
        { "멤버", s.membersCardView().getBounds() },
        { "채팅", s.chatCardBounds() },
        { "파일", s.filePlayerBounds() },
        { "내 오디오·모니터", s.dockArea() },
    };
    juce::String problems;
    // An empty panel is skipped, since it takes no room on the card. The four figures are signed
    // overruns: with the inner left edge at 30 and a panel starting at 25 the left figure is 5,
    // while a negative figure is space still free on that side.
    for (auto& [name, b] : panels)
        if (! b.isEmpty() && ! inner.contains (b))
            problems << utf8 (name) << utf8 (" 카드 밖 (왼") << (inner.getX() - b.getX()) << utf8 (" 오른") << (b.getRight() - inner.getRight())
                     << utf8 (" 위") << (inner.getY() - b.getY()) << utf8 (" 아래") << (b.getBottom() - inner.getBottom()) << "); ";
    // Starting k at i + 1 compares a pair once and never a panel with itself. Panels that merely
    // share an edge have an empty intersection and pass.
    for (size_t i = 0; i < std::size (panels); ++i)
        for (size_t k = i + 1; k < std::size (panels); ++k)
            if (! panels[i].second.isEmpty() && ! panels[k].second.isEmpty() && ! panels[i].second.getIntersection (panels[k].second).isEmpty())
                problems << utf8 (panels[i].first) << "x" << utf8 (panels[k].first) << "; ";
    // Text from these helpers joins the findings, so whatever they return makes the caller's
    // isEmpty check fail.
    for (auto* row : s.memberList().getRows())
        problems << UiSelfTest::describeChildrenOutside (*row);
    problems << t.describeDockCards() << t.describeNarrowAudioControls (s);
    info ("contentcard " + label + ": members " + juce::String (s.membersCardView().getWidth()) + " (566 need) panel "
          + juce::String (s.sidePanelWidth()) + " card " + UiSelfTest::boundsText (card) + " inner " + UiSelfTest::boundsText (inner));
    return problems;
}

// Measures the layout first, then the painted picture, then the header's right end, and in a room
// also the sidebar's width and the panels. Outside a room it stops after the header, or before it
// when the create icon is hidden. It expects the window and the sidebar to be at rest, which the
// wait before it in addSteps ensures.
void ContentCardTests::contentCardCheck (const juce::String& label)
{
    auto* r = root();
    if (! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    auto& home = r->homeScreen();
    auto* j = r->jamScreen();
    // A room screen that exists but isn't showing counts as outside, so the home screen's card is
    // measured then.
    const bool room = j != nullptr && j->isShowing();
    juce::Component& screen = room ? static_cast<juce::Component&> (*j) : home;
    // Each screen reports its card in its own coordinates; adding the screen's position gives the
    // root's, which the snapshot also uses.
    const auto card = (room ? j->bodyCardBounds() : home.listArea()) + screen.getPosition();
    // H is the row right under the header, and the card starts one row further down. A room screen
    // at y 0 that isn't narrow gives H = 58 and a card top of 59.
    const int H = room ? screen.getY() + (j->isNarrow() ? 51 : 58) : home.headerHeight();
    auto& side = r->sidebar();
    const bool sideShown = side.isVisible();
    const int W = sideShown ? side.currentWidth() : 0;
    const int R = home.headerRightInset();
    const bool captionButtons = t.findWinCaptionButtons() != nullptr;
    const int rootW = r->getWidth(), rootH = r->getHeight();

    info ("contentcard " + label + ": root " + juce::String (rootW) + "x" + juce::String (rootH) + " sidebar " + juce::String (W)
          + (sideShown ? "" : " hidden") + " card " + UiSelfTest::boundsText (card));
    check (card.getY() == H + 1, label + utf8 (": 카드 위 = 헤더 아래 (") + juce::String (card.getY()) + " / " + juce::String (H + 1) + ")");
    check (rootW == card.getRight() + 12 && rootH == card.getBottom() + 12,
           label + utf8 (": 카드 오른쪽·아래 12 (") + juce::String (rootW - card.getRight()) + ", " + juce::String (rootH - card.getBottom()) + ")");
    // The card shares the sidebar's last column: a sidebar 240 wide puts the card's left edge at
    // 239. Without a sidebar the left gap is 12, like the right and bottom ones.
    const int E = sideShown ? W - 1 : 12;
    check (card.getX() == E, label + utf8 (": 카드 왼쪽 = ") + utf8 (sideShown ? "사이드바 끝 − 1 (" : "12 (사이드바 없음) (")
                                 + juce::String (card.getX()) + " / " + juce::String (E) + ")");

    // A toast over a corner would hide the pixels probed below, so the picture is taken without
    // them.
    int hidden = 0;
    const auto image = snapshotWithoutToasts (*r, hidden);
    if (hidden > 0)
        info ("contentcard " + label + utf8 (": 토스트 ") + juce::String (hidden) + utf8 ("개를 빼고 그림"));

    // getRight and getBottom lie one past the rectangle, hence the − 1 for the last column and
    // row.
    const juce::Point<int> corners[] { { card.getX(), card.getY() }, { card.getRight() - 1, card.getY() },
                                       { card.getX(), card.getBottom() - 1 }, { card.getRight() - 1, card.getBottom() - 1 } };
    // In the same order as corners, so one index pairs a corner with its way in: from the bottom
    // right corner, 3 steps go 3 left and 3 up.
    const juce::Point<int> inward[] { { 1, 1 }, { -1, 1 }, { 1, -1 }, { -1, -1 } };
    juce::String findings;
    for (int c = 0; c < 4; ++c)
        for (int d : { 1, 3, 5 })
        {
            const auto p = corners[c] + inward[c] * d;
            const auto colour = pixelAt (image, p.x, p.y);
            if (! isBackground (colour))
                findings << c << "@" << d << "=" << hex (colour) << " ";
        }
    // Gathered only after a failure: it names the visible children of the root, other than the two
    // screens, that lie over the point 3 px in, which tells a covered corner from a wrongly
    // painted one.
    juce::String covers;
    if (findings.isNotEmpty())
        for (int c = 0; c < 4; ++c)
            for (auto* child : r->getChildren())
                if (child->isVisible() && child != &home && child != j && child->getBounds().contains (corners[c] + inward[c] * 3))
                    covers << c << ":" << UiSelfTest::className (*child) << " ";
    check (findings.isEmpty(), label + utf8 (": 모서리 25 밖은 창 바탕 #FFFFFF ") + findings
                                   + (covers.isNotEmpty() ? utf8 ("(덮은 것 ") + covers + ")" : juce::String()));
    // The radius of 25 puts the outline 7 px in along each corner's diagonal: 6 px in is still
    // the window, 9 px in already the card's fill.
    juce::String rounding;
    for (int c = 0; c < 4; ++c)
    {
        // A circle of radius 25 meets the diagonal 25 × (1 − 1/√2) ≈ 7.3 px in. The pixel at 7 is
        // a blend of outline and surroundings, so it is only required to be neither plain
        // background nor plain fill.
        const auto at = [&] (int d) { return pixelAt (image, (corners[c] + inward[c] * d).x, (corners[c] + inward[c] * d).y); };
        if (! isBackground (at (6)) || isBackground (at (7)) || at (7) == cardFill || at (9) != cardFill)
            rounding << c << ": " << hex (at (6)) << " " << hex (at (7)) << " " << hex (at (9)) << " ";
    }
    check (rounding.isEmpty(), label + utf8 (": 모서리 둥글기 25 (대각선 6 창 바탕, 7 테두리, 9 카드) ") + rounding);
    // 12 px in along the diagonal is past the curve and its outline, so this pixel shows the plain
    // fill.
    const auto insideColour = pixelAt (image, card.getX() + 12, card.getY() + 12);
    check (! isBackground (insideColour), label + utf8 (": 모서리 안은 카드 (") + hex (insideColour) + ")");
    // The card is filled with the canvas colour inside a hairline outline in the line colour.
    const auto topEdge = pixelAt (image, card.getCentreX(), card.getY());
    // The edges are read at their midpoints, far from the rounded corners, on the card's last
    // column and row.
    const auto rightEdge = pixelAt (image, card.getRight() - 1, card.getCentreY());
    const auto bottomEdge = pixelAt (image, card.getCentreX(), card.getBottom() - 1);
    check (insideColour == cardFill && topEdge == stepcolour::hairline && rightEdge == stepcolour::hairline && bottomEdge == stepcolour::hairline,
           label + utf8 (": 카드 바탕 ") + hex (cardFill) + utf8 (", 테두리 ") + hex (stepcolour::hairline) + " (" + hex (insideColour) + ", "
               + hex (topEdge) + " " + hex (rightEdge) + " " + hex (bottomEdge) + ")");

    juce::String lines;
    // A compact sidebar is scanned too, while a wider one is left out by starting at its right
    // end. One finding is enough, as a real line would otherwise be reported at every third pixel.
    for (int x = sideShown && side.isCompact() ? 0 : W; x < rootW; x += 3)
    {
        const auto colour = pixelAt (image, x, H);
        if (! isBackground (colour))
        {
            lines << utf8 ("헤더 아래 x") << x << "=" << hex (colour) << " ";
            break;
        }
    }
    // The heights avoid the card, whose own outline runs down this same column from H + 1 to 12 px
    // above the window's bottom.
    if (sideShown)
        for (int y : { 2, 48, H, rootH - 8, rootH - 2 })
        {
            const auto colour = pixelAt (image, W - 1, y);
            if (! isBackground (colour))
                lines << utf8 ("사이드바 오른쪽 y") << y << "=" << hex (colour) << " ";
        }
    check (lines.isEmpty(), label + utf8 (": 헤더 아래·사이드바 오른쪽에 선 없음 ") + lines);

    // Without caption buttons the inset has to be 30, the 12 beside the card plus the 18 inside
    // it. With them, the inset the home screen reports sets the icon's place.
    const int X = captionButtons ? R : 30;
    check (R == X, label + utf8 (": 헤더 오른쪽 여백 ") + juce::String (R));

    juce::Component& icon = room ? static_cast<juce::Component&> (j->leaveButton()) : home.createRoomIcon();
    if (! room && ! icon.isVisible())
        return;
    // The icon's right end without 10 px of its padding: a button at x 1214 and 46 wide ends at
    // 1214 + 10 + 26 = 1250, which is 30 from the edge of a root 1280 wide.
    const int P = (room ? j->getX() : 0) + icon.getX() + 10 + std::max (icon.getWidth() - 20, 0);
    check (P == rootW - X, label + utf8 (": 헤더 맨 오른쪽 아이콘 자리 = 오른쪽 여백 (") + juce::String (rootW - P) + ")");
    if (! room)
        return;
    if (! captionButtons)
        check (P == card.getRight() - 18, label + utf8 (": 헤더 오른쪽 끝 = 카드 안 내용 오른쪽 끝"));
    if (sideShown && ! side.isCompact())
    {
        // T is the least width the room needs beside a full sidebar of 240. Standalone, a root of
        // 1190 leaves 950, below 951, so 56 is expected; 1191 leaves 951 and 240 is expected. The
        // list of sizes in addSteps has both.
        const int T = core.configuration().isPlugin ? 871 : 951;
        const int expected = rootW - 240 < T ? 56 : 240;
        check (W == expected, label + utf8 (": 사이드바 ") + juce::String (expected) + utf8 (" (창이 ") + juce::String (T + 240)
                                  + utf8 (" 보다 좁으면 잠시 접힘, 지금 ") + juce::String (W) + ")");
    }
    const auto base = contentCardRoomProblems (*j, label + utf8 (" · 패널 기본 너비"));
    check (base.isEmpty(), label + utf8 (" · 패널 기본 너비: 합주 내용이 카드 안에 들어감 ") + base);
    // The panel's width is kept and put back at the end, so the next size's default check doesn't
    // start from the widest panel. 100000 is more than any window in this group can hold.
    const int kept = j->sidePanelWidth();
    j->setSidePanelWidth (100000, false);
    const auto widest = contentCardRoomProblems (*j, label + utf8 (" · 패널 가장 넓게"));
    check (widest.isEmpty(), label + utf8 (" · 패널 가장 넓게: 합주 내용이 카드 안에 들어감 ") + widest);
    j->setSidePanelWidth (kept, false);
}

// The local pointer ends with this call while the steps run later through a captured this, so the
// group has to be created under shared ownership and not on the stack.
void ContentCardTests::build (UiSelfTest& t) { std::make_shared<ContentCardTests> (t)->addSteps(); }

// Only queues steps: the loops run now, the lambdas later, so loop values are captured by copy.
// Two places, two sidebar states and five sizes give 20 checks, or 24 in a plugin with its extra
// size.
void ContentCardTests::addSteps()
{
    auto leave = [this] {
        t.leaveAnyRoom();
    };
    // Asks for no room screen at all, not just a hidden one, so a room that is still closing keeps
    // the wait going.
    auto atLobby = [this] {
        auto* r = root();
        return r != nullptr && ! inRoom() && r->jamScreen() == nullptr && r->homeScreen().isShowing();
    };
    std::vector<std::pair<juce::Point<int>, juce::String>> sizes {
        { { 1024, 680 }, "1024x680" }, { { 1190, 800 }, "1190x800" }, { { 1191, 800 }, "1191x800" },
        { { 1280, 800 }, "1280x800" }, { { 1512, 982 }, "1512x982" },
    };
    if (core.configuration().isPlugin)
        sizes.insert (sizes.begin(), { { 900, 600 }, "900x600" });

    addSection (utf8 ("본문 카드"));
    // Has to come before the first resize, since the last steps put these bounds back.
    step ([this] {
        if (auto* r = root())
            if (auto* w = r->getTopLevelComponent())
                savedBounds = w->getBounds();
    }, 0);
    for (bool inside : { false, true })
    {
        if (inside)
            t.addEnterRoomSteps (true);
        else
        {
            step (leave, 0);
            wait (utf8 ("공개 방 (방 밖)"), atLobby, 4000);
        }
        t.addToastClosedWait();
        for (bool folded : { false, true })
        {
            step ([this, folded] { if (auto* r = root()) r->sidebar().setCollapsed (folded); }, 0);
            // The collapsed flag alone isn't enough: while the fold is running, the sidebar's
            // width and the card's left edge are still changing.
            wait (utf8 (folded ? "사이드바 접힘" : "사이드바 펼침"), [this, folded] {
                auto* r = root();
                return r != nullptr && r->sidebar().isCollapsed() == folded && ! r->sidebar().isFolding();
            }, 3000);
            for (auto& [size, sizeLabel] : sizes)
            {
                // The window is resized by the root's difference, so a frame or title bar keeps
                // its share: a window 1296 wide around a root of 1280 becomes 1040 for a wanted
                // 1024.
                step ([this, size = size] {
                    auto* r = root();
                    auto* w = r != nullptr ? r->getTopLevelComponent() : nullptr;
                    if (w != nullptr)
                        w->setSize (w->getWidth() + size.x - r->getWidth(), w->getHeight() + size.y - r->getHeight());
                }, 0);
                const auto label = utf8 (inside ? "합주 방 " : "공개 방 ") + utf8 (folded ? "접힘 " : "펼침 ") + sizeLabel;
                // A narrow room screen folds the sidebar for a while: the checks need the fold done.
                wait (label + utf8 (" 창 크기"), [this, size = size] {
                    auto* r = root();
                    return r != nullptr && r->getWidth() == size.x && r->getHeight() == size.y && ! r->sidebar().isFolding();
                }, 3000);
                step ([this, label] { contentCardCheck (label); }, 0);
            }
        }
    }
    step ([this] {
        auto* r = root();
        if (r == nullptr)
            return;
        // The bounds stay empty if no window was found at the start, and an empty rectangle
        // mustn't be applied.
        if (auto* w = r->getTopLevelComponent(); w != nullptr && savedBounds.getWidth() > 0 && savedBounds.getHeight() > 0)
            w->setBounds (savedBounds);
        r->sidebar().setCollapsed (false);
    }, 400);
    step (leave, 0);
    wait (utf8 ("홈으로"), atLobby, 4000);
}

} // namespace ravu::ui
