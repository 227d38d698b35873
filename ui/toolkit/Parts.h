#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The instrument parts a user can play: the service's id, the Korean label, the one-letter code
    of compact encodings and the line icon. Index -1 is no part. Message thread only. */
namespace ravu::parts
{

constexpr int count = 6;

juce::String idAt (int index);
/** -1 for anything but one of the ids exactly. */
int indexOf (const juce::String& id);
juce::String labelAt (int index);
/** 0 outside 0..5. */
char codeAt (int index);
int indexOfCode (char code);

/** Draws the part's icon as a size x size square centred in the area; nothing for -1 or an index
    outside the table. The stroke stays 1.5 (1 when thin) pixels wide at any size. */
void drawIcon (juce::Graphics& g, juce::Rectangle<float> area, float size, int index, juce::Colour colour, bool thin);

} // namespace ravu::parts
