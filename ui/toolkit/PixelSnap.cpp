/*
 * Rounds logical coordinates to whole physical pixels so that thin lines stay sharp at fractional
 * scales. Each drawing function builds a PixelGrid from the context and the component, snaps the
 * edges with it and draws in the component's own coordinates.
 */
#include "ui/toolkit/PixelSnap.h"

namespace ravu::ui
{

juce::Rectangle<float> PixelGrid::snap (juce::Rectangle<float> r) const
{
    // Edges are snapped, not the size, so rectangles that share an edge still meet. At scale 1.5
    // and origin 0, an edge at 5 is 7.5 pixels, rounds to 8 and comes back as 5.33.
    const auto x0 = snapX (r.getX()), y0 = snapY (r.getY());
    return { x0, y0, snapX (r.getRight()) - x0, snapY (r.getBottom()) - y0 };
}

PixelGrid pixelGrid (juce::Graphics& g, const juce::Component& component)
{
    PixelGrid grid;
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Snapping divides by the scale, so a value near zero is replaced by 1.
    grid.scale = scale > 0.01f ? scale : 1.0f;
    // A component that is its own top level keeps the origin at 0.
    if (auto* top = component.getTopLevelComponent(); top != nullptr && top != &component)
    {
        const auto origin = top->getLocalPoint (&component, juce::Point<float>());
        grid.originX = origin.x;
        grid.originY = origin.y;
    }
    return grid;
}

void drawHLine (juce::Graphics& g, const juce::Component& component, float x, float y, float width)
{
    const auto grid = pixelGrid (g, component);
    const auto x0 = grid.snapX (x), x1 = grid.snapX (x + width);
    // A line whose ends snap to the same pixel is not drawn.
    if (x1 > x0)
        g.fillRect (juce::Rectangle<float> (x0, grid.snapY (y), x1 - x0, grid.hairline()));
}

void drawVLine (juce::Graphics& g, const juce::Component& component, float x, float y, float height)
{
    const auto grid = pixelGrid (g, component);
    const auto y0 = grid.snapY (y), y1 = grid.snapY (y + height);
    if (y1 > y0)
        g.fillRect (juce::Rectangle<float> (grid.snapX (x), y0, grid.hairline(), y1 - y0));
}

void fillRectSnapped (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> rect)
{
    if (rect.getWidth() >= rect.getHeight())
        drawHLine (g, component, rect.getX(), rect.getY(), rect.getWidth());
    else
        drawVLine (g, component, rect.getX(), rect.getY(), rect.getHeight());
}

void drawRoundedRectSnapped (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> rect, float radius)
{
    const auto grid = pixelGrid (g, component);
    const auto r = grid.snap (rect);
    if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;
    const auto lw = grid.hairline();
    // The stroke is centred on its path, so insetting by half its thickness keeps the outline
    // within the snapped rectangle, on whole pixels.
    g.drawRoundedRectangle (r.getX() + lw / 2.0f, r.getY() + lw / 2.0f, r.getWidth() - lw, r.getHeight() - lw, radius, lw);
}

} // namespace ravu::ui
