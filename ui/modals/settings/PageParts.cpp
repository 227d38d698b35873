#include "ui/modals/settings/PageParts.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui::settings
{
using namespace theme;

void Box::paint (juce::Graphics& g)
{
    if (framed)
    {
        g.setColour (palette::accentSoft);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
        g.setColour (palette::accentLine);
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 6.0f, 1.0f);
    }
    if (paintFunction)
        paintFunction (g);
}

void Box::resized()
{
    if (layoutFunction)
        layoutFunction();
}

void paintNotice (juce::Graphics& g, const juce::String& title, int width)
{
    drawTextEllipsized (g, title, font (600, 13.0f), palette::ink, juce::Rectangle<int> (12, 12, width - 24, 17).toFloat(),
                        juce::Justification::centredLeft);
}

} // namespace ravu::ui::settings
