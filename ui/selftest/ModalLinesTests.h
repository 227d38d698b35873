#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The modal lines group: twelve dialogs, each scanned down one pixel column of its card in a
    picture of the window at the display's scale; every separator must be exactly as many physical
    pixels thick as the scale rounded down, never spread over an extra row. */
struct ModalLinesTests : GroupState<ModalLinesTests>
{
    explicit ModalLinesTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();
};

} // namespace ravu::ui
