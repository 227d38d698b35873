#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The leave group: the room screen's two-press leave button, its look at rest and armed, and
    its bubble for a host alone, a host with others and a member. */
struct LeaveTests : GroupState<LeaveTests>
{
    explicit LeaveTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    void leaveStep1();
    void leaveStep2();
    void leaveStep3();
    void leaveStep4();
    void leaveStep5();
};

} // namespace ravu::ui
