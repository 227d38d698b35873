#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The side panel width group: the drag handle between the members and the chat panel, its
    limits, the stored width per mode, the reset by double click and narrower room screens. */
struct SidePanelTests : GroupState<SidePanelTests>
{
    explicit SidePanelTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    int resizeStep1 (bool isPlugin, int requested) const;
    void resizeStep2 (int d, bool isPlugin);
    void resizeStep3 (bool isPlugin);
    void resizeStep4 (int d, bool isPlugin);
    void resizeStep5 (int d);
};

} // namespace ravu::ui
