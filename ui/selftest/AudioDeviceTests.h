#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The audio device group: the selection box rules the audio page builds on (which calls stay
    silent, since a change notice opens a device), and that the page's device fields show what the
    device manager really uses. */
struct AudioDeviceTests : GroupState<AudioDeviceTests>
{
    explicit AudioDeviceTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    void audioSelectCheck();
    void audioFieldsCheck();
};

} // namespace ravu::ui
