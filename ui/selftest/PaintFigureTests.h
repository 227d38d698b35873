#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The paint figures group: what the lobby at rest, one toast over it and the dock's moving meters
    in a room make paint, from the paint trace: the number of traced paints and the largest painted
    area on screen, which must stay well short of the window. */
struct PaintFigureTests : GroupState<PaintFigureTests>
{
    explicit PaintFigureTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();
};

} // namespace ravu::ui
