/*
 * Paints three window-button circles as pure decoration, and only while simulation is switched on.
 */
#include "ui/toolkit/MacTrafficLights.h"

namespace ravu::ui
{
namespace
{

struct Light
{
    juce::uint32 fill, rim;
};

constexpr Light lights[] = {
    { 0xFFFF5F57, 0xFFE2463F }, // close
    { 0xFFFEBC2E, 0xFFE1A116 }, // minimise
    { 0xFF28C840, 0xFF1AAB29 }, // zoom
};

} // namespace

MacTrafficLights::MacTrafficLights()
{
    // Neither this component nor its children take clicks, so they reach whatever lies beneath.
    setInterceptsMouseClicks (false, false);
}

void MacTrafficLights::placeWithin (juce::Rectangle<int> area)
{
    // Only the area's top-left corner counts; the size is fixed to suit the offsets in paint.
    setBounds (area.getX(), area.getY(), 91, 52);
}

void MacTrafficLights::setSimulated (bool shouldSimulate)
{
    simulated = shouldSimulate;
    repaint();
}

void MacTrafficLights::paint (juce::Graphics& g)
{
    if (! simulated)
        return;
    for (int i = 0; i < 3; ++i)
    {
        // The circles start at x 19, 42 and 65, leaving 9 pixels between them.
        const float x = 19.0f + 23.0f * (float) i;
        g.setColour (juce::Colour (lights[i].fill));
        g.fillEllipse (x, 19.0f, 14.0f, 14.0f);
        g.setColour (juce::Colour (lights[i].rim));
        // A quarter-pixel inset keeps the half-pixel rim inside the 14-pixel circle.
        g.drawEllipse (x + 0.25f, 19.25f, 13.5f, 13.5f, 0.5f);
    }
}

} // namespace ravu::ui
