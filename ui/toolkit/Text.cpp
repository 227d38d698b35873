/*
 * Draws a label in one of three ways, chosen at paint time: wrapped when lineHeight is above 0,
 * otherwise one line with or without an ellipsis. The measuring methods use the same weight and
 * size, so the owner can lay the label out before it is painted. Changing text or style repaints
 * but does not resize.
 */
#include "ui/toolkit/Text.h"

#include "ui/toolkit/Fonts.h"

namespace ravu::ui
{

Text::Text (const juce::String& t, int w, float s, juce::Colour c)
    : text (t), weight (w), size (s), colour (c)
{
    setInterceptsMouseClicks (false, false);
}

void Text::setText (const juce::String& t)
{
    if (t == text)
        return;
    text = t;
    repaint();
}

void Text::setStyle (int w, float s, juce::Colour c)
{
    weight = w;
    size = s;
    colour = c;
    repaint();
}

int Text::preferredWidth() const
{
    return (int) std::ceil (theme::textBlockWidth (text, theme::font (weight, size))) + 1;
}

int Text::heightForWidth (int width) const
{
    // Without a line height the width is ignored: size 13 gives 16.9, rounded up to 17.
    if (lineHeight <= 0.0f)
        return (int) std::ceil (size * 1.3f);
    return (int) std::ceil (theme::textBlockHeight (text, theme::font (weight, size), (float) width, lineHeight));
}

void Text::paint (juce::Graphics& g)
{
    const auto font = theme::font (weight, size);
    const auto bounds = getLocalBounds().toFloat();
    if (lineHeight > 0.0f)
        theme::drawTextBlock (g, text, font, colour, bounds, lineHeight, justification);
    else if (ellipsis)
        theme::drawTextEllipsized (g, text, font, colour, bounds, justification);
    else
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, bounds, justification, false);
    }
}

void Text::mouseUp (const juce::MouseEvent& e)
{
    // A press that is dragged off the label and released outside does not count as a click.
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}

} // namespace ravu::ui
