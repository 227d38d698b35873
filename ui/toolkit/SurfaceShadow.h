#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** The soft two-layer drop shadow of a raised surface with its white body and outline. The
    blurred image is rendered only when the surface's size or the display scale changes and is
    owned by this object (one per surface). Message thread only. */
class SurfaceShadow
{
public:
    /** How far the shadow may reach beyond the surface. */
    static int margin() { return 34; }

    void paintSurface (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area, juce::Colour fill);
    void drawDefault (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area);

    /** The shadow of a w x h surface at scale s: black with the coverage as alpha, the surface
        at (m, m) with m = ceil(34 s) device pixels; an invalid image for an empty surface. */
    static juce::Image render (float w, float h, float scale);
    /** Three box blurs approximating a Gaussian of the deviation, in place (width x height floats). */
    static void gaussianBlur (std::vector<float>& pixels, int width, int height, float sigma);

    int renderCount() const { return renders; }

private:
    juce::Image image;
    float cachedW = -1.0f, cachedH = -1.0f, cachedScale = -1.0f;
    int renders = 0;
};

} // namespace ravu::ui
