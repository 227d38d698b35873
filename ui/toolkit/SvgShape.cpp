/*
 * Turns an embedded SVG into one fill path and one stroke path and draws the fill at a requested
 * height. Loading finds the resource by its source file name, parses the XML, reads the view box
 * and walks the drawable tree, collecting geometry with the transforms applied. svgShape keeps
 * each result for the life of the program, while loadSvgShape does the whole work on every call.
 * The view box is what drawing scales and positions by.
 */
#include "ui/toolkit/SvgShape.h"

#include "resources/BinaryData.h"

#include <map>

namespace ravu::ui::theme
{

juce::Rectangle<float> parseViewBox (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, " ,", {});
    pieces.removeEmptyStrings();
    // Text such as "0 0 24 24" or "0,0,24,24" passes. Any other count gives an empty rectangle,
    // with which drawSvgShape draws nothing.
    if (pieces.size() != 4)
        return {};
    return { pieces[0].getFloatValue(), pieces[1].getFloatValue(), pieces[2].getFloatValue(), pieces[3].getFloatValue() };
}

namespace
{

void flatten (const juce::Drawable& drawable, const juce::AffineTransform& parent, SvgShape& shape)
{
    // The element's own transform comes first, then those of its ancestors; the reverse order
    // would misplace nested groups.
    const auto transform = drawable.getTransform().followedBy (parent);
    if (const auto* drawn = dynamic_cast<const juce::DrawableShape*> (&drawable))
    {
        juce::Path path;
        if (const auto* asPath = dynamic_cast<const juce::DrawablePath*> (drawn))
            path = asPath->getPath();
        path.applyTransform (transform);

        // An element with both a visible stroke and a visible fill goes into both paths. The width
        // is stored as written, without the transform.
        if (! drawn->getStrokeFill().isInvisible() && drawn->getStrokeType().getStrokeThickness() > 0.0f)
        {
            shape.stroke.addPath (path);
            shape.strokeWidth = drawn->getStrokeType().getStrokeThickness();
        }
        if (! drawn->getFill().isInvisible())
            shape.fill.addPath (path);
    }

    for (auto* child : drawable.getChildren())
        if (const auto* childDrawable = dynamic_cast<const juce::Drawable*> (child))
            flatten (*childDrawable, transform, shape);
}

} // namespace

SvgShape loadSvgShape (const juce::String& sourceFileName)
{
    SvgShape shape;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        // The list holds the generated resource names, so each one is mapped back to its original
        // file name for the comparison.
        const char* original = BinaryData::getNamedResourceOriginalFilename (BinaryData::namedResourceList[i]);
        if (original == nullptr || sourceFileName != juce::String::fromUTF8 (original))
            continue;

        int size = 0;
        const char* bytes = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        auto xml = juce::parseXML (juce::String::fromUTF8 (bytes, size));
        if (xml == nullptr)
            return shape;

        shape.viewBox = parseViewBox (xml->getStringAttribute ("viewBox"));
        // If no drawable can be made, the shape keeps its view box but has empty paths.
        if (auto drawable = juce::Drawable::createFromSVG (*xml))
            flatten (*drawable, {}, shape);
        return shape;
    }
    return shape;
}

const SvgShape& svgShape (const juce::String& sourceFileName)
{
    static std::map<juce::String, SvgShape> cache;
    auto found = cache.find (sourceFileName);
    // An empty result is stored too, so a missing file is searched for once. Map entries do not
    // move when others are added, so returned references stay valid.
    if (found == cache.end())
        found = cache.emplace (sourceFileName, loadSvgShape (sourceFileName)).first;
    return found->second;
}

void drawSvgShape (juce::Graphics& g, const SvgShape& shape, juce::Rectangle<float> area, float height,
                   juce::Colour colour, juce::Justification justification)
{
    const auto box = shape.viewBox;
    if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return;

    // The width follows from the view box's proportions: a 48 x 24 box at height 12 is 24 wide and
    // drawn at scale 0.5.
    const float width = box.getWidth() * height / box.getHeight();
    float x = area.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getX() + area.getWidth() * 0.5f - width * 0.5f;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - width;

    float y = area.getY() + area.getHeight() * 0.5f - height * 0.5f;
    if (justification.testFlags (juce::Justification::top))
        y = area.getY();
    else if (justification.testFlags (juce::Justification::bottom))
        y = area.getBottom() - height;

    g.setColour (colour);
    // The view box's origin is moved to 0, 0 before scaling; otherwise an offset box would be
    // drawn away from x, y.
    g.fillPath (shape.fill, juce::AffineTransform::translation (-box.getX(), -box.getY())
                                .scaled (height / box.getHeight())
                                .translated (x, y));
}

} // namespace ravu::ui::theme
