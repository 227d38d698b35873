#include "ui/toolkit/AnimationClock.h"

#include <juce_core/juce_core.h>

namespace ravu::ui
{
namespace
{
std::function<double()>& replacement()
{
    static std::function<double()> clock;
    return clock;
}
} // namespace

double AnimationClock::nowMs()
{
    if (const auto& clock = replacement())
        return clock();
    return juce::Time::getMillisecondCounterHiRes();
}

void AnimationClock::set (std::function<double()> clock)
{
    replacement() = std::move (clock);
}

} // namespace ravu::ui
