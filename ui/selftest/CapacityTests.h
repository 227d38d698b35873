#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The capacity group: a room made with the default of six, raised to seven by the service (more than
    the settings offer), then renamed without touching the capacity and lowered to five; last, with
    three members, the settings refuse two and draw the note on why. */
struct CapacityTests : GroupState<CapacityTests>
{
    explicit CapacityTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();
};

} // namespace ravu::ui
