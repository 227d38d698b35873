#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ravu::emoji
{

/** Draws one emoji cluster with the system's colour emoji font: premultiplied ARGB on a
    transparent canvas of 4s x 2s pixels for pixel size s, the cluster at (s/4, s/4). A null image
    when the font is missing or has no colour glyph for every part of the cluster. */
struct EmojiRenderer
{
    static juce::Image render (const juce::String& cluster, int pixelSize);
};

} // namespace ravu::emoji
