/*
 * Draws a rounded frame around one meter and counts the paints of all such boxes together.
 */
#include "ui/toolkit/MeterBox.h"

#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{

int paints = 0;

} // namespace

MeterBox::MeterBox (const juce::String& meterTooltip)
{
    meter.setTooltip (meterTooltip);
    addAndMakeVisible (meter);
}

int MeterBox::paintCount()
{
    return paints;
}

void MeterBox::paint (juce::Graphics& g)
{
    ++paints;
    const auto b = getLocalBounds().toFloat();
    g.setColour (palette::canvas);
    g.fillRoundedRectangle (b, 5.0f);
    g.setColour (palette::line);
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (b.getWidth() - 1.0f, 0.0f),
                            juce::jmax (b.getHeight() - 1.0f, 0.0f), 5.0f, 1.0f);
}

void MeterBox::resized()
{
    // The meter gets exactly the 7 px of height that Meter::paint() fills, centred; a box narrower
    // than 18 px gives it zero width.
    meter.setBounds (9, (getHeight() - 7) / 2, juce::jmax (getWidth() - 18, 0), 7);
}

} // namespace ravu::ui
