/*
 * Paints a button whose logo, label and link mark are measured as one row and centred together on
 * a rounded body.
 */
#include "ui/toolkit/DiscordButton.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

DiscordButton::DiscordButton (const juce::String& text, int height)
    : juce::Button (text), bodyHeight (height)
{
    setButtonText (text);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void DiscordButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    // The body keeps its fixed height in the middle, so taller bounds only add clickable room
    // above and below.
    const auto body = bounds.withSizeKeepingCentre (bounds.getWidth(), (float) bodyHeight);
    g.setColour (highlighted ? palette::discordPressed : palette::discord);
    g.fillRoundedRectangle (body, 6.0f);

    const auto font = theme::font (600, 13.0f);
    const float logo = bodyHeight >= 40 ? 18.0f : 16.0f;
    const auto w = theme::stringWidth (font, getButtonText());
    // The row is logo, 8, text, 8 and a mark of 10. With a 16 px logo and 100 px of text it is 142
    // wide and starts 71 left of the centre.
    const auto x0 = body.getCentreX() - (logo + 8.0f + w + 8.0f + 10.0f) / 2.0f;
    const auto cy = body.getCentreY();

    drawDiscordMark (g, { x0, cy - logo / 2.0f, logo, logo }, palette::surface);
    g.setColour (palette::surface);
    g.setFont (font);
    g.drawText (getButtonText(), juce::Rectangle<float> (x0 + logo + 8.0f, body.getY(), w + 1.0f, body.getHeight()),
                juce::Justification::centredLeft, false);
    drawIcon (g, Icon::externalLink, { x0 + logo + 8.0f + w + 8.0f, cy - 5.0f, 10.0f, 10.0f }, palette::surface, 0.0f);
}

} // namespace ravu::ui
