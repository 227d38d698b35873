/*
 * Moves a value by elapsed time rather than by step count, so uneven or late updates still end on
 * time.
 */
#include "ui/toolkit/Tween.h"

#include <juce_core/juce_core.h>

namespace ravu::ui
{

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

float Tween::ease (float p)
{
    // The halves meet at 0.5; 0.25 gives 0.125 and 0.75 gives 0.875.
    return p < 0.5f ? 2.0f * p * p : 1.0f - (2.0f - 2.0f * p) * (2.0f - 2.0f * p) / 2.0f;
}

void Tween::setTarget (float newTarget, double durationMs, double now)
{
    if (newTarget == target)
        return;
    // Starting from the current value keeps a move redirected midway from jumping.
    startValue = current;
    target = newTarget;
    startTime = now;
    duration = durationMs;
    if (duration <= 0.0)
        current = target;
}

bool Tween::update (double now)
{
    if (current == target)
        return false;
    if (duration <= 0.0)
    {
        current = target;
        return true;
    }
    const auto p = (float) juce::jlimit (0.0, 1.0, (now - startTime) / duration);
    // Assigns the target exactly at the end, since the rest test compares floats for equality.
    current = p < 1.0f ? startValue + (target - startValue) * ease (p) : target;
    return true;
}

} // namespace ravu::ui
