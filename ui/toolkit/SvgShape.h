#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui::theme
{

/** An embedded SVG flattened once into plain geometry, drawn in whatever colour the caller asks
    for: the colours written in the file only decide whether an element is filled or stroked.
    Paths are in the file's user units with every transform applied. Message thread only. */
struct SvgShape
{
    juce::Path stroke;
    juce::Path fill;
    float strokeWidth = 0.0f; // of the last stroked element met
    juce::Rectangle<float> viewBox;
};

/** The four numbers of a "viewBox" split at spaces and commas; empty unless exactly four. */
juce::Rectangle<float> parseViewBox (const juce::String& text);

/** Parses the embedded resource made from the given file; an empty shape when it is missing,
    not XML or not an SVG the framework can read. Not cached. */
SvgShape loadSvgShape (const juce::String& sourceFileName);

/** The cached shape of the given file, loaded on first request (missing files cached as empty). */
const SvgShape& svgShape (const juce::String& sourceFileName);

/** Fills the shape's fill path scaled to the given height, placed in the area by the
    justification's horizontal flags and its top/bottom flags (centred otherwise). */
void drawSvgShape (juce::Graphics& g, const SvgShape& shape, juce::Rectangle<float> area, float height,
                   juce::Colour colour, juce::Justification justification);

} // namespace ravu::ui::theme
