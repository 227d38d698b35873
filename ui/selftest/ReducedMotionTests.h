#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The reduced-motion group: with the system asking for reduced motion, a dialog opens and closes,
    the sidebar folds and unfolds and the audio dock changes place at once. The program must start
    with the request already set, so the group runs only when named. */
struct ReducedMotionTests : GroupState<ReducedMotionTests>
{
    explicit ReducedMotionTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    void reducedMotionStep1 (const juce::String& beforeEscape);
};

} // namespace ravu::ui
