#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The chrome group: the middle of the title row is the home screen's empty space. The checks of
    the macOS window are left out on other systems. */
struct ChromeTests : GroupState<ChromeTests>
{
    explicit ChromeTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();
};

} // namespace ravu::ui
