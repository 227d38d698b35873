#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The popover group: the profile menu, the notification panel and a toast each sit where they
    belong, are their plate grown by the shadow margin, let clicks through the shadow, lie above
    the sidebar and the lobby, and draw their shadow image once however they are moved. */
struct PopoverTests : GroupState<PopoverTests>
{
    explicit PopoverTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    void popoverStep1 (int m);
    void popoverStep2 (int m);
    void popoverStep3 (int m);
};

} // namespace ravu::ui
