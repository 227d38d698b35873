/*
 * Lays out text one character at a time with equal widths for the digits. Measuring and drawing
 * share the same walk, so the measured width matches the advance drawn.
 */
#include "ui/toolkit/TrackedDigits.h"

#include "ui/toolkit/Fonts.h"

namespace ravu::ui
{
namespace
{

float widestDigit (const juce::Font& font)
{
    float d = 0.0f;
    for (char c = '0'; c <= '9'; ++c)
        d = juce::jmax (d, theme::stringWidth (font, juce::String::charToString ((juce::juce_wchar) c)));
    return d;
}

// Calls visit with the glyph, its pen position, the advance it is given and its own width, and
// returns the total advance, 0 for empty text. Only ASCII digits take the shared width.
template <typename Visit>
float walk (const juce::Font& font, const juce::String& text, Visit&& visit)
{
    const auto d = widestDigit (font);
    float pen = 0.0f;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto glyph = juce::String::charToString (c);
        const auto own = theme::stringWidth (font, glyph);
        const auto advance = juce::CharacterFunctions::isDigit (c) && c < 128 ? d : own;
        visit (glyph, pen, advance, own);
        pen += advance;
    }
    return pen;
}

} // namespace

float measureTracked (const juce::Font& font, const juce::String& text)
{
    return walk (font, text, [] (const juce::String&, float, float, float) {});
}

float drawTracked (juce::Graphics& g, const juce::Font& font, const juce::String& text, float x, int y, int height)
{
    g.setFont (font);
    return walk (font, text, [&] (const juce::String& glyph, float pen, float advance, float own)
    {
        // Centres a narrow digit in its cell: a 1 that is 5 wide in a cell of 8 starts 1.5 after
        // the pen.
        g.drawText (glyph, juce::Rectangle<float> (x + pen + (advance - own) / 2.0f, (float) y, own + 1.0f, (float) height),
                    juce::Justification::centredLeft, false);
    });
}

} // namespace ravu::ui
