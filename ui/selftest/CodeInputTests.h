#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The code input group: the six-cell code field's character rules for room codes and for digits,
    typed on either number row, under the Korean layout and pasted, and the join-by-code modal's rule. */
struct CodeInputTests : GroupState<CodeInputTests>
{
    explicit CodeInputTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();
};

} // namespace ravu::ui
