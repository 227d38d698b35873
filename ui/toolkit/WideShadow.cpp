/*
 * Draws the shadow of a wide area out of one cached narrow render. draw() renews the cache when
 * the height or display scale changes, then places the render's left and right ends and repeats a
 * tile between them. The tile is filled from a single pixel column of that same render, so image
 * and tile are renewed together. Areas below the narrow width bypass the cache.
 */
#include "ui/toolkit/WideShadow.h"

#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"

namespace ravu::ui
{
namespace
{

constexpr int tileWidth = 32;
/** How far from the narrow surface's left edge the stretched column lies: past the corner and
    the whole shadow margin. */
constexpr int columnInset = 6 + 34 + 1;

} // namespace

void WideShadow::draw (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area, float opacity)
{
    const auto margin = (float) SurfaceShadow::margin();
    // The clip is tested against the area grown by the margin, because the shadow lies outside the
    // area itself.
    if (area.isEmpty() || opacity <= 0.0f || ! g.getClipBounds().toFloat().intersects (area.expanded (margin)))
        return;

    if (area.getWidth() < (float) narrowWidth)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area.expanded (margin).getSmallestIntegerContainer());
        g.excludeClipRegion (area.getSmallestIntegerContainer());
        g.beginTransparencyLayer (opacity);
        narrow.paintSurface (g, component, area, palette::surface);
        g.endTransparencyLayer();
        return;
    }

    const auto grid = pixelGrid (g, component);
    const auto s = grid.scale;
    // The width is no part of the cache key: a wider area just takes more tiles. The initial -1
    // values make the first call render.
    if (! image.isValid() || area.getHeight() != cachedHeight || s != cachedScale)
    {
        image = SurfaceShadow::render ((float) narrowWidth, area.getHeight(), s);
        cachedHeight = area.getHeight();
        cachedScale = s;
        ++renders;
        tile = {};
        if (image.isValid())
        {
            // The 0.001 keeps a product that float error pushed just above a whole number from
            // gaining a pixel.
            const int m = (int) std::ceil (margin * s - 0.001f);
            const int column = m + (int) std::round ((float) columnInset * s);
            tile = juce::Image (juce::Image::ARGB, tileWidth, image.getHeight(), true, juce::SoftwareImageType());
            for (int y = 0; y < image.getHeight(); ++y)
            {
                const auto c = image.getPixelAt (column, y);
                for (int x = 0; x < tileWidth; ++x)
                    tile.setPixelAt (x, y, c);
            }
        }
    }
    if (! image.isValid())
        return;

    const int m = (int) std::ceil (margin * s - 0.001f);
    // Each end is the margin plus 41 units, and 41 twice fits into the 84 of the render, so the
    // ends do not overlap.
    const int end = m + (int) std::round ((float) columnInset * s);
    const auto snapped = grid.snap (area);
    const auto top = snapped.getY() - (float) m / s;
    const auto left = snapped.getX() - (float) m / s;
    const auto right = snapped.getRight() + (float) m / s;
    const auto endWidth = (float) end / s;

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (opacity);
    const auto place = [&] (const juce::Image& part, float x)
    {
        g.drawImageTransformed (part, juce::AffineTransform::scale (1.0f / s).translated (x, top));
    };
    place (image.getClippedImage ({ 0, 0, end, image.getHeight() }), left);
    place (image.getClippedImage ({ image.getWidth() - end, 0, end, image.getHeight() }), right - endWidth);

    const auto spanStart = left + endWidth, spanEnd = right - endWidth;
    // The last tile usually overshoots, and the clip keeps it off the right end. At scale 2 a 32
    // pixel tile advances 16 units.
    g.reduceClipRegion (juce::Rectangle<float> (spanStart, top, spanEnd - spanStart, (float) image.getHeight() / s).getSmallestIntegerContainer());
    for (auto x = spanStart; x < spanEnd; x += (float) tileWidth / s)
        place (tile, x);
}

} // namespace ravu::ui
