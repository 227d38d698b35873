#pragma once

#include "ui/toolkit/ValueControl.h"

namespace ravu::ui
{

/** "C", "L 35", "R 100". */
juce::String panText (int pan);

/** The small pan knob from left 100 (-100) to right 100; dragging up turns it right, values
    within 2 of the centre snap to it, a double-click centres it, and a bubble shows the value
    while a button is down. Message thread only. */
class PanKnob : public ValueControl<int>
{
public:
    PanKnob();
    ~PanKnob() override;

    void setValue (int pan, bool notify);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    static int snapped (int pan);
    juce::Rectangle<int> bubbleArea() const override { return getLocalBounds(); }
    juce::String bubbleText() const override { return panText (getValue()); }

    int dragStartValue = 0;
};

} // namespace ravu::ui
