#pragma once

#include "ui/toolkit/Tip.h"

namespace ravu::ui
{

/** Shows a tip over its target while the pointer is on it; removes itself from the target when
    destroyed. Message thread only. */
class TipOnHover : public juce::MouseListener
{
public:
    TipOnHover (Tip& tip, juce::Component& owner, juce::Component& target, const juce::String& text, int placement);
    ~TipOnHover() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    void hideOwnTip();

    Tip& tip;
    juce::Component& owner;
    juce::Component& target;
    juce::String text;
    int placement;
};

} // namespace ravu::ui
