/*
 * Paints a raised surface in three steps: a cached shadow image, the filled body over it, then the
 * outline. The image is built in device pixels by drawing a rounded rectangle per shadow layer,
 * blurring it and merging the layers into one alpha channel. Painting compares size and scale with
 * the cached values, renders again on a difference, and maps the image back to logical units.
 */
#include "ui/toolkit/SurfaceShadow.h"

#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"

#include <cmath>

namespace ravu::ui
{
namespace
{

struct ShadowLayer
{
    float offset, blur, alpha;
};

// Offset and blur are logical pixels and are multiplied by the scale in render. Half the blur is
// the deviation, so 20 gives sigma 10 at scale 1.
constexpr ShadowLayer layers[] = { { 4.0f, 20.0f, 0.07f }, { 1.0f, 3.0f, 0.04f } };
constexpr float cornerRadius = 6.0f;

int deviceMargin (float scale)
{
    // Rounds up so the margin is never cut: at scale 1.25, 42.5 becomes 43. The small subtraction
    // keeps float noise just above a whole number from adding a pixel.
    return (int) std::ceil ((float) SurfaceShadow::margin() * scale - 0.001f);
}

/** One running-sum box filter of width 2r + 1 along rows (or columns); beyond the edges is 0. */
void boxPass (const std::vector<float>& in, std::vector<float>& out, int width, int height, int r, bool horizontal)
{
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const double norm = 1.0 / (2 * r + 1);
    for (int line = 0; line < lines; ++line)
    {
        const auto at = [&] (int i) { return horizontal ? line * width + i : i * width + line; };
        double sum = 0.0;
        // The sum starts as the window around position 0, then gains one entry and loses one per
        // step, so the cost does not grow with r. With r = 1 the row 0 3 0 becomes 1 1 1.
        for (int i = 0; i <= juce::jmin (r, length - 1); ++i)
            sum += in[(size_t) at (i)];
        for (int i = 0; i < length; ++i)
        {
            out[(size_t) at (i)] = (float) (sum * norm);
            if (i + r + 1 < length) sum += in[(size_t) at (i + r + 1)];
            if (i - r >= 0) sum -= in[(size_t) at (i - r)];
        }
    }
}

} // namespace

void SurfaceShadow::gaussianBlur (std::vector<float>& pixels, int width, int height, float sigma)
{
    if (sigma < 0.2f)
        return;
    const double s2 = (double) sigma * sigma;
    // Picks two odd box widths, wl and wl + 2, and uses the narrow one for the first k passes.
    // Sigma 10 gives 20, made odd as 19, and k = 2, so the radii are 9, 9 and 10. They reach 28
    // pixels, which with the layer offset of 4 stays inside the margin of 34.
    int wl = (int) std::floor (std::sqrt (12.0 * s2 / 3.0 + 1.0));
    if (wl % 2 == 0)
        --wl;
    wl = juce::jmax (wl, 1);
    const int wu = wl + 2;
    const int k = (int) std::round ((12.0 * s2 - 3.0 * wl * wl - 12.0 * wl - 9.0) / (-4.0 * wl - 4.0));

    std::vector<float> other (pixels.size());
    auto* src = &pixels;
    auto* dst = &other;
    for (bool horizontal : { true, false })
        for (int i = 0; i < 3; ++i)
        {
            const int r = ((i < k ? wl : wu) - 1) / 2;
            // A box one pixel wide changes nothing, so the pass is skipped and the buffers are not
            // swapped.
            if (r <= 0)
                continue;
            boxPass (*src, *dst, width, height, r, horizontal);
            std::swap (src, dst);
        }
    if (src != &pixels)
        pixels = *src;
}

juce::Image SurfaceShadow::render (float w, float h, float scale)
{
    const int m = deviceMargin (scale);
    const int W = (int) std::round (w * scale), H = (int) std::round (h * scale);
    if (W < 1 || H < 1)
        return {};
    const int iw = W + 2 * m, ih = H + 2 * m;

    std::vector<float> coverage ((size_t) (iw * ih), 0.0f);
    std::vector<float> layer ((size_t) (iw * ih));
    for (const auto& l : layers)
    {
        juce::Image mask (juce::Image::SingleChannel, iw, ih, true, juce::SoftwareImageType());
        {
            // The inner scope ends the drawing context before the mask's pixels are read.
            juce::Graphics g (mask);
            g.setColour (juce::Colours::white);
            g.fillRoundedRectangle ((float) m, (float) m + l.offset * scale, (float) W, (float) H, cornerRadius * scale);
        }
        const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x)
                layer[(size_t) (y * iw + x)] = (float) *data.getPixelPointer (x, y) / 255.0f;
        gaussianBlur (layer, iw, ih, l.blur / 2.0f * scale);
        // Stacks the layers as translucent sheets, so the sum cannot pass 1. Where both masks are
        // full, 0.0644 and 0.0368 combine to about 0.099, an alpha of 25.
        for (size_t i = 0; i < coverage.size(); ++i)
            coverage[i] = 1.0f - (1.0f - juce::jlimit (0.0f, 1.0f, layer[i]) * l.alpha * 0.92f) * (1.0f - coverage[i]);
    }

    juce::Image result (juce::Image::ARGB, iw, ih, true, juce::SoftwareImageType());
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x)
            out.setPixelColour (x, y, juce::Colour ((juce::uint8) 0, 0, 0,
                                                    (juce::uint8) juce::jlimit (0, 255, (int) std::round (coverage[(size_t) (y * iw + x)] * 255.0f))));
    return result;
}

void SurfaceShadow::paintSurface (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area, juce::Colour fill)
{
    // The clip test includes the margin, since a repaint may touch only the shadow.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f
        || ! g.getClipBounds().toFloat().intersects (area.expanded ((float) margin())))
        return;

    const auto grid = pixelGrid (g, component);
    const auto s = grid.scale;
    if (! image.isValid() || area.getWidth() != cachedW || area.getHeight() != cachedH || s != cachedScale)
    {
        image = render (area.getWidth(), area.getHeight(), s);
        cachedW = area.getWidth();
        cachedH = area.getHeight();
        cachedScale = s;
        ++renders;
    }

    const auto snapped = grid.snap (area);
    if (image.isValid())
    {
        const auto m = (float) deviceMargin (s);
        // Image drawing uses the context's current opacity, so a translucent colour set earlier
        // would fade the shadow.
        g.setOpacity (1.0f);
        // Scales device pixels back to logical ones and moves the image so that its pixel (m, m)
        // lands on the snapped corner. At scale 1.25 the shift is 43 / 1.25 = 34.4.
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / s)
                                           .translated (snapped.getX() - m / s, snapped.getY() - m / s));
    }
    g.setColour (fill);
    g.fillRoundedRectangle (snapped, cornerRadius);
    g.setColour (palette::line);
    drawRoundedRectSnapped (g, component, area, cornerRadius);
}

void SurfaceShadow::drawDefault (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area)
{
    paintSurface (g, component, area, palette::surface);
}

} // namespace ravu::ui
