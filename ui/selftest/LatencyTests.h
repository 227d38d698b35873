#pragma once

#include "core/base/Text.h"
#include "ui/screens/MemberRow.h"
#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The latency group: the latency badge of the room's member rows under the session's delay
    simulation (number, colour level, tooltip, size and pixels) and the badges of the public room
    list. Its state is the signed-in user and two other members of the joined room, and where the
    first one's badge sat at the start. Every step a sequence adds keeps it alive. */
struct LatencyTests : GroupState<LatencyTests>
{
    explicit LatencyTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);

    /** A simulation key and what the first member's badge then shows. */
    struct LevelCase
    {
        const char* key;
        const char* text;
        int level;
        const char* tooltip;
    };

    juce::String me, first, second;
    juce::Rectangle<int> firstBounds;
    const juce::String badgeWord = core::text::utf8 ("지연 배지");

    core::JamSession* session() const { return core.jamSession(); }
    void simulate (const juce::String& key)
    {
        if (auto* s = session())
            s->setDelaySimulation (key);
    }
    MemberRowProbe rowOf (const juce::String& userId) const;
    PingBadge* badgeOf (const juce::String& userId) const { return rowOf (userId).ping; }
    /** True once the first member's badge shows the text, level and tooltip. */
    bool firstShows (const juce::String& text, int level, const juce::String& tooltip) const
    {
        auto* badge = badgeOf (first);
        return badge != nullptr && badge->getText() == text && badge->level == level && badge->getTooltip() == tooltip;
    }
    juce::Component* top() const
    {
        auto* r = t.root();
        return r != nullptr ? r->getTopLevelComponent() : nullptr;
    }
    juce::TooltipWindow* tooltipWindow() const;
    bool outside() const { return ! t.inRoom() && t.jam() == nullptr && t.home() != nullptr && t.home()->isShowing(); }
    bool ownIsPlain() const
    {
        auto* own = badgeOf (me);
        return own != nullptr && own->getText() == core::text::utf8 ("나") && own->getTooltip().isEmpty() && own->level == 0;
    }
    void capture (const juce::String& name);
    /** Switches the simulation to the case's key and waits for the first member's badge to show it. */
    void addSimulation (const LevelCase& c);

    // The sequences, in the order they run.
    void addJoinSteps();
    void addLevelSteps (const LevelCase& c);
    void addBoundarySteps (const LevelCase& c);
    void addPingOnlySteps();
    void addMixSteps();
    void addLobbySteps();
};

} // namespace ravu::ui
