/*
 * Shows a value above a control by joining the control's top-level component and converting the
 * area into its coordinates.
 */
#include "ui/toolkit/TipBubble.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

TipBubble::TipBubble()
{
    setInterceptsMouseClicks (false, false);
}

void TipBubble::showAt (juce::Component& owner, juce::Rectangle<int> area, const juce::String& newText)
{
    text = newText;
    auto* top = owner.getTopLevelComponent();
    if (top == nullptr)
        return;
    // Checked on each call, so the bubble follows an owner that has moved to another window.
    if (getParentComponent() != top)
        top->addAndMakeVisible (this);

    const int w = (int) std::ceil (theme::stringWidth (theme::font (500, 12.0f), text)) + 14;
    const auto r = top->getLocalArea (&owner, area);
    // Centres the bubble: an area at x 100, 40 wide, with a 50 wide bubble gives 95. The 26 is the
    // height of 20 plus a gap of 6.
    setBounds (r.getX() + r.getWidth() / 2 - w / 2, r.getY() - 26, w, 20);
    toFront (false);
    repaint();
}

void TipBubble::paint (juce::Graphics& g)
{
    g.setColour (palette::ink);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (juce::Colours::white);
    g.setFont (theme::font (500, 12.0f));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}

} // namespace ravu::ui
