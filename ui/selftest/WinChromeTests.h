#pragma once

#include "ui/selftest/UiSelfTest.h"
#include "ui/window/WindowProbes.h"

namespace ravu::ui
{

/** The window chrome group: the frameless window's caption buttons, caption strip and frame,
    alone and under the dialogs, then on Windows the real window driven with real system input.
    What its steps share, and its named sequences; every step a sequence adds keeps it alive. */
struct WinChromeTests : GroupState<WinChromeTests>
{
    explicit WinChromeTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);

    bool hasButtons = false;
    bool frameInstalled = false;
    winframe::Probe firstProbe;
    int menuCount = 0;
    int dragStart[4] = { 0, 0, 0, 0 };
    juce::Rectangle<int> firstBounds;
    std::unique_ptr<juce::DocumentWindow> otherWindow;

    /** A wait on the real window that passes at once without the frame, and fails with the text. */
    void addRealWait (const char* name, std::function<bool()> until, int ms, const char* failText);

    // The sequences, in the order they run.
    void addSteps();
    void addButtonsSteps();
    void addMaximiseSteps();
    void addActivationSteps();
    void addCaptionSteps();
    void addMinimiseSteps();

    void winChromeStep1();
    void winChromeStep2();
    void winChromeStep3();
    void winChromeStep4();
    void winChromeStep5();
    void winChromeStep6();
    void winChromeStep7();
    void winChromeStep8();
    void winChromeStep9();
};

} // namespace ravu::ui
