#pragma once

#include "ui/toolkit/SurfaceShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** A raised white component: the surface fills its bounds inset by the shadow margin, which
    holds the shadow and lets clicks through to what lies beneath. Message thread only. */
class SurfaceComponent : public juce::Component
{
public:
    bool hitTest (int x, int y) override;
    /** How often the surface has drawn its shadow image: only a new size or scale redraws it. */
    int shadowRenderCount() const { return shadow.renderCount(); }

protected:
    juce::Rectangle<int> surfaceArea() const { return getLocalBounds().reduced (SurfaceShadow::margin()); }
    void drawSurface (juce::Graphics& g, juce::Colour fill);
    void drawDefaultSurface (juce::Graphics& g);

    SurfaceShadow shadow;
};

} // namespace ravu::ui
