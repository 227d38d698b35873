#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ravu::ui
{

/** A text label: one line cut with an ellipsis, or with a line height wrapped emoji-aware text.
    Takes no clicks until its owner enables them and sets onClick. Message thread only. */
class Text : public juce::Component
{
public:
    Text (const juce::String& text, int weight, float size, juce::Colour colour);

    std::function<void()> onClick;
    float lineHeight = 0.0f;
    juce::Justification justification = juce::Justification::centredLeft;
    bool ellipsis = true;

    void setText (const juce::String& text);
    const juce::String& getText() const { return text; }
    juce::Colour getColour() const { return colour; }
    void setStyle (int weight, float size, juce::Colour colour);
    int preferredWidth() const;
    int heightForWidth (int width) const;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::String text;
    int weight;
    float size;
    juce::Colour colour;
};

} // namespace ravu::ui
