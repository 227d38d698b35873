/*
 * Sizes, positions and draws a tooltip bubble that one owner can move between many targets. Both
 * show methods store the texts, measure them in the fonts that paint uses, and hand the size to
 * place. The remembered target lets a caller tell whose tip is up.
 */
#include "ui/toolkit/Tip.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

Tip::Tip()
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

void Tip::show (juce::Component& owner, juce::Component& t, const juce::String& newText, int placement)
{
    text = newText;
    secondLine.clear();
    titled = false;
    place (owner, t, (int) std::ceil (theme::stringWidth (theme::font (500, 12.0f), text)) + 14, 20, placement, 0);
}

void Tip::showTitled (juce::Component& owner, juce::Component& t, const juce::String& title, const juce::String& body,
                      int placement, int offset)
{
    text = title;
    secondLine = body;
    titled = true;
    // The wider of the two lines sets the width, and the 16 added is paint's inset of 8 on each
    // side. The height is 6 + 17 + 6 = 29 for a title alone; a body line from 25 to 42 makes it
    // 48.
    auto w = (int) std::ceil (theme::stringWidth (theme::font (600, 12.0f), title));
    if (body.isNotEmpty())
        w = juce::jmax (w, (int) std::ceil (theme::stringWidth (theme::font (500, 12.0f), body)));
    place (owner, t, w + 16, body.isNotEmpty() ? 48 : 29, placement, offset);
}

void Tip::place (juce::Component& owner, juce::Component& t, int w, int h, int placement, int offset)
{
    target = &t;
    if (getParentComponent() != &owner)
        owner.addChildComponent (this);
    // The target may sit deeper in the tree, so its bounds are converted from its parent's
    // coordinates to the owner's.
    const auto r = owner.getLocalArea (t.getParentComponent(), t.getBounds());
    int x = placement == 1 || placement == 2 ? r.getRight() - w - offset : r.getCentreX() - w / 2;
    // With an owner 200 wide and a bubble 60 wide, x stays within 0..140; a bubble wider than the
    // owner starts at 0.
    x = juce::jlimit (0, juce::jmax (owner.getWidth() - w, 0), x);
    const int y = placement == 2 ? r.getY() - h - 6 : r.getBottom() + 6;
    setBounds (x, y, w, h);
    setVisible (true);
    toFront (false);
    repaint();
}

void Tip::hide()
{
    target = nullptr;
    setVisible (false);
}

void Tip::paint (juce::Graphics& g)
{
    g.setColour (palette::ink);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (palette::surface);
    if (! titled)
    {
        g.setFont (theme::font (500, 12.0f));
        g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
        return;
    }
    g.setFont (theme::font (600, 12.0f));
    g.drawText (text, 8, 6, getWidth() - 16, 17, juce::Justification::centredLeft, false);
    if (secondLine.isNotEmpty())
    {
        g.setColour (palette::lineStrong);
        g.setFont (theme::font (500, 12.0f));
        g.drawText (secondLine, 8, 25, getWidth() - 16, 17, juce::Justification::centredLeft, false);
    }
}

} // namespace ravu::ui
