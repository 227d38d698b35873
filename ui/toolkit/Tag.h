#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** A grey pill of the given area with the text centred in it. */
void drawPill (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, const juce::Font& font);

/** A small grey 17 px pill with a word in it; takes no clicks. Message thread only. */
class Tag : public juce::Component
{
public:
    explicit Tag (const juce::String& text);

    int preferredWidth() const;
    void paint (juce::Graphics& g) override;

private:
    juce::String text;
};

} // namespace ravu::ui
