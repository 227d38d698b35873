#pragma once

#include "ui/toolkit/SvgShape.h"

namespace ravu::ui::theme
{

/** The program's logos: the mark (kind 1) and the wordmark (any other kind), whose plug-in form
    ("VST") the process-wide logo blend cross-fades in while the program is in its DAW mode.
    Message thread only. */
const SvgShape& logoShape (int kind, bool variant);

/** Draws the logo of the kind at the given height; the wordmark (kind 0) fades into its plug-in
    form as the blend goes from 0 to 1. */
void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, float height, juce::Colour colour,
               juce::Justification justification, int kind);

/** The width the logo takes at the height (the plug-in form's from a blend of 0.5 on). */
float logoWidth (float height, int kind);

/** Stores the blend limited to 0..1. */
void setLogoBlend (float blend);
float logoBlend();

} // namespace ravu::ui::theme
