#pragma once

namespace ravu::ui
{

/** Whether the user asked the system for reduced motion: RAVU_REDUCE_MOTION=1 in the
    environment, else the desktop's animation setting where it has one (asked at most once a
    second), else no. Message thread only. */
struct ReducedMotion
{
    static bool isRequested();
};

} // namespace ravu::ui
