#pragma once

#include <functional>

namespace ravu::ui
{

/** The time base of the toolkit's animations: the framework's high-resolution millisecond
    counter, or a clock that a test sets and moves by hand. Message thread only. */
struct AnimationClock
{
    /** Milliseconds on the current clock. */
    static double nowMs();

    /** Replaces the clock; an empty function brings back the framework's counter. */
    static void set (std::function<double()> clock);
};

} // namespace ravu::ui
