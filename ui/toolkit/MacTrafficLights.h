#pragma once

#include "ui/toolkit/WindowChromeView.h"

namespace ravu::ui
{

/** Keeps the place of the system's traffic lights at the caption's left and, when simulated,
    draws a set of them itself. Takes no mouse clicks. Message thread only. */
class MacTrafficLights : public WindowChromeView
{
public:
    MacTrafficLights();

    bool isWindowsStyle() const override { return false; }
    int captionReserve() const override { return 0; }
    void setWindowState (bool, bool) override {}
    void placeWithin (juce::Rectangle<int> area) override;
    void setSimulated (bool shouldSimulate) override;

    void paint (juce::Graphics& g) override;

private:
    bool simulated = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacTrafficLights)
};

} // namespace ravu::ui
