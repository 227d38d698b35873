#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The VST mode group: switching the DAW link on and off through the core, outside a room and
    in one: the logo's fade, the link toasts, the own input's label, the settings pages of each
    mode, the separate self-monitor switch of VST mode and the meter rows for mono and stereo
    sending. Its state is what the group reads before it switches and puts back after. */
struct VstModeTests : GroupState<VstModeTests>
{
    explicit VstModeTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    int toastsBefore = 0;
    bool selfMonitorBefore = false;
    int sendChannels = 2, inputFirst = 0, inputCount = 2;

    bool vstStep3 (const juce::String& title) const;
    void vstStep5();
    void checkJamSettingsRows (SettingsModal& settings, const juce::StringArray& titles, const juce::String& label);
    void vstStep2();
    void vstStep1();
    void vstStep4 (int rows, const juce::String& label);
};

} // namespace ravu::ui
