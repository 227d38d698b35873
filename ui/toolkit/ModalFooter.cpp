/*
 * Lays borrowed buttons out from the right edge and paints the message into the width they leave.
 * The footer keeps raw pointers and deletes nothing, so the buttons must stay alive while resized
 * and paint can walk them.
 */
#include "ui/toolkit/ModalFooter.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"

namespace ravu::ui
{

void ModalFooter::setButtons (std::initializer_list<Button*> list)
{
    setItems (std::vector<Button*> (list));
}

void ModalFooter::setItems (std::vector<Button*> list)
{
    buttons = std::move (list);
    for (auto* b : buttons)
        addAndMakeVisible (b);
    resized();
}

void ModalFooter::setMessage (const juce::String& text, juce::Colour colour)
{
    message = text;
    messageColour = colour;
    repaint();
}

void ModalFooter::resized()
{
    int x = getWidth() - 18;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
    {
        const int w = (*it)->preferredWidth();
        x -= w;
        (*it)->setBounds (x, 13, w, 32);
        x -= 9;
    }
}

void ModalFooter::paint (juce::Graphics& g)
{
    g.setColour (palette::line);
    drawHLine (g, *this, 0.0f, 0.0f, (float) getWidth());
    if (message.isEmpty())
        return;
    // Repeats the arithmetic of resized, so the two must change together: at width 400 with
    // buttons of 80 and 60, a ends at 224, 9 short of the leftmost button at 233.
    int a = getWidth() - 18;
    for (auto* b : buttons)
        a -= b->preferredWidth() + 9;
    g.setColour (messageColour);
    g.setFont (theme::font (400, 12.0f));
    g.drawFittedText (message, { 18, 1, juce::jmax (a - 18, 0), getHeight() - 1 }, juce::Justification::centredLeft, 2, 1.0f);
}

} // namespace ravu::ui
