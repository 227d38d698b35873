#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** The dark value bubble a fader or knob shows above itself while it is dragged. It lives in
    the owner's top-level component so that it may reach beyond clipping parents; the control
    that shows it owns and deletes it. Message thread only. */
class TipBubble : public juce::Component
{
public:
    TipBubble();

    /** Shows the text centred above the area (in the owner's coordinates). */
    void showAt (juce::Component& owner, juce::Rectangle<int> area, const juce::String& text);
    const juce::String& getText() const { return text; }

    void paint (juce::Graphics& g) override;

private:
    juce::String text;
};

} // namespace ravu::ui
