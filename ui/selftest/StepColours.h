#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours the self-test's steps name, written out: a check compares with these and not with
    the product's palette, so that a wrong palette colour fails it. */
namespace ravu::ui::stepcolour
{
inline const juce::Colour red (0xFFD92D20);       // danger: errors, the leave icon, over-limit counts
inline const juce::Colour grey (0xFF767676);      // secondary ink
inline const juce::Colour lightGrey (0xFFAAAAAA); // tertiary ink: notes and hints
inline const juce::Colour hairline (0xFFEBEBEB);  // lines and card outlines
} // namespace ravu::ui::stepcolour
