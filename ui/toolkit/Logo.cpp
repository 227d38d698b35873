/*
 * Picks an SVG shape by logo kind and draws it, cross-fading the wordmark's two forms by one
 * process-wide blend value. Setting the blend only stores it and repaints nothing.
 */
#include "ui/toolkit/Logo.h"

namespace ravu::ui::theme
{
namespace
{
constexpr int markKind = 1;
float blendValue = 0.0f;
} // namespace

const SvgShape& logoShape (int kind, bool variant)
{
    if (kind == markKind)
        return svgShape ("ravu_mark.svg");
    return svgShape (variant ? "ravu_logo_vst.svg" : "ravu_logo.svg");
}

void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, float height, juce::Colour colour,
               juce::Justification justification, int kind)
{
    // At 0.25 the plain form is drawn at 75% alpha and the plug-in form at 25%; at 0 or 1 only one
    // is drawn, in the unmodified colour.
    const float blend = kind == 0 ? blendValue : 0.0f;
    if (kind != 0 || blend < 1.0f)
        drawSvgShape (g, logoShape (kind, false), area, height,
                      blend > 0.0f ? colour.withMultipliedAlpha (1.0f - blend) : colour, justification);
    if (blend > 0.0f)
        drawSvgShape (g, logoShape (kind, true), area, height,
                      blend < 1.0f ? colour.withMultipliedAlpha (blend) : colour, justification);
}

float logoWidth (float height, int kind)
{
    const auto& box = logoShape (kind, blendValue >= 0.5f).viewBox;
    // A view box without height gives 0 instead of a division by zero.
    return box.getHeight() > 0.0f ? box.getWidth() * height / box.getHeight() : 0.0f;
}

void setLogoBlend (float blend)
{
    blendValue = blend < 0.0f ? 0.0f : juce::jmin (blend, 1.0f);
}

float logoBlend()
{
    return blendValue;
}

} // namespace ravu::ui::theme
