#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The modal header group: four dialogs whose height changes after they open, each header row
    checked after the change, each dialog closed by the control its header offers. Its state is
    the open dialog's card height before the change. */
struct ModalHeaderTests : GroupState<ModalHeaderTests>
{
    explicit ModalHeaderTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    int savedCardHeight = 0;
};

} // namespace ravu::ui
