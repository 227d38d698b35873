// The latency group: the latency badge of the room's member rows under the session's delay
// simulation (number, colour level, tooltip, size and pixels) and the badges of the public room list.
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"
#include "ui/screens/MemberRow.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PingBadge.h"

#include <cmath>

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
juce::String quoted (const juce::String& s) { return "\"" + s + "\""; }
const char* const dash = "\xe2\x80\x94";

const char* levelName (int level) { return level == 0 ? "normal" : level == 1 ? "caution" : "bad"; }

juce::Colour fillOf (int level) { return level == 0 ? palette::fill : level == 1 ? palette::warnSoft : palette::dangerTint; }
juce::Colour inkOf (int level) { return level == 0 ? palette::inkSecondary : level == 1 ? palette::warnInk : palette::danger; }

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** Whether both ends of the badge show the level's fill, and how many pixels carry its ink. */
std::pair<bool, int> pictureOf (PingBadge& badge, int level)
{
    const auto image = badge.createComponentSnapshot (badge.getLocalBounds(), true, 1.0f);
    const int w = image.getWidth(), h = image.getHeight();
    if (w < 8 || h < 1)
        return { false, 0 };
    const bool edges = near (image.getPixelAt (3, h / 2), fillOf (level), 2) && near (image.getPixelAt (w - 4, h / 2), fillOf (level), 2);
    int ink = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ink += near (image.getPixelAt (x, y), inkOf (level), 40) ? 1 : 0;
    return { edges, ink };
}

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

void collectBadges (juce::Component& c, juce::Array<PingBadge*>& out)
{
    if (auto* b = dynamic_cast<PingBadge*> (&c))
        out.add (b);
    for (auto* child : c.getChildren())
        collectBadges (*child, out);
}

void writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file, 16384);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
}

struct LevelCase
{
    const char* key;
    const char* text;
    int level;
    const char* tooltip;
};
} // namespace

void UiSelfTest::addLatencyTests()
{
    struct Shared
    {
        juce::String me, first, second;
        juce::Rectangle<int> firstBounds;
    };
    auto shared = std::make_shared<Shared>();

    const auto session = [this] { return core.jamSession(); };
    const auto simulate = [session] (const juce::String& key) {
        if (auto* s = session())
            s->setDelaySimulation (key);
    };
    const auto rowOf = [this] (const juce::String& userId) -> MemberRowProbe {
        if (auto* j = jam(); j != nullptr && userId.isNotEmpty())
            for (int i = 0;; ++i)
            {
                auto probe = j->memberRowBounds (i);
                if (probe.row == nullptr)
                    break;
                if (probe.row->getMember().userId == userId)
                    return probe;
            }
        return {};
    };
    const auto badgeOf = [rowOf] (const juce::String& userId) { return rowOf (userId).ping; };
    const auto top = [this]() -> juce::Component* {
        auto* r = root();
        return r != nullptr ? r->getTopLevelComponent() : nullptr;
    };
    const auto tooltipWindow = [top] { return findTooltipWindow (top()); };
    const auto outside = [this] { return ! inRoom() && jam() == nullptr && home() != nullptr && home()->isShowing(); };
    const auto ownIsPlain = [badgeOf, shared] {
        auto* own = badgeOf (shared->me);
        return own != nullptr && own->getText() == utf8 ("나") && own->getTooltip().isEmpty() && own->level == 0;
    };
    const auto capture = [this, top, tooltipWindow, rowOf] (const juce::String& name) {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("RAVU_UICAPS", {});
        auto* t = top();
        auto* s = core.jamSession();
        if (folder.isEmpty() || t == nullptr || s == nullptr || ! roomScreenShown())
            return;
        const juce::File dir (folder);
        dir.createDirectory();
        juce::Rectangle<int> area;
        for (auto& m : s->members())
            if (auto* row = rowOf (m.userId).row)
                area = area.getUnion (t->getLocalArea (row, row->getLocalBounds()));
        if (auto* tip = tooltipWindow(); tip != nullptr && tip->isVisible() && tip->getParentComponent() != nullptr)
            area = area.getUnion (t->getLocalArea (tip, tip->getLocalBounds()));
        area = area.expanded (16).getIntersection (t->getLocalBounds());
        if (! area.isEmpty())
            writePng (t->createComponentSnapshot (area, true, 2.0f), dir.getChildFile ("latency-" + name + ".png"));
        writePng (t->createComponentSnapshot (t->getLocalBounds(), true, 2.0f), dir.getChildFile ("latency-" + name + "-window.png"));
    };
    const auto badgeWord = utf8 ("지연 배지");

    addSection (utf8 ("멤버 행 지연"));
    addToastClosedWait();

    addStep ([this, simulate] {
        simulate ("off");
        leaveAnyRoom();
    }, 0);
    addWait (utf8 ("방 밖"), outside, 6000);
    addWait (utf8 ("다른 멤버가 있는 공개 방"), [this] { return pickJoinableRoom (true, {}).isNotEmpty(); }, 4000);
    addStep ([this] {
        const auto id = pickJoinableRoom (true, {});
        if (auto* hc = core.homeController(); hc != nullptr && id.isNotEmpty())
            hc->joinRoom (id, {});
    }, 0);
    addWait (utf8 ("방 화면"), [this, session] { return roomScreenShown() && session() != nullptr; }, 6000);

    addWait (utf8 ("내 행과 다른 멤버 행"), [this, session, shared, rowOf] {
        auto* s = session();
        const auto& me = core.appStore().state().me;
        if (jam() == nullptr || s == nullptr || ! me.has_value())
            return false;
        shared->me = me->id;
        shared->first.clear();
        shared->second.clear();
        for (auto& m : s->members())
        {
            if (m.userId == me->id || rowOf (m.userId).row == nullptr)
                continue;
            (shared->first.isEmpty() ? shared->first : shared->second) = m.userId;
            if (shared->second.isNotEmpty())
                break;
        }
        return shared->first.isNotEmpty() && rowOf (shared->first).row != nullptr;
    }, 4000);

    addStep ([this, shared, badgeOf, badgeWord] {
        auto* badge = badgeOf (shared->first);
        auto* own = badgeOf (shared->me);
        if (! expect (badge != nullptr && own != nullptr, badgeWord))
            return;
        shared->firstBounds = badge->getBounds();
        const auto b = badge->getBounds();
        check (badge->getText() == utf8 (dash) && badge->getTooltip().isEmpty() && badge->level == 0,
               utf8 ("핑·한쪽 지연이 없으면 ") + quoted (utf8 (dash)) + utf8 ("·툴팁 없음·지금 색 (") + badge->getText() + ")");
        check (badge->getTitle() == utf8 ("핑"), utf8 ("접근성 이름 ") + quoted (utf8 ("핑")) + " (" + badge->getTitle() + ")");
        check (b.getWidth() == 48 && b.getHeight() == 19, utf8 ("크기 48×19 그대로 (") + num (b.getX()) + " " + num (b.getY()) + " "
                                                              + num (b.getWidth()) + " " + num (b.getHeight()) + ")");
        check (own->getText() == utf8 ("나") && own->getTooltip().isEmpty(), utf8 ("내 행: ") + quoted (utf8 ("나")) + utf8 (", 툴팁 없음"));
    }, 0);

    // With one-way figures the badge shows their sum (what the tooltip adds up), with a ping alone the ping.
    static const LevelCase levelCases[] {
        { "good", "19ms", 0, "인터넷 3 ms · 버퍼 8 ms · 장치 8 ms" },
        { "caution", "31ms", 1, "인터넷 3 ms · 버퍼 14 ms · 장치 14 ms" },
        { "bad", "51ms", 2, "인터넷 6 ms · 버퍼 23 ms · 장치 22 ms" },
    };
    for (auto& c : levelCases)
    {
        const juce::String label (c.key), text (c.text), tooltip = utf8 (c.tooltip);
        const int level = c.level;
        addStep ([simulate, label] { simulate (label); }, 150);
        addStep ([this, shared, badgeOf, badgeWord, ownIsPlain, label, text, level, tooltip] {
            auto* badge = badgeOf (shared->first);
            if (! expect (badge != nullptr && badgeOf (shared->me) != nullptr, badgeWord))
                return;
            check (badge->getText() == text, label + utf8 (": 숫자 = 툴팁 합 ") + text + " (" + badge->getText() + ")");
            check (badge->level == level, label + utf8 (": 색 = 툴팁 합 ") + levelName (level) + " (" + levelName (badge->level) + ")");
            const auto [edges, ink] = pictureOf (*badge, level);
            check (edges && ink > 3, label + utf8 (": 그림의 면·글자 색 (글자 픽셀 ") + num (ink) + ")");
            check (badge->getTooltip() == tooltip, label + utf8 (": 툴팁 ") + quoted (badge->getTooltip()));
            const auto b = badge->getBounds();
            check (b == shared->firstBounds && badge->isShowing(), label + utf8 (": 자리 그대로 (") + num (b.getX()) + " " + num (b.getY())
                                                                      + " " + num (b.getWidth()) + " " + num (b.getHeight()) + ")");
            check (ownIsPlain(), label + utf8 (": 내 행은 ") + quoted (utf8 ("나")) + utf8 (" 그대로"));
            if (auto* second = badgeOf (shared->second))
                check (second->getText() == text, label + utf8 (": 다른 사람 행 모두"));
        }, 0);
        addStep ([this, shared, badgeOf] {
            if (auto* badge = badgeOf (shared->first))
                hover (*badge);
        }, 0);
        addWaitOr (label + utf8 (": 마우스를 올리면 툴팁"), [shared, badgeOf, tooltipWindow, tooltip] {
            auto* tip = tooltipWindow();
            auto* badge = badgeOf (shared->first);
            return tip != nullptr && badge != nullptr && tip->isVisible() && tip->getTipFor (*badge) == tooltip;
        }, 3000, [this, shared, badgeOf, tooltipWindow, tooltip] {
            info (utf8 ("지연 툴팁: 마우스를 올려도 툴팁 창이 뜨지 않아 그림은 displayTip 으로"));
            auto* tip = tooltipWindow();
            if (auto* badge = badgeOf (shared->first); badge != nullptr && tip != nullptr)
                tip->displayTip (badge->localPointToGlobal (badge->getLocalBounds().getCentre()), tooltip);
        });
        addStep ([this, shared, badgeOf, tooltipWindow, top, capture, label] {
            auto* tip = tooltipWindow();
            auto* badge = badgeOf (shared->first);
            auto* t = top();
            if (tip != nullptr && tip->isVisible() && tip->getParentComponent() != nullptr && badge != nullptr && t != nullptr)
            {
                const auto w = t->getLocalArea (tip, tip->getLocalBounds());
                const auto b = t->getLocalArea (badge, badge->getLocalBounds());
                check (w.getY() >= b.getY() - 60 && w.getY() <= b.getBottom() + 40, label + utf8 (": 툴팁이 배지 근처 (") + num (w.getX()) + " "
                                                                                      + num (w.getY()) + " " + num (w.getWidth()) + " " + num (w.getHeight()) + ")");
            }
            capture (label);
        }, 0);
        addStep ([this, shared, rowOf] {
            if (auto* row = rowOf (shared->first).row)
                hover (*row, { 30, 30 });
        }, 0);
        addWaitOr (label + utf8 (": 마우스를 내리면 툴팁 닫힘"), [tooltipWindow] {
            auto* tip = tooltipWindow();
            return tip == nullptr || ! tip->isVisible();
        }, 3000, [tooltipWindow] {
            if (auto* tip = tooltipWindow())
                tip->hideTip();
        });
    }

    static const LevelCase boundaryCases[] {
        { "5:24", "24ms", 0, "인터넷 3 ms · 버퍼 11 ms · 장치 10 ms" },
        { "5:25", "25ms", 1, "인터넷 3 ms · 버퍼 11 ms · 장치 11 ms" },
        { "5:31", "31ms", 1, "인터넷 3 ms · 버퍼 14 ms · 장치 14 ms" },
        { "5:40", "40ms", 1, "인터넷 3 ms · 버퍼 19 ms · 장치 18 ms" },
        { "5:41", "41ms", 2, "인터넷 3 ms · 버퍼 19 ms · 장치 19 ms" },
    };
    for (auto& c : boundaryCases)
    {
        const juce::String key (c.key), text (c.text), tooltip = utf8 (c.tooltip);
        const int level = c.level;
        addStep ([simulate, key] { simulate (key); }, 100);
        addStep ([this, shared, badgeOf, badgeWord, key, text, level, tooltip] {
            auto* badge = badgeOf (shared->first);
            if (! expect (badge != nullptr, badgeWord))
                return;
            const auto sum = key.fromFirstOccurrenceOf (":", false, false);
            check (badge->getText() == text && badge->level == level, utf8 ("핑 5 · 합 ") + sum + " ms: " + levelName (level) + " ("
                                                                           + badge->getText() + " " + levelName (badge->level) + ")");
            check (badge->getTooltip() == tooltip, utf8 ("핑 5 · 합 ") + sum + utf8 (": 툴팁 ") + quoted (badge->getTooltip()));
            const auto [edges, ink] = pictureOf (*badge, level);
            check (edges && ink > 3, key + utf8 (": 그림의 면·글자 색 (글자 픽셀 ") + num (ink) + ")");
        }, 0);
    }

    addStep ([simulate] { simulate ("5"); }, 100);
    addStep ([this, shared, badgeOf, badgeWord] {
        auto* badge = badgeOf (shared->first);
        if (! expect (badge != nullptr, badgeWord))
            return;
        check (badge->getText() == "5ms" && badge->level == 0 && badge->getTooltip().isEmpty(),
               utf8 ("핑만: 숫자 5ms·지금 색·툴팁 없음 (") + badge->getText() + " " + quoted (badge->getTooltip()) + ")");
        bool self = true, children = true;
        badge->getInterceptsMouseClicks (self, children);
        check (! self, utf8 ("핑만: 툴팁이 없으면 마우스를 받지 않는다"));
        const auto [edges, ink] = pictureOf (*badge, 0);
        check (edges && ink > 3, utf8 ("핑만: 그림은 지금 색 (글자 픽셀 ") + num (ink) + ")");
        check (badge->getTitle() == utf8 ("핑"), utf8 ("핑만: 접근성 이름 ") + quoted (utf8 ("핑")));
    }, 0);

    addStep ([simulate] { simulate ("mix"); }, 150);
    addStep ([this, shared, badgeOf, badgeWord] {
        auto* badge = badgeOf (shared->first);
        if (! expect (badge != nullptr, badgeWord))
            return;
        check (badge->level == 0 && badge->getText() == "19ms", utf8 ("섞기: 첫 사람 좋음 (") + badge->getText() + ")");
        if (auto* second = badgeOf (shared->second))
            check (second->level == 1 && second->getText() == "31ms", utf8 ("섞기: 둘째 사람 주의 (") + second->getText() + ")");
    }, 0);
    addStep ([this, shared, badgeOf] {
        auto* badge = badgeOf (shared->second);
        if (badge == nullptr)
            badge = badgeOf (shared->first);
        if (badge != nullptr)
            hover (*badge);
    }, 900);
    addStep ([capture] { capture ("mix"); }, 0);
    addStep ([this, shared, rowOf] {
        if (auto* row = rowOf (shared->first).row)
            hover (*row, { 30, 30 });
    }, 0);
    addStep ([simulate] { simulate ("off"); }, 150);
    addStep ([this, shared, badgeOf, badgeWord] {
        auto* badge = badgeOf (shared->first);
        if (! expect (badge != nullptr, badgeWord))
            return;
        check (badge->getText() == utf8 (dash) && badge->getTooltip().isEmpty() && badge->level == 0,
               utf8 ("흉내를 끄면 실제 값 (핑·한쪽 지연 없음 ") + quoted (utf8 (dash)) + ")");
    }, 0);

    addStep ([this] {
        if (auto* hc = core.homeController())
            hc->leaveRoom();
    }, 0);
    addWait (utf8 ("방 밖 (공개 방)"), outside, 6000);

    addStep ([this] {
        juce::Array<PingBadge*> badges;
        if (auto* h = home())
            collectBadges (*h, badges);
        const auto& state = core.appStore().state();
        juce::StringArray allowed { utf8 (dash) };
        for (auto& room : state.publicRooms)
            if (state.myRttMs.has_value() && room.hostRttMs.has_value())
                allowed.add (juce::String ((int) std::round ((*state.myRttMs + *room.hostRttMs) * state.latencyCoefficient)) + "ms");
        int good = 0;
        for (auto* b : badges)
            good += (b->getTitle() == utf8 ("핑") && b->getTooltip().isEmpty() && b->level == 0 && allowed.contains (b->getText())) ? 1 : 0;
        if (expect (! badges.isEmpty(), utf8 ("공개 방 목록의 핑 배지")))
            check (good == badges.size(), utf8 ("공개 방 목록: 모두 ") + quoted (utf8 ("핑")) + utf8 (" (예상 값·툴팁 없음·지금 색) ") + num (good) + "/"
                                              + num (badges.size()));
    }, 0);
}

} // namespace ravu::ui
