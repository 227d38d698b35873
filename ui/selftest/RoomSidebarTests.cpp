/*
 * Drives the app through room entries and window sizes and checks that the sidebar, its fold
 * button and the room screen agree on the layout. The sequences depend on their order: the shrink
 * runs inside the room that the open entry joined, and the folded entry begins by leaving that
 * room. One function derives the expected sidebar width from the root view's width, and both the
 * settling wait and the entry check use it. Steps look up the root view afresh and treat null as a
 * case of its own, while values needed across steps travel in shared pointers. Some general
 * UiSelfTest helpers are defined here as well.
 */
#include "ui/selftest/RoomSidebarTests.h"

#include "core/base/Text.h"
#include "ui/toolkit/ModalBase.h"
#include "ui/toolkit/Modal.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
juce::String flag (bool b) { return b ? "1" : "0"; }
// Rejects the default empty rectangle, which stands in for a row when there is no current room.
bool hasArea (juce::Rectangle<int> r) { return r.getWidth() >= 1 && r.getHeight() >= 1; }

// The narrowest room screen beside the sidebar, and the width the shrink gives the root view.
int minimumRoomWidth (bool plugin) { return plugin ? 871 : 951; }
// Chosen to fold the app's sidebar: 1100 - 240 = 860 is under the app minimum of 951, while 1100 -
// 56 = 1044 still fits.
constexpr int shrunkWidth = 1100;
} // namespace

//==============================================================================
void UiSelfTest::addJoinOpenRoomSteps()
{
    // The room is picked again in the step after the wait, since the list may have changed in
    // between. If none is left, nothing is joined and the caller's wait for the room screen runs
    // out.
    addWait (utf8 ("바로 입장할 공개 방"), [this] { return pickJoinableRoom (false, {}).isNotEmpty(); }, 4000);
    addStep ([this] {
        const auto id = pickJoinableRoom (false, {});
        if (auto* hc = core.homeController(); hc != nullptr && id.isNotEmpty())
            hc->joinRoom (id, [] (auto) {});
    }, 0);
}

// Sets the user's fold choice, then waits for the width itself to arrive at 56 or 240, so steps
// queued after this start from a finished layout.
void UiSelfTest::addSidebarWidthSteps (bool collapse, const juce::String& name)
{
    addStep ([this, collapse] {
        if (auto* r = root())
            r->sidebar().setCollapsed (collapse);
    }, 0);
    addWait (name, [this, collapse] {
        auto* r = root();
        return r != nullptr && r->sidebar().currentWidth() == (collapse ? 56 : 240);
    }, 4000);
    addRestWait (name);
}

// Counts pixels darker than 0.75 brightness in a square around a point given in image pixels,
// clipped to the image. Dividing by the scale squared makes results comparable: at scale 1 the
// square is 20 by 20, so at most 400; at scale 2 it is 40 by 40, and 1600 dark pixels also give
// 400.
int UiSelfTest::countDarkPixels (const juce::Image& image, float x, float y, float scale)
{
    const int half = juce::roundToInt (10.0f * scale);
    const int cx = juce::roundToInt (x), cy = juce::roundToInt (y);
    int n = 0;
    for (int py = juce::jmax (0, cy - half); py < juce::jmin (image.getHeight(), cy + half); ++py)
        for (int px = juce::jmax (0, cx - half); px < juce::jmin (image.getWidth(), cx + half); ++px)
            if (image.getPixelAt (px, py).getPerceivedBrightness() < 0.75f)
                ++n;
    return juce::roundToInt ((float) n / (scale * scale));
}

namespace
{
// The width alone is not enough: it must be 56 with no fold still in progress.
bool foldedAndStill (const UiSelfTest& t)
{
    auto* r = t.root();
    return r != nullptr && r->sidebar().currentWidth() == 56 && ! r->sidebar().isFolding();
}

/** The sidebar's width the room screen must settle on: 0 hidden (a plugin window too narrow for
    the folded rail), 56 folded (by the user or a narrow window), else 240. */
int roomSidebarWant (const AppRoot& r, bool plugin, bool foldedEntry)
{
    // For a plugin the result is 0 below 927 (871 + 56), 56 from 927 to 1110, and 240 from 1111.
    // The app folds below 1191 (951 + 240) and never hides. Hiding is tested first, so it wins
    // over a folded entry.
    const int w = r.getWidth();
    const int m = minimumRoomWidth (plugin);
    if (plugin && w - 56 < m)
        return 0;
    return foldedEntry || w - 240 < m ? 56 : 240;
}
} // namespace

void RoomSidebarTests::build (UiSelfTest& t) { std::make_shared<RoomSidebarTests> (t)->addSteps(); }

void RoomSidebarTests::addSteps()
{
    addSection (utf8 ("사이드바: 방 화면에서 상태 유지"));
    addRoomSidebarOpenEntrySteps();
    // The shrink sequence resizes the main window, so it is queued for the app alone; a plugin
    // goes straight from the open entry to the folded one.
    if (! core.configuration().isPlugin)
        addRoomSidebarShrinkSteps();
    addRoomSidebarFoldedEntrySteps();
}

/** Waits until the sidebar has settled on the width the entry must give it (or the limit passes,
    and the check says what it found). */
void RoomSidebarTests::addRoomSidebarSettledWait (bool foldedEntry)
{
    waitOr (utf8 ("사이드바 폭 정해짐"), [this, foldedEntry] {
        auto* r = root();
        if (r == nullptr || jam() == nullptr || r->sidebar().isFolding())
            return false;
        // Worked out again on every poll, so a window resized during the wait is judged by its
        // current width. A hidden sidebar is judged by visibility, not by width.
        const int want = roomSidebarWant (*r, core.configuration().isPlugin, foldedEntry);
        return want == 0 ? ! r->sidebar().isVisible() : r->sidebar().currentWidth() == want;
    }, 4000, [] {});
}

/** Entered with the sidebar open, a wide window keeps it open. */
void RoomSidebarTests::addRoomSidebarOpenEntrySteps()
{
    // The fold choice is set at home, before joining, because the check is about what the room
    // screen does with a state it was given.
    t.addGoHomeSteps();
    t.addSidebarWidthSteps (false, utf8 ("펼침 (240)"));
    t.addJoinOpenRoomSteps();
    wait (utf8 ("공개 방에서 바로 입장 → 방 화면"), [this] { return t.roomScreenShown(); }, 6000);
    addRoomSidebarSettledWait (false);
    step ([this] { roomSidebarStep2 (false, utf8 ("펼친 채 입장")); }, 0);
}

/** Shrinking the window in the room folds the sidebar and dims its fold button, which then
    changes nothing; the folded icons still work; widening the window opens it again. */
void RoomSidebarTests::addRoomSidebarShrinkSteps()
{
    // Shared pointers, because the steps outlive this call. A saved width of 0 means the window
    // was not shrunk, and the later steps and waits then do nothing or pass at once.
    auto savedWindowWidth = std::make_shared<int> (0);
    auto pressFoldedIcon = std::make_shared<bool> (false);
    step ([this, savedWindowWidth] {
        *savedWindowWidth = 0;
        auto* r = root();
        auto* w = t.mainWindow();
        const int rootWidth = r != nullptr ? r->getWidth() : 0;
        // The root must be wide enough to start with an open sidebar, at least 1191; otherwise
        // there would be no change from open to folded to see.
        if (w != nullptr && rootWidth > shrunkWidth && rootWidth - 240 >= minimumRoomWidth (false))
        {
            *savedWindowWidth = w->getWidth();
            // Keeps the difference between window and root widths: a window of 1416 around a root
            // of 1400 becomes 1116, which leaves the root at 1100.
            w->setSize (w->getWidth() - rootWidth + shrunkWidth, w->getHeight());
        }
        else
        {
            info (utf8 ("room sidebar: 창이 처음부터 좁아 (") + num (rootWidth) + utf8 (") '들어간 뒤 줄임' 확인은 건너뜀"));
        }
    }, 0);
    wait (utf8 ("들어간 뒤 창을 1100 으로 줄임 → 접힘"), [this, savedWindowWidth] {
        auto* r = root();
        return *savedWindowWidth == 0 || (r != nullptr && r->getWidth() == shrunkWidth && foldedAndStill (t));
    }, 3000);
    step ([this, savedWindowWidth] {
        if (*savedWindowWidth > 0)
            roomSidebarStep3 (utf8 ("들어간 뒤 줄임"));
    }, 0);
    // The icon is pressed only if the window was really shrunk and the global scale is exactly 1;
    // this flag also gates the fold button press further down.
    step ([this, savedWindowWidth, pressFoldedIcon] {
        *pressFoldedIcon = *savedWindowWidth >= 1 && juce::Desktop::getInstance().getGlobalScaleFactor() == 1.0f;
        if (*savedWindowWidth > 0 && ! *pressFoldedIcon)
            info (utf8 ("room sidebar: 전역 배율이 1 이 아니라 접힌 아이콘 누름은 건너뜀"));
        auto* r = root();
        if (! *pressFoldedIcon || r == nullptr)
            return;
        const auto b = r->sidebar().itemBounds (utf8 ("친구 추가"));
        if (hasArea (b))
            click (r->sidebar(), { b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2 });
    }, 0);
    wait (utf8 ("접힌 친구 추가 아이콘 누름 → 친구 추가 창"), [this, pressFoldedIcon] {
        return ! *pressFoldedIcon || roomSidebarStep1() != nullptr;
    }, 2000);
    // Closes through the modal's own handler, and does nothing if no modal opened. The wait that
    // follows keeps the fold button from being clicked while the modal is still up.
    step ([this] {
        if (auto* m = dynamic_cast<Modal*> (roomSidebarStep1()); m != nullptr && m->onClose)
            m->onClose();
    }, 0);
    wait (utf8 ("친구 추가 창 닫힘"), [this] { return roomSidebarStep1() == nullptr; }, 2000);
    step ([this, pressFoldedIcon] {
        if (auto* r = root(); r != nullptr && *pressFoldedIcon)
            click (r->sidebarToggle());
    }, 500);
    step ([this, pressFoldedIcon] {
        auto* r = root();
        if (r == nullptr || ! *pressFoldedIcon)
            return;
        const int width = r->sidebar().currentWidth();
        // Width alone could not show a press that got through: at 1100 the sidebar stays at 56
        // either way. The user's own fold choice must be unchanged too, or the sidebar would stay
        // folded once the window widens.
        const bool userFold = r->sidebar().isCollapsed();
        check (width == 56 && ! userFold, utf8 ("들어간 뒤 줄임: 흐린 접기 버튼을 눌러도 그대로 (폭 ") + num (width)
                                             + utf8 (", 사용자 접기 ") + flag (userFold) + ")");
    }, 0);
    // Restores the width saved before the shrink, so the folded entry that follows runs in the
    // original window size.
    step ([this, savedWindowWidth] {
        if (auto* w = t.mainWindow(); w != nullptr && *savedWindowWidth > 0)
            w->setSize (*savedWindowWidth, w->getHeight());
    }, 0);
    wait (utf8 ("창 되돌림 → 펼침 (240)"), [this, savedWindowWidth] {
        auto* r = root();
        return *savedWindowWidth == 0 || (r != nullptr && r->sidebar().currentWidth() == 240 && ! r->sidebar().isFolding());
    }, 3000);
    step ([this, savedWindowWidth] {
        auto* r = root();
        if (r == nullptr || *savedWindowWidth <= 0)
            return;
        // This local t hides the group's t for the rest of the step.
        auto& t = r->sidebarToggle();
        check (t.isVisible() && ! t.isDisabled(), utf8 ("창 되돌림: 접기 버튼 다시 누를 수 있음"));
    }, 0);
}

/** Entered with the sidebar folded, the room screen keeps it folded. */
void RoomSidebarTests::addRoomSidebarFoldedEntrySteps()
{
    t.addLeaveRoomSteps (utf8 ("나감"));
    t.addSidebarWidthSteps (true, utf8 ("접힘 (56)"));
    t.addEnterRoomSteps (false);
    addRoomSidebarSettledWait (true);
    step ([this] { roomSidebarStep2 (true, utf8 ("접은 채 입장")); }, 0);
    // Leaves the room and opens the sidebar again, so the fold made here does not carry over to
    // later steps.
    t.addLeaveRoomSteps (utf8 ("나감"));
    t.addSidebarWidthSteps (false, utf8 ("다시 펼침"));
}

// Searches from the top-level component, so a modal placed outside the root view is found too. It
// does not tell which modal it is.
ModalBase* RoomSidebarTests::roomSidebarStep1() const
{
    auto* r = root();
    return r != nullptr ? UiSelfTest::findOfType<ModalBase> (r->getTopLevelComponent()) : nullptr;
}

void RoomSidebarTests::roomSidebarStep2 (bool foldedEntry, const juce::String& label)
{
    auto* r = root();
    if (! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    auto& side = r->sidebar();
    auto& toggle = r->sidebarToggle();
    const bool plugin = core.configuration().isPlugin;
    const int w = r->getWidth();
    const int want = roomSidebarWant (*r, plugin, foldedEntry);
    const bool hidden = want == 0;
    // Depends on the window alone, unlike want, which also counts the user's fold. An app root of
    // 1400 entered folded wants 56 yet is not narrow, so the button must stay enabled.
    const bool narrow = w - 240 < minimumRoomWidth (plugin);
    const int width = side.currentWidth();

    info ("room sidebar (" + label + ") window " + num (w) + (plugin ? " plugin" : " app") + " visible=" + flag (side.isVisible())
          + " width=" + num (width) + " want=" + num (want));
    check (side.isVisible() != hidden, label + utf8 (": 사이드바 ") + utf8 (hidden ? "숨김 (좁은 플러그인 창)" : "보임"));
    if (! hidden)
    {
        check (width == want, label + utf8 (": 폭 ") + num (want) + utf8 (" (지금 ") + num (width) + ")");
        if (want == 56)
        {
            const auto& room = core.appStore().state().currentRoom;
            const auto roomRow = room.has_value() ? side.itemBounds (room->title) : juce::Rectangle<int>();
            check (room.has_value() && hasArea (side.itemBounds (utf8 ("공개 방"))) && roomRow.getWidth() >= 1 && roomRow.getHeight() > 0,
                   label + utf8 (": 접혀도 아이콘 줄 (공개 방·방)"));
        }
    }
    auto* j = jam();
    // The room screen overlaps the sidebar's last pixel: it starts at 239 beside a width of 240,
    // at 55 beside 56, and at 0 when the sidebar is hidden.
    check (j != nullptr && j->getX() == (hidden ? 0 : width - 1),
           label + utf8 (": 방 화면은 사이드바 오른쪽 (끝 1px 위에서 시작: 본문 카드 왼쪽 테두리가 예전 구분선 자리)"));
    if (! hidden)
        check (toggle.isVisible() && toggle.isDisabled() == narrow && toggle.getBounds() == side.toggleBounds(),
               label + utf8 (": 접기 버튼 보임, ") + utf8 (narrow ? "누를 수 없음 (창이 좁음)" : "누를 수 있음") + utf8 (" (보임 ")
                   + flag (toggle.isVisible()) + utf8 (", 누를 수 없음 ") + flag (toggle.isDisabled()) + ")");
}

void RoomSidebarTests::roomSidebarStep3 (const juce::String& label)
{
    auto* r = root();
    const auto& room = core.appStore().state().currentRoom;
    if (! expect (r != nullptr && room.has_value(), label + utf8 (": 사이드바·방")))
        return;
    auto& side = r->sidebar();
    check (side.currentWidth() == 56, label + utf8 (": 폭 56 (지금 ") + num (side.currentWidth()) + ")");
    // At scale 1 over the root's own bounds, root coordinates are also image pixels, so the points
    // below go to the pixel count unconverted.
    const auto image = r->createComponentSnapshot (r->getLocalBounds(), true, 1.0f);

    for (const auto& key : { utf8 ("공개 방"), room->title, utf8 ("친구 추가") })
    {
        const auto b = side.itemBounds (key);
        const bool inPlace = hasArea (b) && side.getLocalBounds().contains (b);
        const auto c = r->getLocalPoint (&side, b.getCentre());
        auto* hit = r->getComponentAt (c);
        // A hit on the sidebar or anything inside it counts; another component lying over the icon
        // fails the check.
        const bool pressable = hit != nullptr && (hit == &side || side.isParentOf (hit));
        const int dark = UiSelfTest::countDarkPixels (image, (float) c.x, (float) c.y, 1.0f);
        check (inPlace && pressable && dark > 7, label + ": " + key + utf8 (" 아이콘 (자리 ") + UiSelfTest::boundsText (b) + utf8 (", 누름 ")
                                                      + (pressable ? "o" : "x") + utf8 (", 진한 픽셀 ") + num (dark) + ")");
    }

    auto& t = r->sidebarToggle();
    // The button's bounds are relative to its parent, so they are converted to root coordinates
    // before the hit test and the pixel count.
    const auto b = r->getLocalArea (t.getParentComponent(), t.getBounds());
    const auto c = b.getCentre();
    const int dark = UiSelfTest::countDarkPixels (image, (float) c.x, (float) c.y, 1.0f);
    check (t.isVisible() && t.isDisabled() && r->getComponentAt (c) == &t && dark > 7,
           label + utf8 (": 접기 버튼 흐리게 보임 (자리 ") + UiSelfTest::boundsText (b) + utf8 (", 진한 픽셀 ") + num (dark) + utf8 (", 툴팁 \"")
               + t.getTooltip() + "\")");
}

} // namespace ravu::ui
