#include "ui/toolkit/HoverTooltips.h"

namespace ravu::ui
{
namespace
{

// The framework's own period for the tooltip window's poll.
constexpr int tooltipPollMs = 123;

/** The tooltip window's poll: a private base of it, which only a C-style cast may name. */
juce::Timer& pollOf (juce::TooltipWindow& w)
{
    return (juce::Timer&) w;
}

juce::Component* underPointer()
{
    return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
}

juce::String tipOf (juce::Component* c)
{
    auto* client = dynamic_cast<juce::TooltipClient*> (c);
    return client != nullptr ? client->getTooltip() : juce::String();
}

} // namespace

HoverTooltips::HoverTooltips (juce::Component& p, int delay, int rest) : parent (p), delayMs (delay), restMs (rest)
{
    parent.addMouseListener (this, true);
}

HoverTooltips::~HoverTooltips()
{
    stopTimer();
    parent.removeMouseListener (this);
    tips.reset();
}

void HoverTooltips::moved (const juce::MouseEvent& e)
{
    const auto where = e.eventComponent->localPointToGlobal (e.position);
    if (lastPointer == where)
        return;
    lastPointer = where;
    wake (false);
}

void HoverTooltips::wake (bool dismisses)
{
    if (resting)
        resume (dismisses);
    if (tips == nullptr)
        tips = std::make_unique<juce::TooltipWindow> (&parent, delayMs);
    startTimer (restMs);
}

void HoverTooltips::rest()
{
    resting = true;
    restingOn = underPointer();
    restingTip = tipOf (restingOn);
    pollOf (*tips).stopTimer();
    juce::Desktop::getInstance().removeGlobalMouseListener (tips.get());
    startTimer (restCheckMs);
}

void HoverTooltips::resume (bool dismissed)
{
    resting = false;
    // Paused, the tooltip window did not see the press that takes its tip down.
    if (dismissed)
        tips->hideTip();
    juce::Desktop::getInstance().addGlobalMouseListener (tips.get());
    pollOf (*tips).startTimer (tooltipPollMs);
    startTimer (restMs);
}

void HoverTooltips::timerCallback()
{
    if (resting)
    {
        if (restingOn == nullptr || underPointer() != restingOn.getComponent() || tipOf (restingOn) != restingTip)
            resume (false);
        return;
    }
    if (tips != nullptr && tips->isVisible())
    {
        rest();
        return;
    }
    stopTimer();
    tips.reset();
}

} // namespace ravu::ui
