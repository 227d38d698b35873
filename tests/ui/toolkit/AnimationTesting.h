#pragma once

#include "ui/toolkit/AnimationClock.h"

#include <cstdlib>

namespace ravu::test
{

/** Drives the toolkit's animations from a clock that moves only when the test advances it. */
struct ManualAnimationClock
{
    ManualAnimationClock() { ui::AnimationClock::set ([this] { return now; }); }
    ~ManualAnimationClock() { ui::AnimationClock::set ({}); }

    void advance (double ms) { now += ms; }

    double now = 1000.0;
};

/** Turns the environment's reduced-motion switch on for the fixture's life; motion is on
    otherwise, as the test machine has no desktop setting. */
struct ScopedReducedMotion
{
    ScopedReducedMotion() { setenv ("RAVU_REDUCE_MOTION", "1", 1); }
    ~ScopedReducedMotion() { unsetenv ("RAVU_REDUCE_MOTION"); }
};

} // namespace ravu::test
