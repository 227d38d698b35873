#pragma once

namespace ravu::ui
{

/** A value eased towards a target over a duration with a quadratic ease-in-out; times are
    milliseconds of the framework's high-resolution counter, passed in by the caller so that a
    test can drive it with a manual clock. A plain value type. */
struct Tween
{
    float current = 0.0f;
    float target = 0.0f;
    float startValue = 0.0f;
    double startTime = 0.0;
    double duration = 0.0;

    /** Starts a move from the current value; nothing when the target is already the target. A
        duration of 0 or less jumps at once. */
    void setTarget (float newTarget, double durationMs, double nowMs);
    /** Advances the value; false when it already rests on the target. */
    bool update (double nowMs);

    /** The eased fraction for a linear fraction p in 0..1. */
    static float ease (float p);
};

/** The framework's high-resolution millisecond counter, the clock of every animation. */
double nowMs();

} // namespace ravu::ui
