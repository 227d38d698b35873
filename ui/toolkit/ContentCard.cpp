/*
 * Paints the rounded card and hides the square corners of whatever scrolls over it. The background
 * and the masks build their shape with cardShape, which snaps to the physical pixel grid, so the
 * two line up. The masks are siblings above the content: attachTo adds them hidden, layout places
 * and shows them, and toFront raises them again. The viewport part shortens the vertical scroll
 * bar's active range.
 */
#include "ui/toolkit/ContentCard.h"

#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"

namespace ravu::ui::contentcard
{
namespace
{

const int maskSize = (int) std::ceil (cornerRadius) + 1;

float radiusFor (float scale)
{
    // Adds half of a line that is a whole number of physical pixels, at least one. Scales 1 and 2
    // give 25.5, scale 1.5 gives about 25.33; the 0.001 keeps a scale just under an integer from
    // dropping a pixel.
    return cornerRadius + 0.5f * juce::jmax (std::floor (scale + 0.001f), 1.0f) / scale;
}

} // namespace

juce::Path cardShape (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area)
{
    const auto grid = pixelGrid (g, component);
    juce::Path shape;
    shape.addRoundedRectangle (grid.snap (area), radiusFor (grid.scale));
    return shape;
}

void paintBackground (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area)
{
    if (area.getWidth() < 1.0f || area.getHeight() < 1.0f)
        return;
    g.setColour (palette::canvas);
    g.fillPath (cardShape (g, component, area));
    g.setColour (palette::line);
    drawRoundedRectSnapped (g, component, area, cornerRadius);
}

Corners::Mask::Mask()
{
    // The masks lie above the content, so clicks have to pass through to it.
    setInterceptsMouseClicks (false, false);
}

void Corners::Mask::paint (juce::Graphics& g)
{
    juce::Path outside;
    outside.addRectangle (getLocalBounds().toFloat().expanded (1.0f));
    outside.addPath (cardShape (g, *this, card));
    // With the even-odd rule the part covered by both rectangle and card stays empty, so only the
    // area outside the rounded corner is filled.
    outside.setUsingNonZeroWinding (false);
    g.setColour (palette::surface);
    g.fillPath (outside);
    g.setColour (palette::line);
    drawRoundedRectSnapped (g, *this, card, cornerRadius);
}

Corners::Corners()
{
    for (auto& m : masks)
        m = std::make_unique<Mask>();
}

Corners::~Corners() = default;

void Corners::attachTo (juce::Component& parent)
{
    for (auto& m : masks)
        parent.addChildComponent (*m);
}

void Corners::layout (juce::Rectangle<int> area)
{
    const int m = maskSize;
    // Below two mask sizes, 52 px, the corner masks would overlap each other.
    if (area.getWidth() < 2 * m || area.getHeight() < 2 * m)
    {
        setVisible (false);
        return;
    }
    const juce::Point<int> origins[] = { area.getTopLeft(), { area.getRight() - m, area.getY() },
                                         { area.getX(), area.getBottom() - m }, { area.getRight() - m, area.getBottom() - m } };
    for (size_t i = 0; i < masks.size(); ++i)
    {
        auto& mask = *masks[i];
        const juce::Rectangle<int> bounds (origins[i].x, origins[i].y, m, m);
        // Shifts the card into the mask's coordinates. For an area at (10, 20) of 300 x 200, the
        // bottom-right mask sits at (284, 194) and its card starts at (-274, -174).
        mask.card = area.toFloat().translated ((float) -bounds.getX(), (float) -bounds.getY());
        mask.setVisible (true);
        // The card may have changed size while this corner stayed put, and setBounds with equal
        // bounds would not repaint.
        if (mask.getBounds() == bounds)
            mask.repaint();
        else
            mask.setBounds (bounds);
    }
}

void Corners::setVisible (bool visible)
{
    for (auto& m : masks)
        m->setVisible (visible);
}

void Corners::toFront()
{
    for (auto& m : masks)
        m->toFront (false);
}

Viewport::Bar::Bar (bool vertical, int i)
    : juce::ScrollBar (vertical), inset (i), lnf (i)
{
    setLookAndFeel (&lnf);
}

Viewport::Bar::~Bar()
{
    // The look and feel is a member and dies before the ScrollBar base, so it has to be detached
    // here.
    setLookAndFeel (nullptr);
}

bool Viewport::Bar::hitTest (int x, int y)
{
    if (isVertical() && inset > 0 && (y < inset || y >= getHeight() - inset))
        return false;
    return juce::ScrollBar::hitTest (x, y);
}

void Viewport::setBottomPadding (int px)
{
    px = juce::jmax (px, 0);
    if (px == bottomPadding)
        return;
    bottomPadding = px;
    // A bar's inset is fixed at construction, so new padding needs new bars, which come from
    // createScrollBarComponent.
    recreateScrollbars();
}

juce::ScrollBar* Viewport::createScrollBarComponent (bool isVertical)
{
    return new Bar (isVertical, isVertical ? bottomPadding : 0);
}

} // namespace ravu::ui::contentcard
