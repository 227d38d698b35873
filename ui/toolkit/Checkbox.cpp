/*
 * Paints a 16 px box centred in the component, and leaves the switching of its state to
 * juce::Button's own toggle handling.
 */
#include "ui/toolkit/Checkbox.h"

#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

Checkbox::Checkbox()
    : juce::Button ({})
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Checkbox::paintButton (juce::Graphics& g, bool, bool)
{
    const auto box = getLocalBounds().toFloat().withSizeKeepingCentre (16.0f, 16.0f);
    if (! getToggleState())
    {
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (palette::lineStrong);
        // A 1 px stroke is centred on its path, so a 15 px outline inset by half a pixel fills
        // exactly the outermost pixels of the 16 px box.
        g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, 15.0f, 15.0f, 4.0f, 1.0f);
        return;
    }
    g.setColour (palette::accent);
    g.fillRoundedRectangle (box, 4.0f);
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, 15.0f, 15.0f, 4.0f, 1.0f);
    drawIcon (g, Icon::checkSmall, { box.getX() + 3.0f, box.getY() + 3.0f, 10.0f, 10.0f }, palette::ink);
}

} // namespace ravu::ui
