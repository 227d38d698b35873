#pragma once

#include "ui/selftest/UiSelfTest.h"
#include "ui/window/WindowProbes.h"

#include <climits>

namespace ravu::ui
{

/** The window states group: the frameless main window driven through its states the way a user
    drives it (real pointer and buttons, window commands, F11, display scale), each state measured
    by the window capture. Windows only; the group runs only when named. What its steps share,
    and its named sequences. */
struct WinStatesTests : GroupState<WinStatesTests>
{
    explicit WinStatesTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);

    std::unique_ptr<UiSelfTest::PlainWindow> backdrop;
    std::unique_ptr<juce::DocumentWindow> otherWindow;
    int captureCount = 0;
    int startScaleSteps = INT_MIN; // not read yet
    juce::Rectangle<int> firstNormalBounds;

    /** One edge drag: the window before it, where it grabs, and whether it had to be left out. */
    struct EdgeDrag
    {
        winframe::Probe before;
        juce::Point<int> grab;
        bool skipped = false;
    };

    // The sequences, in the order they run.
    void addSteps();
    void addNormalSteps();
    void addActivationSteps();
    void addEdgeResizeSteps();
    void addMaximiseSteps();
    void addFullscreenSteps();
    void addMaxFullscreenSteps();
    void addCycleSteps();
    void addScaleSteps();
    void addScaleBackSteps();

    void addCapture (const juce::String& slug, const juce::String& label);
    void addStateWait (const juce::String& name, std::function<bool()> until, const char* failText);
    void addBoundsCheck (const juce::String& text);

    std::function<void()> winStatesStep4 (const juce::String& label, const juce::String& slug);
    void winStatesStep5 (const juce::String& label, const juce::String& slug);
    /** The window's bounds against those before the first maximise, the text before them. */
    void winStatesStep1 (const juce::String& text);
    void winStatesStep2 (EdgeDrag& drag, int edge, int dx, int dy);
    void winStatesStep3 (EdgeDrag& drag, const juce::String& name, int edge, int dx, int dy);
};

} // namespace ravu::ui
