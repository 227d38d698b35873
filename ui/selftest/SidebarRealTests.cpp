// The real-window sidebar group: the window itself is shrunk to its smallest width and widened
// again around entering a room, and after each change has settled the sidebar's width, its fold
// button and what its icons really draw are checked; inspections keep captures when asked to.
#include "ui/selftest/SidebarRealTests.h"

#include "core/base/Text.h"
#include "ui/app/Sidebar.h"
#include "ui/app/SidebarToggle.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
juce::String flag (bool b) { return b ? "1" : "0"; }
juce::String twoDecimals (double v) { return juce::String (v, 2); }

// The two root widths sit on either side of the fold limit in sidebarRealStep3: 1024 - 240 = 784
// is under both 871 and 951, while 1440 - 240 = 1200 is above both. A new width has to keep to its
// side of them.
constexpr int minimumWidth = 1024, grownWidth = 1440;
const char* const unreadableScreen = "이 OS 는 화면 읽기 없음";
// The fold button's icon: ink when hovered, inkSecondary otherwise, inkTertiary while greyed.
const juce::Colour ink { 0xff1a1a1a }, inkSecondary { 0xff767676 }, inkTertiary { 0xffaaaaaa };

// Integer weights adding up to 1000 keep the result within 0 to 255. The three greys above come
// out as 26, 118 and 170, far enough apart for the tolerance of 8 in toggleProblems.
int luma (juce::Colour c) { return (299 * c.getRed() + 587 * c.getGreen() + 114 * c.getBlue()) / 1000; }

/** The perceived brightness of the most opaque pixel the fold button draws on its own (the icon's
    colour, whatever its edges' coverage); 255 when it draws nothing. */
int iconLumaOfToggle (SidebarToggle& toggle)
{
    const auto image = toggle.createComponentSnapshot (toggle.getLocalBounds(), false, 1.0f);
    // Alpha 0 is the starting point and the comparison below is strict, so a fully transparent
    // image leaves this value in place, and among equally opaque pixels the first one in row order
    // wins.
    juce::Colour most = juce::Colours::transparentWhite;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > most.getAlpha())
                most = c;
    // The 255 for an empty drawing lies outside the bands that toggleProblems accepts (the highest
    // ends at 178), so a button without an icon is reported.
    return most.getAlpha() > 0 ? luma (most) : 255;
}

/** The fold button's tooltip and icon colour for its state: greyed and saying why while a narrow
    window folds the sidebar, else offering the other fold; empty when it shows them. */
juce::String toggleProblems (SidebarToggle& toggle)
{
    const auto tip = toggle.isDisabled() ? utf8 ("창을 넓히면 펼칠 수 있어요")
                                         : toggle.isExpanded() ? utf8 ("사이드바 접기") : utf8 ("사이드바 펼치기");
    juce::String out;
    if (toggle.getTooltip() != tip)
        out << utf8 (" 툴팁 '") << toggle.getTooltip() << "'";
    const int darkest = iconLumaOfToggle (toggle);
    // Greyed accepts 162 to 178, enabled 110 to 126. The band 18 to 34 counts only with the mouse
    // over the button, because the real pointer may happen to rest there during the run.
    const bool greyOk = toggle.isDisabled() ? std::abs (darkest - luma (inkTertiary)) <= 8
                                            : std::abs (darkest - luma (inkSecondary)) <= 8
                                                  || (toggle.isMouseOver() && std::abs (darkest - luma (ink)) <= 8);
    if (! greyOk)
        out << utf8 (" 아이콘 밝기 ") << darkest;
    return out;
}

/** Adds to covers each showing component under the screen point, from c down, with whether it
    is opaque and whether it lets clicks through. */
void collectCovers (juce::Component& c, juce::Point<int> screenPoint, juce::StringArray& covers)
{
    if (! c.isShowing() || ! c.getScreenBounds().contains (screenPoint))
        return;
    bool clicksSelf = true, clicksChildren = true;
    c.getInterceptsMouseClicks (clicksSelf, clicksChildren);
    covers.add (UiSelfTest::className (c) + (c.getName().isNotEmpty() ? "'" + c.getName() + "'" : juce::String())
                + (c.isOpaque() ? utf8 ("[불투명]") : juce::String()) + (clicksSelf ? juce::String() : utf8 ("[누름 통과]")));
    // JUCE keeps children back to front, so parents are listed before children and lower siblings
    // before upper ones; what is painted last at the point ends up last. sidebarRealStep3 relies
    // on this when it trims the front of the list.
    for (auto* child : c.getChildren())
        collectCovers (*child, screenPoint, covers);
}
} // namespace

//==============================================================================
void SidebarRealTests::build (UiSelfTest& t) { std::make_shared<SidebarRealTests> (t)->addSteps(); }

void SidebarRealTests::addSteps()
{
    addSection (utf8 ("사이드바: 실제 창 최소 크기 → 방 입장 → 늘림 → 줄임"));
    addSidebarRealJoinCase();
    addSidebarRealCreateCase();
    step ([this] { t.leaveAnyRoom(); }, 0);
    wait (utf8 ("나감"), [this] { return ! inRoom() && home() != nullptr && home()->isShowing(); }, 6000);
}

// Entering a public room from the smallest window.
void SidebarRealTests::addSidebarRealJoinCase()
{
    const auto joinLabel = utf8 ("공개 방 입장");
    addSidebarRealCaseStart (joinLabel);
    t.addJoinOpenRoomSteps();
    addSidebarRealCaseSteps (joinLabel);
}

// A room of one's own made and entered from the smallest window.
void SidebarRealTests::addSidebarRealCreateCase()
{
    const auto createLabel = utf8 ("방 만들기");
    addSidebarRealCaseStart (createLabel);
    step ([this] {
        // The result callback is empty because success is judged by the wait for the room screen
        // in addSidebarRealCaseSteps; without a controller no room is made here and that wait has
        // nothing to see.
        if (auto* hc = core.homeController())
        {
            core::RoomCreate r;
            r.type = "private";
            r.title = utf8 ("자가 테스트 방");
            r.capacity = 6;
            hc->createRoom (r, [] (auto) {});
        }
    }, 0);
    addSidebarRealCaseSteps (createLabel);
}

// Brings either case to the same start: out of any room, sidebar unfolded at 240 and at rest,
// window then shrunk. The sidebar must be open before the shrink, since sidebarRealStep2 checks
// that a narrow window by itself leaves it open outside a room.
void SidebarRealTests::addSidebarRealCaseStart (const juce::String& label)
{
    step ([this] { t.leaveAnyRoom(); }, 0);
    wait (utf8 ("홈 (방 밖)"), [this] { return t.atHome(); }, 6000);
    step ([this] {
        if (auto* r = root())
            r->sidebar().setCollapsed (false);
    }, 0);
    wait (utf8 ("홈에서 사이드바 펼침 (240)"), [this] {
        auto* r = root();
        return r != nullptr && r->sidebar().currentWidth() == 240 && ! r->sidebar().isFolding();
    }, 4000);
    addSidebarRealResize (minimumWidth, label + utf8 (" 최소 크기로 줄임"));
    step ([this, label] { sidebarRealStep2 (label); }, 0);
}

void SidebarRealTests::addSidebarRealCaseSteps (const juce::String& label)
{
    wait (label + utf8 (": 방 화면"), [this] { return t.roomScreenShown(); }, 6000);
    // isFolding() is false before a fold starts as well as after it ends, so this empty step
    // stands between the room's appearance and the wait, which could otherwise pass too early.
    step ({}, 600);
    wait (label + utf8 (": 사이드바 접힘 끝"), [this] { return root() != nullptr && ! root()->sidebar().isFolding(); }, 4000);
    addSidebarRealChecks (label + utf8 (" · 최소 크기에서 입장"));
    addSidebarRealResizeCycles (label);
}

// Widened and shrunk again twice with the width checked each time, then once more; the icons are
// checked after every shrink.
void SidebarRealTests::addSidebarRealResizeCycles (const juce::String& label)
{
    // The inner step captures its name and numbers by value, because it runs after this function
    // has returned. A missing root yields -1, which matches no expected width and so fails both
    // checks.
    auto widthCheck = [this] (const juce::String& name, int want, int window) {
        step ([this, name, want, window] {
            const int w = root() != nullptr ? root()->sidebar().currentWidth() : -1;
            check (w == want, name + utf8 (want == 240 ? ": 펼침 240 (지금 " : ": 접힘 56 (지금 ") + num (w) + ")");
            const int rootWidth = root() != nullptr ? root()->getWidth() : -1;
            check (rootWidth == window, name + utf8 (": 창 폭 ") + num (window) + utf8 (" (지금 ") + num (rootWidth) + ")");
        }, 0);
    };
    for (const auto* suffix : { "", " (2번째)" })
    {
        const auto grown = label + utf8 (" · 늘림") + utf8 (suffix);
        const auto shrunk = label + utf8 (" · 다시 줄임") + utf8 (suffix);
        addSidebarRealResize (grownWidth, grown);
        widthCheck (grown, 240, grownWidth);
        addSidebarRealResize (minimumWidth, shrunk);
        widthCheck (shrunk, 56, minimumWidth);
        addSidebarRealChecks (shrunk);
    }
    addSidebarRealResize (grownWidth, label + utf8 (" · setSize 늘림"));
    addSidebarRealResize (minimumWidth, label + utf8 (" · setSize 줄임"));
    addSidebarRealChecks (label + utf8 (" · setSize 줄임"));
}

// Queues a resize to a root width and what must follow it: see the width move, then see size and
// fold come to rest. The settle counters are members shared by these steps, so two such resizes
// must run one after the other.
void SidebarRealTests::addSidebarRealResize (int width, const juce::String& label)
{
    auto widthBefore = std::make_shared<int> (0);
    auto resize = [this, width] {
        auto* r = root();
        // The window may be wider than the root view, so the difference is carried over: window
        // 1456 with root 1440 and a request for 1024 gives 1456 - 1440 + 1024 = 1040.
        if (auto* w = r != nullptr ? r->getTopLevelComponent() : nullptr)
            w->setSize (w->getWidth() - r->getWidth() + width, w->getHeight());
    };
    auto rootWidth = [this] { return root() != nullptr ? root()->getWidth() : 0; };
    step ([this, widthBefore, resize, rootWidth, width, label] {
        *widthBefore = rootWidth();
        // No view is -1 wide, so the first settle evaluation counts as a change and stillness is
        // measured afresh for this resize.
        lastWidth = lastHeight = -1;
        stillTicks = 0;
        resize();
        info ("sidebarreal " + label + ": " + num (*widthBefore) + utf8 (" → ") + num (width) + " (setSize)");
    }, 0);
    // The fallback repeats the same resize. A request for the width the root already has does not
    // meet this condition, since it compares with the width before the request.
    waitOr (label + utf8 (": 창 폭이 바뀜"), [widthBefore, rootWidth] { return rootWidth() != *widthBefore; }, 2500,
            [this, resize, rootWidth, label] {
                info ("sidebarreal " + label + utf8 (": 크기 조절 이벤트로 폭이 그대로 (") + num (rootWidth()) + ") → setSize");
                resize();
            });
    // The first evaluation records the size and sets the count to 0; each equal one adds 1, so the
    // eleventh in a row with one size gives 10 and passes, provided no fold is running. A change
    // of width or height starts the count again.
    wait (label + utf8 (": 창 크기·사이드바가 멈춤"), [this] {
        auto* r = root();
        if (r == nullptr)
            return false;
        if (r->getWidth() == lastWidth && r->getHeight() == lastHeight)
            ++stillTicks;
        else
        {
            lastWidth = r->getWidth();
            lastHeight = r->getHeight();
            stillTicks = 0;
        }
        return stillTicks > 9 && ! r->sidebar().isFolding();
    }, 4000);
    step ({}, 300);
}

void SidebarRealTests::addSidebarRealChecks (const juce::String& label)
{
    // sidebarRealStep3 writes the sample number here and the next step hands it to
    // sidebarRealStep1, which logs under the same number and does nothing on 0. They are separate
    // steps so that the repaint requested at the end of the first can happen in between.
    auto sample = std::make_shared<int> (0);
    step ([this, sample, label] { *sample = sidebarRealStep3 (label); }, 500);
    step ([this, sample, label] { sidebarRealStep1 (*sample, label); }, 0);
}

//==============================================================================
std::vector<std::pair<juce::String, juce::Point<int>>> SidebarRealTests::sidebarIconPoints() const
{
    std::vector<std::pair<juce::String, juce::Point<int>>> points;
    auto* r = root();
    const auto& room = core.appStore().state().currentRoom;
    if (r == nullptr || ! room.has_value())
        return points;
    auto& side = r->sidebar();
    for (const auto& key : { utf8 ("공개 방"), room->title, utf8 ("친구 추가") })
    {
        // An item without area keeps its entry with (-1, -1) instead of being dropped:
        // sidebarRealStep3 turns that into a failed check under the item's name.
        const auto b = side.itemBounds (key);
        const bool found = b.getWidth() >= 1 && b.getHeight() >= 1;
        points.emplace_back (key, found ? r->getLocalPoint (&side, juce::Point<int> (b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2))
                                        : juce::Point<int> (-1, -1));
    }
    auto& toggle = r->sidebarToggle();
    // The button's bounds are relative to its parent, so the centre is converted from the parent's
    // space, not from the button's own or the sidebar's.
    points.emplace_back (utf8 ("접기 버튼"), toggle.isVisible() ? r->getLocalPoint (toggle.getParentComponent(), toggle.getBounds().getCentre()) : juce::Point<int> (-1, -1));
    return points;
}

SidebarRealTests::ScreenImage SidebarRealTests::readScreenImage() const
{
    // This platform's windows offer no read-back of the screen.
    ScreenImage s;
    // The image stays invalid, which the callers test for; sidebarRealStep3 prints this text where
    // the screen's pixel count would stand.
    s.error = utf8 (unreadableScreen);
    return s;
}

bool UiSelfTest::writeCapturePng (const juce::Image& image, const juce::String& name, const char* folderVariable)
{
    // Captures are opt-in: with the environment variable unset the call returns false without
    // touching the disk.
    const auto folderPath = juce::SystemStats::getEnvironmentVariable (folderVariable, {});
    if (folderPath.isEmpty() || ! image.isValid())
        return false;
    const juce::File folder (folderPath);
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;
    const auto file = folder.getChildFile (name + ".png");
    // juce::FileOutputStream continues at the end of an existing file, so an earlier capture of
    // the same name has to go first or the new PNG would follow the old bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file, 16384);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

void SidebarRealTests::sidebarRealStep1 (int sample, const juce::String& label)
{
    if (sample <= 0)
        return;
    const auto screen = readScreenImage();
    if (! screen.image.isValid())
        return;
    for (const auto& [key, p] : sidebarIconPoints())
    {
        if (p.x < 0)
            continue;
        // Logical root coordinates become screen pixels by scale and offset: x 28 at scale 2 with
        // offset 10 is read at 66.
        const int d = UiSelfTest::countDarkPixels (screen.image, (float) p.x * screen.scale + screen.offsetX, (float) p.y * screen.scale + screen.offsetY, screen.scale);
        info ("sidebarreal " + num (sample) + " " + key + utf8 (" 다시 그린 뒤 화면 진한 픽셀 ") + num (d));
        check (d > 7, label + ": " + key + utf8 (" 창 전체를 다시 그린 뒤 화면에 아이콘 (") + num (d) + ")");
    }
}

void SidebarRealTests::sidebarRealStep2 (const juce::String& label)
{
    auto* r = root();
    if (! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    const int w = r->getWidth(), width = r->sidebar().currentWidth();
    info ("sidebarreal " + label + utf8 (": 방 밖 창 ") + num (w) + "x" + num (r->getHeight()) + utf8 (", 사이드바 ") + num (width));
    check (w <= 1100 && width == 240, label + utf8 (": 방 밖에서는 최소 크기여도 펼침 (창 ") + num (w) + ")");
}

int SidebarRealTests::sidebarRealStep3 (const juce::String& label)
{
    auto* r = root();
    auto* j = jam();
    if (! expect (r != nullptr && inRoom() && j != nullptr, label + utf8 (": 사이드바·방 화면")))
        return 0;
    auto& side = r->sidebar();
    auto& toggle = r->sidebarToggle();
    auto& h = r->homeScreen();
    auto* dock = r->audioDock();
    auto& viewport = side.rowViewport();
    const auto& state = core.appStore().state();
    // Counted after the guard above, so inspections are numbered from 1 and 0 stays free to mean
    // none.
    const int n = ++samples;

    info ("sidebarreal " + num (n) + " " + label + ": root " + num (r->getWidth()) + "x" + num (r->getHeight()) + " sidebar "
          + UiSelfTest::boundsText (side.getBounds()) + " w=" + num (side.currentWidth()) + " forced=" + flag (side.isForcedCollapsed())
          + " collapsed=" + flag (side.isCollapsed()) + " open=" + twoDecimals (side.progress()) + " anim=" + flag (side.isFolding())
          + " rooms=" + twoDecimals (side.sectionProgress ("rooms")) + " friends=" + twoDecimals (side.sectionProgress ("friends"))
          + " top=" + num (side.topBarHeight()) + "+" + num (side.chromeInset()) + " chrome=" + num (r->chromeKind())
          + " | viewport " + UiSelfTest::boundsText (viewport.getBounds()) + " showing=" + flag (viewport.isShowing())
          + " pos=" + num (viewport.getViewPositionX()) + ", " + num (viewport.getViewPositionY())
          + " vbar=" + flag (viewport.getVerticalScrollBar().isVisible()) + " | body " + utf8 ("없음")
          + " | jam " + UiSelfTest::boundsText (j->getBounds()) + " home " + (h.isVisible() ? UiSelfTest::boundsText (h.getBounds()) : utf8 ("숨김"))
          + " dock " + (dock != nullptr && dock->isVisible() ? UiSelfTest::boundsText (dock->getBounds()) : utf8 ("숨김"))
          + " friends=" + num ((int) state.friends.size()) + " invites=" + num ((int) state.invites.size()));

    // What remains beside a 240 sidebar is compared with a fixed limit: outside a plug-in the
    // button must be greyed below a root width of 1191, in a plug-in below 1111. The open width is
    // subtracted even while the sidebar is folded, or the answer would depend on the fold itself.
    const bool narrow = r->getWidth() - 240 < (core.configuration().isPlugin ? 871 : 951);
    check (toggle.isVisible() && toggle.isDisabled() == narrow,
           label + utf8 (": 접기 버튼 보임, ") + utf8 (narrow ? "누를 수 없음 (창이 좁음)" : "누를 수 있음"));
    const auto toggleText = toggleProblems (toggle);
    check (toggleText.isEmpty(), label + utf8 (": 접기 버튼의 툴팁·아이콘 색이 상태대로") + toggleText);

    // Two pictures separate the causes of a missing icon: present in the sidebar's own snapshot
    // but absent from the whole root's, it is being covered or clipped by something outside the
    // sidebar.
    const auto appImage = r->createComponentSnapshot (r->getLocalBounds(), true, 1.0f);
    const auto sideImage = side.createComponentSnapshot (side.getLocalBounds(), true, 1.0f);
    const auto screen = readScreenImage();
    for (const auto& [key, p] : sidebarIconPoints())
    {
        if (p.x < 0)
        {
            check (false, label + ": " + key + utf8 (" 없음 (사이드바 줄 devRow 또는 접기 버튼이 숨김)"));
            continue;
        }
        const int app = UiSelfTest::countDarkPixels (appImage, (float) p.x, (float) p.y, 1.0f);
        const auto inSide = side.getLocalPoint (r, p);
        // The point may lie outside the sidebar's bounds; -1 then marks the count as not taken,
        // where 0 would read as nothing drawn.
        const int sideOnly = side.getLocalBounds().contains (inSide) ? UiSelfTest::countDarkPixels (sideImage, (float) inSide.x, (float) inSide.y, 1.0f) : -1;
        const int scr = screen.image.isValid()
                            ? UiSelfTest::countDarkPixels (screen.image, (float) p.x * screen.scale + screen.offsetX, (float) p.y * screen.scale + screen.offsetY, screen.scale)
                            : -1;
        auto* hit = r->getComponentAt (p);
        juce::StringArray covers;
        if (auto* top = r->getTopLevelComponent())
            collectCovers (*top, r->localPointToGlobal (p), covers);
        // Keeps the last six entries, the ones nearest the viewer. With fewer than six the count
        // is negative and JUCE removes nothing.
        covers.removeRange (0, covers.size() - 6);
        info ("sidebarreal " + num (n) + " " + key + " @" + num (p.x) + ", " + num (p.y) + utf8 (" 진한 픽셀: 앱 ") + num (app)
              + utf8 (" / 사이드바만 ") + num (sideOnly) + utf8 (" / 화면 ") + (scr >= 0 ? num (scr) : screen.error)
              + utf8 (" | 누름 ") + (hit != nullptr ? UiSelfTest::className (*hit) : utf8 ("없음")) + utf8 (" | 덮는 것 ") + covers.joinIntoString (" < "));
        check (app > 7, label + ": " + key + utf8 (" 앱 그림에 아이콘 (진한 픽셀 ") + num (app) + ")");
        if (scr >= 0)
            check (scr > 7, label + ": " + key + utf8 (" 화면에 아이콘 (진한 픽셀 ") + num (scr) + utf8 (", 앱 ") + num (app) + ")");
    }

    const auto stem = "sidebarreal-" + juce::String (n).paddedLeft ('0', 2);
    UiSelfTest::writeCapturePng (appImage.getClippedImage ({ 0, 0, juce::jmin (appImage.getWidth(), 320), appImage.getHeight() }), stem + "-app");
    if (screen.image.isValid())
        UiSelfTest::writeCapturePng (screen.image.getClippedImage ({ 0, 0, juce::jmin (screen.image.getWidth(), juce::roundToInt (320.0f * screen.scale)), screen.image.getHeight() }),
                         stem + "-screen");
    // Comes after the snapshots and captures, so they show the window as the resize left it;
    // sidebarRealStep1 then looks at the state after a full redraw.
    if (auto* top = r->getTopLevelComponent())
        top->repaint();
    return n;
}

} // namespace ravu::ui
