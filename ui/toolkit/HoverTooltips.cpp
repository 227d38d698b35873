#include "ui/toolkit/HoverTooltips.h"

namespace ravu::ui
{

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

void HoverTooltips::wake()
{
    if (tips == nullptr)
        tips = std::make_unique<juce::TooltipWindow> (&parent, delayMs);
    startTimer (restMs);
}

void HoverTooltips::timerCallback()
{
    // A tip that is up stays until the tooltip window itself takes it down.
    if (tips != nullptr && tips->isVisible())
        return;
    stopTimer();
    tips.reset();
}

} // namespace ravu::ui
