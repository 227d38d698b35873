#pragma once

#include "ui/toolkit/SurfaceShadow.h"

namespace ravu::ui
{

/** The surface shadow for very wide surfaces (the audio dock spans the window): the shadow of an
    84 px wide surface is rendered once per height and display scale, its ends drawn at the area's
    ends and its middle column stretched between them. Areas narrower than that are drawn through
    a plain SurfaceShadow with the surface itself masked out. Message thread only. */
class WideShadow
{
public:
    /** Only the shadow around the area, at the opacity. */
    void draw (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area, float opacity);

    int renderCount() const { return renders; }
    const juce::Image& middleTile() const { return tile; }

    static constexpr int narrowWidth = 84;

private:
    juce::Image image, tile;
    float cachedHeight = -1.0f, cachedScale = -1.0f;
    int renders = 0;
    SurfaceShadow narrow;
};

} // namespace ravu::ui
