#pragma once

#include "ui/toolkit/Emoji.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace ravu::ui::theme
{

constexpr int weightRegular = 400;
constexpr int weightMedium = 500;
constexpr int weightSemibold = 600;
constexpr int weightBold = 700;

constexpr float sizeCaption = 11.0f;
constexpr float sizeSmall = 12.0f;
constexpr float sizeBody = 13.0f;
constexpr float sizeLarge = 14.0f;
constexpr float sizeTitle = 15.0f;
constexpr float sizeHeading = 16.0f;
constexpr float sizeDisplay = 18.0f;
constexpr float sizeCode = 20.0f;

/** The process-wide registry of the embedded Pretendard faces, plain and emoji-aware, by weight
    band (below 500 Regular, 500-599 Medium, 600-699 SemiBold, 700 and up Bold). Held through
    juce::SharedResourcePointer by each editor: the first holder creates it, the last one
    destroys it; while none exists the font factories fall back to the default font.
    Message thread only. */
class Fonts
{
public:
    Fonts();
    ~Fonts();

    /** The plain face of the weight's band; null when it could not be loaded. */
    juce::Typeface::Ptr typefaceFor (int weight) const;
    juce::Typeface::Ptr emojiTypefaceFor (int weight) const;

    /** The registry most recently constructed and not yet destroyed, or null. */
    static Fonts* instance();

private:
    juce::Typeface::Ptr regular, medium, semiBold, bold;
    juce::Typeface::Ptr emojiRegular, emojiMedium, emojiSemiBold, emojiBold;
    std::vector<juce::Typeface::Ptr> registered;

    JUCE_DECLARE_NON_COPYABLE (Fonts)
};

/** Pretendard of the weight's band at the given em size; the default sans-serif font of height
    size x 1.2 (bold from 600) when no registry or face exists. */
juce::Font font (int weight, float size);

/** The emoji-aware face of the band (else the plain one, else the default font as font() gives). */
juce::Font emojiFont (int weight, float size);

using LinkSpan = emoji::LinkSpan;

void drawTextLayout (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                     juce::Rectangle<float> area, float lineHeight, juce::Justification justification);
float textLayoutHeight (const juce::String& text, const juce::Font& font, float width, float lineHeight);

void drawTextBlock (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                    juce::Rectangle<float> area, float lineHeight, juce::Justification justification);
void drawTextBlockWithLinks (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                             juce::Rectangle<float> area, float lineHeight, juce::Justification justification,
                             const std::vector<LinkSpan>& links, juce::Colour linkColour);
/** The index of the link span under the point, or -1. */
int linkAt (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area, float lineHeight,
            juce::Justification justification, const std::vector<LinkSpan>& links, juce::Point<float> point);
float textBlockHeight (const juce::String& text, const juce::Font& font, float width, float lineHeight);

/** One line, cut at the longest prefix that fits followed by "…" (line breaks drawn as spaces). */
void drawTextEllipsized (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                         juce::Rectangle<float> area, juce::Justification justification);
/** The width of the text as one line, emoji at the advance they are drawn with: the one measure of
    every place that fits or cuts text, whichever face the font has. */
float textBlockWidth (const juce::String& text, const juce::Font& font);
float stringWidth (const juce::Font& font, const juce::String& text);

/** One line with size x tracking of extra space between characters. */
void drawTrackedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, float size, float tracking,
                      juce::Colour colour, juce::Rectangle<float> area, juce::Justification justification);
float trackedTextWidth (const juce::String& text, const juce::Font& font, float size, float tracking);

} // namespace ravu::ui::theme
