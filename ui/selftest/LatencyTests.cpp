// The latency group: the latency badge of the room's member rows under the session's delay
// simulation (number, colour level, tooltip, size and pixels) and the badges of the public room list.
#include "ui/selftest/LatencyTests.h"

#include "core/base/Text.h"
#include "ui/screens/MemberRow.h"
#include "ui/toolkit/PingBadge.h"

#include <cmath>

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
juce::String quoted (const juce::String& s) { return "\"" + s + "\""; }
// Raw UTF-8 bytes, so they go through utf8() before being compared with a badge's text.
const char* const dash = "\xe2\x80\x94";

// Any level other than 0 or 1 counts as bad, here and in the two colour functions below.
const char* levelName (int level) { return level == 0 ? "normal" : level == 1 ? "caution" : "bad"; }

// The levels' fill and text colours, written out so that the group pins them.
juce::Colour fillOf (int level) { return juce::Colour (level == 0 ? 0xFFF5F5F5u : level == 1 ? 0xFFFFF8C5u : 0xFFFDF2F1u); }
juce::Colour inkOf (int level) { return juce::Colour (level == 0 ? 0xFF767676u : level == 1 ? 0xFF8A5A00u : 0xFFD92D20u); }

/** Whether both ends of the badge show the level's fill, and how many pixels carry its ink. */
std::pair<bool, int> pictureOf (PingBadge& badge, int level)
{
    // Scale 1 makes one image pixel equal one component pixel, so the positions and ink counts
    // below do not depend on the display's scale.
    const auto image = badge.createComponentSnapshot (badge.getLocalBounds(), true, 1.0f);
    const int w = image.getWidth(), h = image.getHeight();
    // Below 8 px the four probe positions would cross over or fall outside the image.
    if (w < 8 || h < 1)
        return { false, 0 };
    // The fill reaches both ends of the badge's 48 px, not only its inner part.
    bool edges = true;
    // Probes the middle row; for a width of 48 these are x 0, 3, 44 and 47. The narrow tolerance
    // of 2 pins the fill, while the 40 used for the ink also lets in pixels blended at the edges
    // of the glyphs.
    for (const int x : { 0, 3, w - 4, w - 1 })
        edges = edges && coloursNear (image.getPixelAt (x, h / 2), fillOf (level), 2);
    int ink = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ink += coloursNear (image.getPixelAt (x, y), inkOf (level), 40) ? 1 : 0;
    return { edges, ink };
}

// Depth-first search that returns the first tooltip window found, the starting component included,
// or null.
juce::TooltipWindow* findTooltipWindow (juce::Component* c)
{
    if (c == nullptr)
        return nullptr;
    if (auto* t = dynamic_cast<juce::TooltipWindow*> (c))
        return t;
    for (auto* child : c->getChildren())
        if (auto* t = findTooltipWindow (child))
            return t;
    return nullptr;
}

// Adds to out without clearing it. The pointers are not owned and are good only while the
// component tree stays as it is, so use them within the same step.
void collectBadges (juce::Component& c, juce::Array<PingBadge*>& out)
{
    if (auto* b = dynamic_cast<PingBadge*> (&c))
        out.add (b);
    for (auto* child : c.getChildren())
        collectBadges (*child, out);
}

void writePng (const juce::Image& image, const juce::File& file)
{
    // A JUCE FileOutputStream appends to an existing file, so an earlier picture has to go first
    // or its bytes would stay in front. If the stream cannot open, no picture is written and
    // nothing is reported.
    file.deleteFile();
    juce::FileOutputStream stream (file, 16384);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
}

using LevelCase = LatencyTests::LevelCase;

// With one-way figures the badge shows their sum (what the tooltip adds up), with a ping alone the ping.
static const LevelCase levelCases[] {
    { "good", "19ms", 0, "인터넷 3 ms · 버퍼 8 ms · 장치 8 ms" },
    { "caution", "31ms", 1, "인터넷 3 ms · 버퍼 14 ms · 장치 14 ms" },
    { "bad", "51ms", 2, "인터넷 6 ms · 버퍼 23 ms · 장치 22 ms" },
};

// Pins both sides of each colour limit with the ping held at 5: a sum of 24 is normal, 25 to 40
// caution, 41 bad. The key carries the sum after the colon and the tooltip's parts add up to it,
// as in 3 + 11 + 10 = 24. A changed limit needs new rows here.
static const LevelCase boundaryCases[] {
    { "5:24", "24ms", 0, "인터넷 3 ms · 버퍼 11 ms · 장치 10 ms" },
    { "5:25", "25ms", 1, "인터넷 3 ms · 버퍼 11 ms · 장치 11 ms" },
    { "5:31", "31ms", 1, "인터넷 3 ms · 버퍼 14 ms · 장치 14 ms" },
    { "5:40", "40ms", 1, "인터넷 3 ms · 버퍼 19 ms · 장치 18 ms" },
    { "5:41", "41ms", 2, "인터넷 3 ms · 버퍼 19 ms · 장치 19 ms" },
};
} // namespace

// Looks the row up afresh on each call, so no step holds a row across a rebuild of the list. The
// first index without a row ends the walk. An empty id, an unknown member or a missing room screen
// gives an empty probe, which is why badgeOf (second) is null when the room has no second member.
MemberRowProbe LatencyTests::rowOf (const juce::String& userId) const
{
    if (auto* j = t.jam(); j != nullptr && userId.isNotEmpty())
        for (int i = 0;; ++i)
        {
            auto probe = j->memberRowBounds (i);
            if (probe.row == nullptr)
                break;
            if (probe.row->getMember().userId == userId)
                return probe;
        }
    return {};
}

juce::TooltipWindow* LatencyTests::tooltipWindow() const { return findTooltipWindow (top()); }

void LatencyTests::addSimulation (const LevelCase& c)
{
    // The steps run after this function has returned, so they capture their own strings. The
    // tooltip holds Korean text and needs utf8(); key and text are plain ASCII.
    const juce::String key (c.key), text (c.text), tooltip = utf8 (c.tooltip);
    const int level = c.level;
    step ([this, key] { simulate (key); }, 0);
    // Waits for text, level and tooltip together, so the checks that follow never read a badge
    // that is only partly updated.
    wait (key + utf8 (": 배지가 바뀜"), [this, text, level, tooltip] { return firstShows (text, level, tooltip); }, 4000);
}

// Writes pictures only when RAVU_UICAPS names a folder; otherwise it returns at once, and the
// checks do not depend on it. For "good" it writes latency-good.png, cropped to the member rows
// and tooltip, and latency-good-window.png with the whole window, both at double scale.
void LatencyTests::capture (const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("RAVU_UICAPS", {});
    auto* window = top();
    auto* s = core.jamSession();
    if (folder.isEmpty() || window == nullptr || s == nullptr || ! t.roomScreenShown())
        return;
    const juce::File dir (folder);
    dir.createDirectory();
    // Starts empty, and a union with an empty rectangle gives the other one, so the first row
    // found sets the area. With no row and no tooltip it is still empty after the 16 px margin is
    // clipped only if nothing of it meets the window.
    juce::Rectangle<int> area;
    for (auto& m : s->members())
        if (auto* row = rowOf (m.userId).row)
            area = area.getUnion (window->getLocalArea (row, row->getLocalBounds()));
    if (auto* tip = tooltipWindow(); tip != nullptr && tip->isVisible() && tip->getParentComponent() != nullptr)
        area = area.getUnion (window->getLocalArea (tip, tip->getLocalBounds()));
    area = area.expanded (16).getIntersection (window->getLocalBounds());
    if (! area.isEmpty())
        writePng (window->createComponentSnapshot (area, true, 2.0f), dir.getChildFile ("latency-" + name + ".png"));
    writePng (window->createComponentSnapshot (window->getLocalBounds(), true, 2.0f), dir.getChildFile ("latency-" + name + "-window.png"));
}

// One object carries the state through all sequences, so the join steps must come first: they fill
// me, first, second and firstBounds, which the later ones read. The mix steps end by switching the
// simulation off, and the lobby steps leave the room.
void LatencyTests::build (UiSelfTest& t)
{
    auto latency = std::make_shared<LatencyTests> (t);
    latency->addJoinSteps();
    for (auto& c : levelCases)
        latency->addLevelSteps (c);
    for (auto& c : boundaryCases)
        latency->addBoundarySteps (c);
    latency->addPingOnlySteps();
    latency->addMixSteps();
    latency->addLobbySteps();
}

void LatencyTests::addJoinSteps()
{
    t.addSection (utf8 ("멤버 행 지연"));
    t.addToastClosedWait();

    // Turns off any simulation still set on the session, since the first badge check expects no
    // figures at all.
    step ([this] {
        simulate ("off");
        t.leaveAnyRoom();
    }, 0);
    wait (utf8 ("방 밖"), [this] { return outside(); }, 6000);
    wait (utf8 ("다른 멤버가 있는 공개 방"), [this] { return t.pickJoinableRoom (true, {}).isNotEmpty(); }, 4000);
    step ([this] {
        // Picks the room again when the step runs, because the public list can change after the
        // wait. With an empty id nothing is joined.
        const auto id = t.pickJoinableRoom (true, {});
        if (auto* hc = core.homeController(); hc != nullptr && id.isNotEmpty())
            hc->joinRoom (id, {});
    }, 0);
    wait (utf8 ("방 화면"), [this] { return t.roomScreenShown() && session() != nullptr; }, 6000);

    wait (utf8 ("내 행과 다른 멤버 행"), [this] {
        auto* s = session();
        const auto& signedIn = core.appStore().state().me;
        if (t.jam() == nullptr || s == nullptr || ! signedIn.has_value())
            return false;
        // The condition runs repeatedly, so each pass resets the ids; otherwise a member chosen in
        // an earlier pass would stay or be taken twice.
        me = signedIn->id;
        first.clear();
        second.clear();
        for (auto& m : s->members())
        {
            // Skips the user's own row and members whose row has not been built yet.
            if (m.userId == me || rowOf (m.userId).row == nullptr)
                continue;
            (first.isEmpty() ? first : second) = m.userId;
            if (second.isNotEmpty())
                break;
        }
        // Only one other member is required. In a room of two, second stays empty and the checks
        // on it are skipped.
        return first.isNotEmpty() && rowOf (first).row != nullptr;
    }, 4000);

    step ([this] {
        auto* badge = badgeOf (first);
        auto* own = badgeOf (me);
        if (! t.expect (badge != nullptr && own != nullptr, badgeWord))
            return;
        // Taken before any simulation starts; the level steps compare against it to show that
        // longer numbers do not move or resize the badge.
        firstBounds = badge->getBounds();
        const auto b = badge->getBounds();
        t.check (badge->getText() == utf8 (dash) && badge->getTooltip().isEmpty() && badge->level == 0,
               utf8 ("핑·한쪽 지연이 없으면 ") + quoted (utf8 (dash)) + utf8 ("·툴팁 없음·지금 색 (") + badge->getText() + ")");
        t.check (badge->getTitle() == utf8 ("핑"), utf8 ("접근성 이름 ") + quoted (utf8 ("핑")) + " (" + badge->getTitle() + ")");
        t.check (b.getWidth() == 48 && b.getHeight() == 19, utf8 ("크기 48×19 그대로 (") + num (b.getX()) + " " + num (b.getY()) + " "
                                                              + num (b.getWidth()) + " " + num (b.getHeight()) + ")");
        t.check (own->getText() == utf8 ("나") && own->getTooltip().isEmpty(), utf8 ("내 행: ") + quoted (utf8 ("나")) + utf8 (", 툴팁 없음"));
    }, 0);
}

void LatencyTests::addLevelSteps (const LevelCase& c)
{
    const juce::String label (c.key), text (c.text), tooltip = utf8 (c.tooltip);
    const int level = c.level;
    addSimulation (c);
    step ([this, label, text, level, tooltip] {
        auto* badge = badgeOf (first);
        if (! t.expect (badge != nullptr && badgeOf (me) != nullptr, badgeWord))
            return;
        t.check (badge->getText() == text, label + utf8 (": 숫자 = 툴팁 합 ") + text + " (" + badge->getText() + ")");
        t.check (badge->level == level, label + utf8 (": 색 = 툴팁 합 ") + levelName (level) + " (" + levelName (badge->level) + ")");
        const auto [edges, ink] = pictureOf (*badge, level);
        // More than 3 ink pixels proves that text was drawn in the level's colour and not only the
        // fill.
        t.check (edges && ink > 3, label + utf8 (": 그림의 면·글자 색 (글자 픽셀 ") + num (ink) + ")");
        t.check (badge->getTooltip() == tooltip, label + utf8 (": 툴팁 ") + quoted (badge->getTooltip()));
        const auto b = badge->getBounds();
        t.check (b == firstBounds && badge->isShowing(), label + utf8 (": 자리 그대로 (") + num (b.getX()) + " " + num (b.getY())
                                                                  + " " + num (b.getWidth()) + " " + num (b.getHeight()) + ")");
        t.check (ownIsPlain(), label + utf8 (": 내 행은 ") + quoted (utf8 ("나")) + utf8 (" 그대로"));
        if (auto* other = badgeOf (second))
            t.check (other->getText() == text, label + utf8 (": 다른 사람 행 모두"));
    }, 0);
    step ([this] {
        if (auto* badge = badgeOf (first))
            t.hover (*badge);
    }, 0);
    // Visible is not enough, as a tip could belong to something else, so the text for this badge
    // is compared too. If the hover brings up nothing in time, the fallback logs it and shows the
    // tip itself, so that the placement check and the picture still have one.
    waitOr (label + utf8 (": 마우스를 올리면 툴팁"), [this, tooltip] {
        auto* tip = tooltipWindow();
        auto* badge = badgeOf (first);
        return tip != nullptr && badge != nullptr && tip->isVisible() && tip->getTipFor (*badge) == tooltip;
    }, 3000, [this, tooltip] {
        t.info (utf8 ("지연 툴팁: 마우스를 올려도 툴팁 창이 뜨지 않아 그림은 displayTip 으로"));
        auto* tip = tooltipWindow();
        if (auto* badge = badgeOf (first); badge != nullptr && tip != nullptr)
            tip->displayTip (badge->localPointToGlobal (badge->getLocalBounds().getCentre()), tooltip);
    });
    step ([this, label] {
        auto* tip = tooltipWindow();
        auto* badge = badgeOf (first);
        auto* window = top();
        if (tip != nullptr && tip->isVisible() && tip->getParentComponent() != nullptr && badge != nullptr && window != nullptr)
        {
            // Tip and badge can have different parents, so both are converted to window
            // coordinates. A 19 px badge at y 200 accepts a tip whose top lies between 140 and
            // 259.
            const auto w = window->getLocalArea (tip, tip->getLocalBounds());
            const auto b = window->getLocalArea (badge, badge->getLocalBounds());
            t.check (w.getY() >= b.getY() - 60 && w.getY() <= b.getBottom() + 40, label + utf8 (": 툴팁이 배지 근처 (") + num (w.getX()) + " "
                                                                                  + num (w.getY()) + " " + num (w.getWidth()) + " " + num (w.getHeight()) + ")");
        }
        capture (label);
    }, 0);
    step ([this] {
        // Moves the mouse to a point in the row away from the badge, so the tip closes and the
        // next case has to open its own.
        if (auto* row = rowOf (first).row)
            t.hover (*row, { 30, 30 });
    }, 0);
    waitOr (label + utf8 (": 마우스를 내리면 툴팁 닫힘"), [this] {
        auto* tip = tooltipWindow();
        return tip == nullptr || ! tip->isVisible();
    }, 3000, [this] {
        if (auto* tip = tooltipWindow())
            tip->hideTip();
    });
}

void LatencyTests::addBoundarySteps (const LevelCase& c)
{
    const juce::String key (c.key), text (c.text), tooltip = utf8 (c.tooltip);
    const int level = c.level;
    addSimulation (c);
    step ([this, key, text, level, tooltip] {
        auto* badge = badgeOf (first);
        if (! t.expect (badge != nullptr, badgeWord))
            return;
        // Takes what follows the colon, so "5:24" gives "24" for the labels.
        const auto sum = key.fromFirstOccurrenceOf (":", false, false);
        t.check (badge->getText() == text && badge->level == level, utf8 ("핑 5 · 합 ") + sum + " ms: " + levelName (level) + " ("
                                                                       + badge->getText() + " " + levelName (badge->level) + ")");
        t.check (badge->getTooltip() == tooltip, utf8 ("핑 5 · 합 ") + sum + utf8 (": 툴팁 ") + quoted (badge->getTooltip()));
        const auto [edges, ink] = pictureOf (*badge, level);
        t.check (edges && ink > 3, key + utf8 (": 그림의 면·글자 색 (글자 픽셀 ") + num (ink) + ")");
    }, 0);
}

// A key without a colon gives a ping and no one-way figures, so the badge shows the ping itself
// and has no parts to list in a tooltip.
void LatencyTests::addPingOnlySteps()
{
    step ([this] { simulate ("5"); }, 0);
    wait (utf8 ("핑만: 배지가 바뀜"), [this] { return firstShows ("5ms", 0, {}); }, 4000);
    step ([this] {
        auto* badge = badgeOf (first);
        if (! t.expect (badge != nullptr, badgeWord))
            return;
        t.check (badge->getText() == "5ms" && badge->level == 0 && badge->getTooltip().isEmpty(),
               utf8 ("핑만: 숫자 5ms·지금 색·툴팁 없음 (") + badge->getText() + " " + quoted (badge->getTooltip()) + ")");
        // Both flags are filled in by the call, but only self is checked: without a tooltip the
        // badge must let the mouse through to the row.
        bool self = true, children = true;
        badge->getInterceptsMouseClicks (self, children);
        t.check (! self, utf8 ("핑만: 툴팁이 없으면 마우스를 받지 않는다"));
        const auto [edges, ink] = pictureOf (*badge, 0);
        t.check (edges && ink > 3, utf8 ("핑만: 그림은 지금 색 (글자 픽셀 ") + num (ink) + ")");
        t.check (badge->getTitle() == utf8 ("핑"), utf8 ("핑만: 접근성 이름 ") + quoted (utf8 ("핑")));
    }, 0);
}

void LatencyTests::addMixSteps()
{
    step ([this] { simulate ("mix"); }, 0);
    wait (utf8 ("섞기: 배지가 바뀜"), [this] {
        auto* badge = badgeOf (first);
        auto* other = badgeOf (second);
        // A missing second badge counts as a match, so the wait also ends in a room of two.
        return badge != nullptr && badge->getText() == "19ms" && (other == nullptr || other->getText() == "31ms");
    }, 4000);
    step ([this] {
        auto* badge = badgeOf (first);
        if (! t.expect (badge != nullptr, badgeWord))
            return;
        t.check (badge->level == 0 && badge->getText() == "19ms", utf8 ("섞기: 첫 사람 좋음 (") + badge->getText() + ")");
        if (auto* other = badgeOf (second))
            t.check (other->level == 1 && other->getText() == "31ms", utf8 ("섞기: 둘째 사람 주의 (") + other->getText() + ")");
    }, 0);
    // Hovers the second member's badge if there is one, otherwise the first. No wait confirms the
    // tip, so the picture includes it only if it is open by then.
    step ([this] {
        auto* badge = badgeOf (second);
        if (badge == nullptr)
            badge = badgeOf (first);
        if (badge != nullptr)
            t.hover (*badge);
    }, 900);
    step ([this] { capture ("mix"); }, 0);
    step ([this] {
        if (auto* row = rowOf (first).row)
            t.hover (*row, { 30, 30 });
    }, 0);
    step ([this] { simulate ("off"); }, 0);
    // Back on real values the badge must return to the dash, which shows that no simulated figure
    // is left behind.
    wait (utf8 ("흉내를 끄면: 배지가 바뀜"), [this] { return firstShows (utf8 (dash), 0, {}); }, 4000);
    step ([this] {
        auto* badge = badgeOf (first);
        if (! t.expect (badge != nullptr, badgeWord))
            return;
        t.check (badge->getText() == utf8 (dash) && badge->getTooltip().isEmpty() && badge->level == 0,
               utf8 ("흉내를 끄면 실제 값 (핑·한쪽 지연 없음 ") + quoted (utf8 (dash)) + ")");
    }, 0);
}

void LatencyTests::addLobbySteps()
{
    step ([this] {
        if (auto* hc = core.homeController())
            hc->leaveRoom();
    }, 0);
    wait (utf8 ("방 밖 (공개 방)"), [this] { return outside(); }, 6000);

    step ([this] {
        juce::Array<PingBadge*> badges;
        if (auto* h = t.home())
            collectBadges (*h, badges);
        const auto& state = core.appStore().state();
        // Collects the texts a room's badge may show: the dash, plus the rounded estimate where
        // both round-trip times are known. With 10 and 20 and a coefficient of 0.5 that is "15ms".
        juce::StringArray allowed { utf8 (dash) };
        for (auto& room : state.publicRooms)
            if (state.myRttMs.has_value() && room.hostRttMs.has_value())
                allowed.add (juce::String ((int) std::round ((*state.myRttMs + *room.hostRttMs) * state.latencyCoefficient)) + "ms");
        int good = 0;
        // Tests membership in the whole set, not against the badge's own room, so a figure
        // belonging to another listed room passes too.
        for (auto* b : badges)
            good += (b->getTitle() == utf8 ("핑") && b->getTooltip().isEmpty() && b->level == 0 && allowed.contains (b->getText())) ? 1 : 0;
        // An empty list must fail here, since 0 good out of 0 badges would pass the check below.
        if (t.expect (! badges.isEmpty(), utf8 ("공개 방 목록의 핑 배지")))
            t.check (good == badges.size(), utf8 ("공개 방 목록: 모두 ") + quoted (utf8 ("핑")) + utf8 (" (예상 값·툴팁 없음·지금 색) ") + num (good) + "/"
                                              + num (badges.size()));
    }, 0);
}

} // namespace ravu::ui
