#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ravu::ui
{

/** Numbers whose digits all take the widest digit's width, so that a changing counter keeps
    each character in place. The width of the text so laid out. */
float measureTracked (const juce::Font& font, const juce::String& text);
/** Draws it left-aligned from x, vertically centred in (y, height), in the current colour;
    returns the advance drawn. */
float drawTracked (juce::Graphics& g, const juce::Font& font, const juce::String& text, float x, int y, int height);

} // namespace ravu::ui
