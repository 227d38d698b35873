/*
 * Maps a part's index to its id, Korean label, one-letter code and icon, and back from id or code.
 * Everything reads one table, and an index outside it gives an empty string, 0 or no drawing.
 */
#include "ui/toolkit/Parts.h"

#include "ui/toolkit/SvgShape.h"

namespace ravu::parts
{
namespace
{

struct Part
{
    const char* id;
    const char* label;
    char code;
};

// The position is the part's index, which PartSelector uses for its cells, so reordering rows
// changes what a held index means.
constexpr Part table[count] = {
    { "vocal", "보컬", 'v' }, { "guitar", "기타", 'g' }, { "bass", "베이스", 'b' },
    { "drums", "드럼", 'd' }, { "keys", "키보드", 'k' }, { "other", "그 외", 'o' },
};

bool inRange (int index) { return index >= 0 && index < count; }

} // namespace

juce::String idAt (int index)
{
    return inRange (index) ? juce::String (table[index].id) : juce::String();
}

int indexOf (const juce::String& id)
{
    for (int i = 0; i < count; ++i)
        if (id == table[i].id)
            return i;
    // The accessors accept this -1 and answer it with an empty result.
    return -1;
}

juce::String labelAt (int index)
{
    return inRange (index) ? juce::String::fromUTF8 (table[index].label) : juce::String();
}

char codeAt (int index)
{
    return inRange (index) ? table[index].code : 0;
}

int indexOfCode (char code)
{
    for (int i = 0; i < count; ++i)
        if (code == table[i].code)
            return i;
    return -1;
}

void drawIcon (juce::Graphics& g, juce::Rectangle<float> area, float size, int index, juce::Colour colour, bool thin)
{
    if (! inRange (index))
        return;

    // Index 3 with thin set asks for "part-drums-thin.svg".
    const auto& shape = ui::theme::svgShape ("part-" + idAt (index) + (thin ? "-thin" : "") + ".svg");
    const auto box = shape.viewBox;
    // The width is a divisor below, so an empty view box has to stop here.
    if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return;

    // Moves the view box to the origin, scales by width alone to keep proportions, then centres
    // it: a 24-unit box at size 12 is halved.
    const auto transform = juce::AffineTransform::translation (-box.getX(), -box.getY())
                               .scaled (size / box.getWidth())
                               .translated (area.getCentreX() - size * 0.5f, area.getCentreY() - size * 0.5f);
    g.setColour (colour);
    if (! shape.fill.isEmpty())
        g.fillPath (shape.fill, transform);
    // The outline is transformed before stroking, so the line keeps its width at any size.
    g.strokePath (shape.stroke, juce::PathStrokeType (shape.strokeWidth, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::rounded), transform);
}

} // namespace ravu::parts
