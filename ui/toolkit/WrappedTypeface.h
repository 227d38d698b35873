#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ravu::ui
{

/** A face that stands in for another: its name, style and metrics are the wrapped face's, and the
    glyphs the subclass marks as placeholders draw as nothing. The subclass places the glyphs.
    Message thread only, as text layout is. */
class WrappedTypeface : public juce::Typeface
{
public:
    explicit WrappedTypeface (juce::Typeface::Ptr face)
        : juce::Typeface (face->getName(), face->getStyle()), wrapped (std::move (face)) {}

    float getAscent() const override { return wrapped->getAscent(); }
    float getDescent() const override { return wrapped->getDescent(); }
    float getHeightToPointsFactor() const override { return wrapped->getHeightToPointsFactor(); }
    bool isHinted() const override { return wrapped->isHinted(); }

    /** The width as the glyphs are placed. */
    float getStringWidth (const juce::String& text) override
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        getGlyphPositions (text, glyphs, offsets);
        return offsets.isEmpty() ? 0.0f : offsets.getLast();
    }

    bool getOutlineForGlyph (int glyph, juce::Path& path) override
    {
        return isPlaceholder (glyph) ? false : wrapped->getOutlineForGlyph (glyph, path);
    }

    juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float fontHeight) override
    {
        return isPlaceholder (glyph) ? nullptr : wrapped->getEdgeTableForGlyph (glyph, transform, fontHeight);
    }

protected:
    virtual bool isPlaceholder (int glyph) const = 0;

    juce::Typeface::Ptr wrapped;
};

} // namespace ravu::ui
