#pragma once

#include "ui/toolkit/Button.h"

#include <vector>

namespace ravu::ui
{

/** A dialog's footer: its buttons right-aligned at their preferred widths, an optional message
    of at most two lines on the left, a hairline along the top. Message thread only. */
class ModalFooter : public juce::Component
{
public:
    void setButtons (std::initializer_list<Button*> buttons);
    void setItems (std::vector<Button*> buttons);
    void setMessage (const juce::String& text, juce::Colour colour);
    const juce::String& getMessage() const { return message; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::vector<Button*> buttons;
    juce::String message;
    juce::Colour messageColour;
};

} // namespace ravu::ui
