#pragma once

#include "ui/toolkit/Tween.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ravu::ui
{

/** The on/off switch whose knob slides over 150 ms (at once under reduced motion). A click
    flips it and calls onChange; setOn never does. Message thread only. */
class Toggle : public juce::Component
{
public:
    Toggle();

    std::function<void (bool)> onChange;

    void setOn (bool on, bool animate);
    bool isOn() const { return on; }
    float knobPosition() const { return knob.current; }
    bool isMoving() const { return knob.current != knob.target; }
    /** One animation step at the given time of the high-resolution counter. */
    void step (double nowMs);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void moveTo (bool on, bool animate, double nowMs);

    bool on = false;
    Tween knob;
    juce::VBlankAttachment vblank;
};

} // namespace ravu::ui
