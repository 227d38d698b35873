/*
 * Draws a word centred in a rounded grey pill, either directly through drawPill or as a component
 * that sizes the pill to its text.
 */
#include "ui/toolkit/Tag.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

void drawPill (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, const juce::Font& font)
{
    g.setColour (palette::fill);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (palette::inkSecondary);
    g.setFont (font);
    g.drawText (text, area, juce::Justification::centred, false);
}

Tag::Tag (const juce::String& t)
    : text (t)
{
    setInterceptsMouseClicks (false, false);
}

int Tag::preferredWidth() const
{
    // Rounds up and leaves 5 px on each side, so a text 23.2 px wide gives 34. The font must match
    // the one in paint, or the padding changes.
    return (int) std::ceil (theme::stringWidth (theme::font (500, 11.0f), text)) + 10;
}

void Tag::paint (juce::Graphics& g)
{
    drawPill (g, getLocalBounds().toFloat().withSizeKeepingCentre ((float) preferredWidth(), 17.0f), text, theme::font (500, 11.0f));
}

} // namespace ravu::ui
