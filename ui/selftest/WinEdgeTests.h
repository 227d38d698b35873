#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The window edge group: the frameless window's 1-pixel border and the screen just outside it,
    read back from the screen over a white backdrop in five window states. Windows only; the
    group runs only when named. What its steps share, and its named sequences. */
struct WinEdgeTests : GroupState<WinEdgeTests>
{
    explicit WinEdgeTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);

    std::unique_ptr<UiSelfTest::PlainWindow> backdrop, focusWindow;

    // The sequences, in the order they run.
    void addSteps();
    void addActiveSteps();
    void addInactiveSteps();
    void addMaximisedSteps();

    /** Moves the main window's peer so its left edge is at x, keeping its size. */
    void moveWindowLeftTo (int left);
    juce::String sampleEdgeStrip (const juce::String& state, const juce::String& name, int x, int y, int w, int h);
    void winEdgeStep1 (const juce::String& label);
};

} // namespace ravu::ui
