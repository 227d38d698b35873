/*
 * Limits clicks to the raised surface inside the shadow margin and paints that same rectangle
 * through the shadow object, which keeps the rendered image between paints.
 */
#include "ui/toolkit/SurfaceComponent.h"

#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

bool SurfaceComponent::hitTest (int x, int y)
{
    return surfaceArea().contains (x, y);
}

void SurfaceComponent::drawSurface (juce::Graphics& g, juce::Colour fill)
{
    shadow.paintSurface (g, *this, surfaceArea().toFloat(), fill);
}

void SurfaceComponent::drawDefaultSurface (juce::Graphics& g)
{
    drawSurface (g, palette::surface);
}

} // namespace ravu::ui
