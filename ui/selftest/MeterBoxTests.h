#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The meter box group: freshly made boxes and every box on the home screen, the room screen and
    the settings' audio page must draw no vertical line inside their face, at scales 1 and 2. */
struct MeterBoxTests : GroupState<MeterBoxTests>
{
    explicit MeterBoxTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    void meterBoxStep1();
    void meterBoxStep2 (const juce::String& scope, int least);
};

} // namespace ravu::ui
