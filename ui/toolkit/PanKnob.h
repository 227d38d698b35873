#pragma once

#include "ui/toolkit/TipBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ravu::ui
{

/** "C", "L 35", "R 100". */
juce::String panText (int pan);

/** The small pan knob from left 100 (-100) to right 100; dragging up turns it right, values
    within 2 of the centre snap to it, a double-click centres it, and a bubble shows the value
    while a button is down. Message thread only. */
class PanKnob : public juce::Component
{
public:
    PanKnob();
    ~PanKnob() override;

    std::function<void (int)> onChange;

    void setValue (int pan, bool notify);
    int getValue() const { return value; }
    bool isBubbleShown() const { return bubble != nullptr; }
    const TipBubble* getBubble() const { return bubble.get(); }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    static int snapped (int pan);
    void store (int v, bool notify);
    void updateBubble();

    int value = 0, dragStartValue = 0;
    bool held = false;
    std::unique_ptr<TipBubble> bubble;
};

} // namespace ravu::ui
