/*
 * Supplies the theme's fonts and the functions that measure, draw and hit-test text with them.
 * Fonts wraps each embedded weight in layers, for borrowed characters, for Korean jamo and for
 * emoji, and publishes itself so that font() and emojiFont() can pick a face by weight. The text
 * block functions share emoji::layoutText(), so measuring, drawing and link lookup agree as long
 * as they get the same text, font and width. drawTextLayout() and textLayoutHeight() form a
 * separate pair on the framework's own layout, and tracked text is placed character by character.
 */
#include "ui/toolkit/Fonts.h"

#include "core/model/Rules.h"
#include "resources/BinaryData.h"
#include "ui/toolkit/Emoji.h"
#include "ui/toolkit/WrappedTypeface.h"

namespace ravu::ui::theme
{
namespace
{

Fonts* current = nullptr;

juce::Typeface::Ptr embedded (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

/** The face of the weight's band: below 500, 500-599, 600-699, 700 and up. */
const juce::Typeface::Ptr& pick (int weight, const juce::Typeface::Ptr& regular, const juce::Typeface::Ptr& medium,
                                 const juce::Typeface::Ptr& semiBold, const juce::Typeface::Ptr& bold)
{
    if (weight < weightMedium) return regular;
    if (weight < weightSemibold) return medium;
    if (weight < weightBold) return semiBold;
    return bold;
}

// Stands in when there is no Fonts object or no face. The constructor takes a full font height
// rather than a point height, so the size is enlarged: 15 becomes 18. Weights from semibold up
// become bold, the rest plain.
juce::Font defaultFont (int weight, float size)
{
    return juce::Font (size * 1.2f, weight >= weightSemibold ? juce::Font::bold : juce::Font::plain);
}

std::vector<LinkSpan> noLinks;

/** The wrapped face with the characters it has no glyph for (it would draw its empty-glyph box)
    drawn from a system face that has them: B♭ and C♯ in a room's name, ♩ = 120 in a chat line.
    The characters the wrapped face has are placed and drawn exactly as by the face itself. The
    system face is looked up when a character first needs it, as that reads the system's fonts. */
class FallbackTypeface : public WrappedTypeface
{
public:
    // The face must not be null, as its box is read at once; withFallback() sees to that. The base
    // class has already stored the face in wrapped when wrappedBox is initialised.
    FallbackTypeface (juce::Typeface::Ptr face, bool boldFallback)
        : WrappedTypeface (std::move (face)), bold (boldFallback), wrappedBox (boxOf (*wrapped))
    {
    }

    float getStringWidth (const juce::String& text) override
    {
        return allOwn (text) ? wrapped->getStringWidth (text) : WrappedTypeface::getStringWidth (text);
    }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        if (allOwn (text))
        {
            wrapped->getGlyphPositions (text, glyphs, xOffsets);
            return;
        }

        // Runs of the face's own characters keep its kerning; each borrowed one is placed alone.
        xOffsets.add (0.0f);
        float x = 0.0f;
        // Offsets hold one entry more than glyphs: glyph i spans offsets i to i + 1. If the face
        // lacks only ♭, "A♭B" splits into three runs; with widths 0.6, 0.4 and 0.6 the offsets
        // come out as 0, 0.6, 1.0 and 1.6.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            auto runEnd = p;
            const bool borrowed = ! owns (*p);
            if (borrowed)
                ++runEnd;
            else
                while (! runEnd.isEmpty() && owns (*runEnd))
                    ++runEnd;

            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            (borrowed ? fallback : wrapped)->getGlyphPositions (juce::String (p, runEnd), runGlyphs, runOffsets);
            for (int i = 0; i < runGlyphs.size(); ++i)
            {
                // The mark records in the glyph number which face to ask later, when only that
                // number is known: ♭ (0x266D) borrowed becomes 0x20266D, and the outline and edge
                // table methods strip the mark again.
                glyphs.add (borrowed ? borrowedMark | runGlyphs[i] : runGlyphs[i]);
                xOffsets.add (x + runOffsets[i + 1]);
            }
            // A run's last offset is its width, so the next run starts where this one ends.
            x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast();
            p = runEnd;
        }
    }

    bool getOutlineForGlyph (int glyph, juce::Path& path) override
    {
        return isBorrowed (glyph) ? fallback->getOutlineForGlyph (glyph & ~borrowedMark, path)
                                  : wrapped->getOutlineForGlyph (glyph, path);
    }

    juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float fontHeight) override
    {
        return isBorrowed (glyph) ? fallback->getEdgeTableForGlyph (glyph & ~borrowedMark, transform, fontHeight)
                                  : wrapped->getEdgeTableForGlyph (glyph, transform, fontHeight);
    }

private:
    // The faces number their glyphs by character, all below this bit.
    static constexpr int borrowedMark = 0x200000;
    enum Source : uint8_t { unknown, own, borrowed };

    const bool bold;
    juce::Typeface::Ptr fallback;   // null until a character first needs it
    juce::Path wrappedBox, fallbackBox;
    std::vector<Source> sources = std::vector<Source> (0x10000, unknown);   // the basic plane's, as first asked

    // Bit 21 must be set with nothing above it. That refuses negative numbers and large made-up
    // ones such as followingJamoGlyph, which has this bit among many others.
    static bool isBorrowed (int glyph) { return glyph > 0 && (glyph & ~(borrowedMark - 1)) == borrowedMark; }

    /** What a face draws for a character it has no glyph for. */
    static juce::Path boxOf (juce::Typeface& face)
    {
        juce::Path box;
        // 0xFFFF is a Unicode noncharacter, so asking for it brings out the shape used for missing
        // glyphs.
        face.getOutlineForGlyph (0xFFFF, box);
        return box;
    }

    // Tells a missing glyph by its shape: an outline equal to the face's box counts as not there.
    // A space, with its empty outline, therefore counts as present when the box has lines.
    static bool has (juce::Typeface& face, const juce::Path& box, juce::juce_wchar c)
    {
        juce::Path outline;
        face.getOutlineForGlyph (int (c), outline);
        return outline != box;
    }

    /** Whether the wrapped face draws the character: it has it, or the system face has not either. */
    bool decide (juce::juce_wchar c)
    {
        if (has (*wrapped, wrappedBox, c))
            return true;
        if (fallback == nullptr)
        {
            // Only the typeface is kept, so the height given here has no effect on the text.
            fallback = juce::Font ("DejaVu Sans", bold ? "Bold" : "Book", 16.0f).getTypefacePtr();
            fallbackBox = boxOf (*fallback);
        }
        return ! has (*fallback, fallbackBox, c);
    }

    bool owns (juce::juce_wchar c)
    {
        // The table covers the basic plane only; characters beyond it are decided afresh on each
        // request.
        if (c >= 0x10000)
            return decide (c);
        auto& source = sources[size_t (c)];
        if (source == unknown)
            source = decide (c) ? own : borrowed;
        return source == own;
    }

    // True for empty text. Answering may load the system face, since the first character the
    // wrapped face lacks makes decide() look it up.
    bool allOwn (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            if (! owns (p.getAndAdvance()))
                return false;
        return true;
    }

    bool isPlaceholder (int) const override { return false; }
};

// Passes a null face through, so that a face that failed to load ends as null in Fonts and font()
// turns to the default font.
juce::Typeface::Ptr withFallback (juce::Typeface::Ptr face, bool bold)
{
    if (face == nullptr)
        return nullptr;
    return new FallbackTypeface (std::move (face), bold);
}

/** The wrapped face with Korean written in conjoining jamo (as decomposed text from other systems
    arrives) drawn as the syllables they spell: the face has glyphs for the syllables only. A
    syllable's glyph stands on its first jamo, the others follow at no width. */
class HangulComposingTypeface : public WrappedTypeface
{
public:
    using WrappedTypeface::WrappedTypeface;

    float getStringWidth (const juce::String& text) override
    {
        return hasJamo (text) ? WrappedTypeface::getStringWidth (text) : wrapped->getStringWidth (text);
    }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        if (! hasJamo (text))
        {
            wrapped->getGlyphPositions (text, glyphs, xOffsets);
            return;
        }

        std::vector<int> lengths; // how many characters of the text each composed one stands for
        // Three jamo spelling 한 followed by "A" compose to "한A" with lengths 3 and 1.
        const auto composed = core::rules::composeHangul (text, &lengths);

        juce::Array<int> composedGlyphs;
        juce::Array<float> composedOffsets;
        wrapped->getGlyphPositions (composed, composedGlyphs, composedOffsets);

        // The face gives one glyph per character, as the framework's line layout expects.
        xOffsets.add (composedOffsets[0]);
        // Fills the result back up to one glyph per original character, so the caller's indices
        // still fit its text. For 한 (width 0.9) spelled in three jamo and "A" (0.6), the glyphs
        // are 한, two followers and A, at offsets 0, 0.9, 0.9, 0.9 and 1.5. The smaller count
        // bounds the loop in case the face's glyphs and the lengths differ in number.
        for (int k = 0; k < juce::jmin (composedGlyphs.size(), (int) lengths.size()); ++k)
        {
            glyphs.add (composedGlyphs[k]);
            xOffsets.add (composedOffsets[k + 1]);
            for (int j = 1; j < lengths[(size_t) k]; ++j)
            {
                glyphs.add (followingJamoGlyph);
                xOffsets.add (composedOffsets[k + 1]);
            }
        }
    }

private:
    // Lies far above the range of characters, by which the faces number their glyphs, so it cannot
    // be mistaken for a real one.
    static constexpr int followingJamoGlyph = 0x7FFF0101;

    /** Whether the text holds a conjoining jamo, the one case that needs composing. */
    static bool hasJamo (const juce::String& text)
    {
        // Ready-made syllables start at 0xAC00, outside this range, so ordinary Korean text goes
        // straight to the wrapped face with its positions unchanged.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            if (const auto c = p.getAndAdvance(); c >= 0x1100 && c <= 0x11FF)
                return true;
        return false;
    }

    bool isPlaceholder (int glyph) const override { return glyph == followingJamoGlyph; }
};

juce::Typeface::Ptr composingHangul (juce::Typeface::Ptr face)
{
    if (face == nullptr)
        return nullptr;
    return new HangulComposingTypeface (std::move (face));
}

} // namespace

Fonts::Fonts()
{
    // The in-memory faces are used directly: the framework does not make them known by family name here.
    registered.push_back (embedded (BinaryData::PretendardRegular_ttf, BinaryData::PretendardRegular_ttfSize));
    registered.push_back (embedded (BinaryData::PretendardBold_ttf, BinaryData::PretendardBold_ttfSize));
    // Hangul composing must be the outer layer: the fallback layer then gets whole syllables. The
    // other way round it would see loose jamo, find them missing in the face and borrow them one
    // by one. The flag picks the bold system face for the two heavier weights.
    medium = composingHangul (withFallback (embedded (BinaryData::PretendardMedium_ttf, BinaryData::PretendardMedium_ttfSize), false));
    semiBold = composingHangul (withFallback (embedded (BinaryData::PretendardSemiBold_ttf, BinaryData::PretendardSemiBold_ttfSize), true));
    regular = composingHangul (withFallback (registered[0], false));
    bold = composingHangul (withFallback (registered[1], true));

    // The emoji faces wrap the finished text faces, so both sets share the same borrowing and
    // composing.
    emojiRegular = emoji::makeEmojiAware (regular);
    emojiMedium = emoji::makeEmojiAware (medium);
    emojiSemiBold = emoji::makeEmojiAware (semiBold);
    emojiBold = emoji::makeEmojiAware (bold);
    // Published last, when all the faces are in place.
    current = this;
}

Fonts::~Fonts()
{
    // Only the object now published withdraws itself; if a later one has taken its place, that one
    // stays.
    if (current == this)
        current = nullptr;
}

Fonts* Fonts::instance()
{
    return current;
}

juce::Typeface::Ptr Fonts::typefaceFor (int weight) const
{
    return pick (weight, regular, medium, semiBold, bold);
}

juce::Typeface::Ptr Fonts::emojiTypefaceFor (int weight) const
{
    return pick (weight, emojiRegular, emojiMedium, emojiSemiBold, emojiBold);
}

// The weight picks a band, not an exact face: 650 gives the semibold one.
juce::Font font (int weight, float size)
{
    if (auto* fonts = Fonts::instance())
        if (auto face = fonts->typefaceFor (weight))
            return juce::Font (face).withPointHeight (size);
    return defaultFont (weight, size);
}

juce::Font emojiFont (int weight, float size)
{
    if (auto* fonts = Fonts::instance())
    {
        auto face = fonts->emojiTypefaceFor (weight);
        // Without an emoji face the plain one of the same weight is tried before the default font.
        if (face == nullptr)
            face = fonts->typefaceFor (weight);
        if (face != nullptr)
            return juce::Font (face).withPointHeight (size);
    }
    return defaultFont (weight, size);
}

namespace
{

juce::AttributedString attributed (const juce::String& text, const juce::Font& font, juce::Colour colour,
                                   float lineHeight, juce::Justification justification)
{
    juce::AttributedString string;
    string.setWordWrap (juce::AttributedString::byWord);
    string.setJustification (justification);
    // Spacing is what the line height adds to the font's own height: 24 over a font of 18 adds 6.
    // A line height below the font's adds nothing, so lines are not pushed into each other.
    string.setLineSpacing (juce::jmax (0.0f, lineHeight - font.getHeight()));
    string.append (text, font, colour);
    return string;
}

float oneLineWidth (const juce::String& text, const juce::Font& font)
{
    // A width of 0 asks for a single line with line breaks as spaces, so the first line holds the
    // whole text.
    const auto layout = emoji::layoutText (text, font, 0.0f);
    return layout.lines.empty() ? 0.0f : layout.lines.front().width;
}

} // namespace

void drawTextLayout (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                     juce::Rectangle<float> area, float lineHeight, juce::Justification justification)
{
    juce::TextLayout layout;
    layout.createLayout (attributed (text, font, colour, lineHeight, justification), area.getWidth());
    layout.draw (g, area);
}

float textLayoutHeight (const juce::String& text, const juce::Font& font, float width, float lineHeight)
{
    juce::TextLayout layout;
    // Colour and justification do not affect the height, so any will do; the font, width and line
    // height must be those given to drawTextLayout().
    layout.createLayout (attributed (text, font, juce::Colours::black, lineHeight, juce::Justification::topLeft), width);
    return layout.getHeight();
}

void drawTextBlock (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                    juce::Rectangle<float> area, float lineHeight, juce::Justification justification)
{
    drawTextBlockWithLinks (g, text, font, colour, area, lineHeight, justification, noLinks, colour);
}

void drawTextBlockWithLinks (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                             juce::Rectangle<float> area, float lineHeight, juce::Justification justification,
                             const std::vector<LinkSpan>& links, juce::Colour linkColour)
{
    // The text is laid out anew on each call and wraps at the area's width; its height plays no
    // part in the wrapping.
    emoji::drawLayout (g, emoji::layoutText (text, font, area.getWidth()), font, colour, area, lineHeight,
                       justification, links, linkColour);
}

int linkAt (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area, float lineHeight,
            juce::Justification justification, const std::vector<LinkSpan>& links, juce::Point<float> point)
{
    // Answered before the layout is made, which spares that work for text without links.
    if (links.empty())
        return -1;
    // The arguments must match those the text was drawn with, or the spans found will not lie
    // where the links appear.
    return emoji::layoutText (text, font, area.getWidth()).spanAt (font, area, lineHeight, justification, links, point);
}

float textBlockHeight (const juce::String& text, const juce::Font& font, float width, float lineHeight)
{
    return emoji::layoutText (text, font, width).height (font, lineHeight);
}

float textBlockWidth (const juce::String& text, const juce::Font& font)
{
    return oneLineWidth (text, font);
}

float stringWidth (const juce::Font& font, const juce::String& text)
{
    // A line's layout leaves its trailing white space out; a caller placing what follows needs it.
    const auto trimmed = text.trimEnd();
    // For "ab" with two spaces after it, the layout measures "ab" and the font the two spaces. The
    // second part is measured directly, outside the emoji layout, which is enough as it holds
    // nothing but white space.
    return oneLineWidth (trimmed, font) + font.getStringWidthFloat (text.substring (trimmed.length()));
}

void drawTextEllipsized (juce::Graphics& g, const juce::String& source, const juce::Font& font, juce::Colour colour,
                         juce::Rectangle<float> area, juce::Justification justification)
{
    const juce::String ellipsis = juce::String::charToString (0x2026);
    // Each break character becomes one space, so the text keeps its length.
    auto text = source.replaceCharacters ("\r\n", "  ");
    if (oneLineWidth (text, font) > area.getWidth())
    {
        // Trimming the cut text puts the ellipsis right after the last word instead of after a
        // space.
        const auto candidate = [&] (int count) { return text.substring (0, count).trimEnd() + ellipsis; };
        int low = 0, high = text.length();
        // Finds the longest beginning that fits together with the ellipsis; low either fits or is
        // still 0. With 10 characters of which 6 fit, mid runs 5, 8, 6, 7 and low ends at 6.
        // Rounding mid up matters: with low 6 and high 7, rounding down would try 6 forever. If
        // nothing fits, the ellipsis is drawn alone, even when it is too wide.
        while (low < high)
        {
            const int mid = (low + high + 1) / 2;
            if (oneLineWidth (candidate (mid), font) <= area.getWidth())
                low = mid;
            else
                high = mid - 1;
        }
        text = candidate (low);
    }
    emoji::drawLayout (g, emoji::layoutText (text, font, 0.0f), font, colour, area, font.getHeight(), justification,
                       noLinks, colour);
}

float trackedTextWidth (const juce::String& text, const juce::Font& font, float size, float tracking)
{
    float total = 0.0f;
    int characters = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++characters)
        total += font.getStringWidthFloat (juce::String::charToString (p.getAndAdvance()));
    // Tracking is a fraction of the size and goes between characters only: three characters at
    // size 10 and tracking 0.1 gain 2 x 1. The lower bound keeps empty text at 0.
    return total + size * tracking * (float) juce::jmax (0, characters - 1);
}

void drawTrackedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, float size, float tracking,
                      juce::Colour colour, juce::Rectangle<float> area, juce::Justification justification)
{
    const float gap = size * tracking;
    const float total = trackedTextWidth (text, font, size, tracking);
    // Starts at the left edge unless told otherwise; centred, a total of 40 in an area of 100
    // starts 30 in.
    float x = area.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getX() + area.getWidth() * 0.5f - total * 0.5f;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - total;

    g.setFont (font);
    g.setColour (colour);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto character = juce::String::charToString (p.getAndAdvance());
        // Measured one character at a time, as in trackedTextWidth(), so the drawn line is as long
        // as the total used to place it.
        const float width = font.getStringWidthFloat (character);
        // The 2 extra units give the glyph room in its box; they do not enter the step to the next
        // character.
        g.drawText (character, juce::Rectangle<float> (x, area.getY(), width + 2.0f, area.getHeight()),
                    juce::Justification::centredLeft, false);
        x += width + gap;
    }
}

} // namespace ravu::ui::theme
