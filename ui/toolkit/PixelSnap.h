#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** The physical pixel scale of a drawing context for a component and the component's origin in
    its top-level component, so that neighbouring components snap to the same pixel grid. */
struct PixelGrid
{
    float scale = 1.0f;
    float originX = 0.0f, originY = 0.0f;

    float snapX (float x) const { return std::round ((originX + x) * scale) / scale - originX; }
    float snapY (float y) const { return std::round ((originY + y) * scale) / scale - originY; }
    /** floor(scale) physical pixels, at least one, in logical pixels. */
    float hairline() const { return juce::jmax (std::floor (scale + 0.001f), 1.0f) / scale; }
    juce::Rectangle<float> snap (juce::Rectangle<float> r) const;
};

PixelGrid pixelGrid (juce::Graphics& g, const juce::Component& component);

/** One-pixel separators and outlines that stay one physical pixel (floor(scale) at larger
    scales) thick at any display scale. Message thread only. */
void drawHLine (juce::Graphics& g, const juce::Component& component, float x, float y, float width);
void drawVLine (juce::Graphics& g, const juce::Component& component, float x, float y, float height);
/** A hairline along the rectangle's longer side: its top edge when wide, else its left edge. */
void fillRectSnapped (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> rect);
void drawRoundedRectSnapped (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> rect, float radius);

} // namespace ravu::ui
