/*
 * Splits text into emoji clusters, lays it out in lines and draws it with images in the clusters'
 * places. layoutText() cuts the text into emoji, spaces and words, and Builder measures and wraps
 * them into a Layout. drawLayout() and Layout::spanAt() both place those runs through Geometry and
 * forEachPiece(), so a link is hit where it was painted. Positions in runs, clusters and link
 * spans are code point indices, not bytes. makeEmojiAware() wraps a typeface so that ordinary
 * measuring gives a cluster the same width as the layout does.
 */
#include "ui/toolkit/Emoji.h"

#include "ui/toolkit/EmojiRenderer.h"
#include "ui/toolkit/WrappedTypeface.h"

#include <map>

namespace ravu::emoji
{
namespace
{

using CodePoints = std::vector<juce::juce_wchar>;

constexpr juce::juce_wchar zeroWidthJoiner = 0x200D;
constexpr juce::juce_wchar textStyle = 0xFE0E;
constexpr juce::juce_wchar emojiStyle = 0xFE0F;
constexpr juce::juce_wchar keycap = 0x20E3;
// OpenType glyph numbers fit in 16 bits, so these two cannot be mistaken for glyphs of the wrapped
// face.
constexpr int clusterFirstGlyph = 0x7FFF0001;
constexpr int clusterFollowingGlyph = 0x7FFF0002;
constexpr float emojiAdvanceEm = 1.2f;
constexpr size_t imageCacheLimit = 400;

// Unpacked into a vector because the code below looks ahead and cuts by index, which a
// variable-length encoding makes slow.
CodePoints codePointsOf (const juce::String& text)
{
    CodePoints out;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        out.push_back (p.getAndAdvance());
    return out;
}

// end is exclusive; an empty or reversed range gives an empty string.
juce::String textOf (const CodePoints& points, size_t begin, size_t end)
{
    if (begin >= end)
        return {};
    return juce::String (juce::CharPointer_UTF32 (points.data() + begin), juce::CharPointer_UTF32 (points.data() + end));
}

bool inRange (juce::juce_wchar c, juce::juce_wchar low, juce::juce_wchar high) { return c >= low && c <= high; }

/** Supplementary ideographs have no colour glyph: they stay text like the rest of CJK. */
bool isSupplementaryIdeograph (juce::juce_wchar c) { return inRange (c, 0x20000, 0x3FFFF); }

bool isRegionalIndicator (juce::juce_wchar c) { return inRange (c, 0x1F1E6, 0x1F1FF); }

// next decides for ordinary characters that a following selector or keycap turns into an emoji:
// "1" before U+FE0F starts a cluster, "1" alone does not. Stray joiners and selectors start one
// too, so they do not end up inside words. next is 0 at the end of the text.
bool startsCluster (juce::juce_wchar c, juce::juce_wchar next)
{
    if (isSupplementaryIdeograph (c))
        return false;
    return c >= 0x10000 || inRange (c, 0x2300, 0x23FF) || inRange (c, 0x2600, 0x27BF) || inRange (c, 0x2B00, 0x2BFF)
        || c == zeroWidthJoiner || c == textStyle || c == emojiStyle || c == keycap
        || next == emojiStyle || next == keycap;
}

// Returns the index just past the cluster that begins at start, or start itself when none begins
// there, so callers test for end > start.
int clusterEndIn (const CodePoints& points, int start)
{
    const int n = (int) points.size();
    if (start < 0 || start >= n)
        return start;
    const auto c = points[(size_t) start];
    if (! startsCluster (c, start + 1 < n ? points[(size_t) start + 1] : 0))
        return start;

    // Two regional indicators make one flag. A third is left for the next cluster, so four in a
    // row give two flags.
    int j = start + 1;
    if (isRegionalIndicator (c) && j < n && isRegionalIndicator (points[(size_t) j]))
        ++j;
    // Takes in all that modifies or extends the first character. A joiner also takes the character
    // after it: man, joiner, woman, joiner, girl moves j from 1 to 3 to 5, one cluster of five
    // code points. A joiner at the very end has nothing to join and is left over.
    while (j < n)
    {
        const auto d = points[(size_t) j];
        if (d == textStyle || d == emojiStyle || inRange (d, 0x1F3FB, 0x1F3FF) || d == keycap || inRange (d, 0xE0020, 0xE007F))
            ++j;
        else if (d == zeroWidthJoiner && j + 1 < n)
            j += 2;
        else
            break;
    }
    return j;
}

/** CJK ideographs, kana and full-width forms: each character is a word, so lines may break
    anywhere. Korean is not among them: it is written with spaces between words and wraps there,
    a word broken only when it alone is wider than the line. */
bool breaksAnywhere (juce::juce_wchar c)
{
    // These lie inside the first range below, so they have to be ruled out before it.
    if (inRange (c, 0x3130, 0x318F)) // Hangul compatibility jamo
        return false;
    return inRange (c, 0x3000, 0x9FFF) || inRange (c, 0xF900, 0xFAFF) || inRange (c, 0xFF00, 0xFFEF)
        || isSupplementaryIdeograph (c);
}

// A newline is kept apart because it forces a line break instead of taking up width.
bool isSpace (juce::juce_wchar c) { return c != '\n' && juce::CharacterFunctions::isWhitespace (c); }

float widthOf (const juce::Font& font, const juce::String& text) { return font.getStringWidthFloat (text); }

// Fills one line after another, with x as the sum of the widths appended to the current one. A
// limit of 0 or less turns wrapping off. The font is held by reference and must outlive the
// builder.
class Builder
{
public:
    Builder (const juce::Font& f, float limit) : font (f), maxWidth (limit), wrap (limit > 0.0f) { layout.lines.emplace_back(); }

    void emoji (const juce::String& text, int start)
    {
        const float e = emojiAdvanceEm * font.getHeightInPoints();
        // At 12 points an emoji is 14.4 wide: with x at 90 and a limit of 100 it moves to the next
        // line. On an empty line it stays even when too wide, since a break would only leave a
        // blank line behind.
        if (wrap && x > 0.0f && x + e > maxWidth)
            softBreak();
        append ({ text, true, x, e, start });
    }

    void space (const juce::String& text, int start)
    {
        // Spaces that would open a wrapped line are dropped, while those opening the text or
        // following a newline are kept as indentation. Spaces never break a line themselves; they
        // may run past the limit until the next word breaks it.
        if (! (softStart && line().runs.empty()))
            append ({ text, false, x, widthOf (font, text), start });
    }

    void word (const juce::String& text, int start)
    {
        const float w = widthOf (font, text);
        if (wrap && x > 0.0f && x + w > maxWidth)
            softBreak();
        append ({ text, false, x, w, start });
    }

    bool tooWide (const juce::String& text) const { return wrap && widthOf (font, text) > maxWidth; }

    void hardBreak() { newLine (false); }

    Layout finish()
    {
        finishLine();
        return std::move (layout);
    }

private:
    const juce::Font& font;
    const float maxWidth;
    const bool wrap;
    Layout layout;
    float x = 0.0f;
    bool softStart = false;

    Layout::Line& line() { return layout.lines.back(); }

    void append (Layout::Run run)
    {
        x += run.width;
        line().runs.push_back (std::move (run));
    }

    void softBreak() { newLine (true); }

    void newLine (bool soft)
    {
        finishLine();
        layout.lines.emplace_back();
        x = 0.0f;
        softStart = soft;
    }

    // Trailing spaces go before the width is taken, so right-aligned and centred lines are placed
    // by what is visible. A line of spaces alone ends up empty with width 0.
    void finishLine()
    {
        auto& runs = line().runs;
        while (! runs.empty() && ! runs.back().isEmoji && runs.back().text.trim().isEmpty())
            runs.pop_back();
        line().width = runs.empty() ? 0.0f : runs.back().x + runs.back().width;
    }
};

/** Where drawing and hit testing put the lines of a layout. */
struct Geometry
{
    // step is the distance between baselines, never less than the font's height. With a font
    // height of 16, a line height of 20 and three lines the total is 16 + 2 * 20 = 56, so centred
    // in an area 100 high the text starts 22 below its top.
    Geometry (const Layout& layout, const juce::Font& font, juce::Rectangle<float> area, float lineHeight,
              juce::Justification justification)
        : area (area), justification (justification), fontHeight (font.getHeight()), ascent (font.getAscent()),
          step (juce::jmax (fontHeight, lineHeight))
    {
        const float total = layout.height (font, lineHeight);
        top = area.getY();
        if (justification.testFlags (juce::Justification::verticallyCentred))
            top = area.getY() + area.getHeight() * 0.5f - total * 0.5f;
        else if (justification.testFlags (juce::Justification::bottom))
            top = area.getBottom() - total;
    }

    float left (const Layout::Line& line) const
    {
        if (justification.testFlags (juce::Justification::right))
            return area.getRight() - line.width;
        if (justification.testFlags (juce::Justification::horizontallyCentred))
            return area.getX() + area.getWidth() * 0.5f - line.width * 0.5f;
        return area.getX();
    }

    float baseline (size_t index) const { return ascent + top + (float) index * step; }
    // Half of the extra spacing goes above the line and half below: with a step of 20 and a font
    // height of 16 the band starts 2 above the text. The bands of neighbouring lines thus meet
    // without a gap.
    float lineTop (size_t index) const { return baseline (index) - ascent - (step - fontHeight) * 0.5f; }

    juce::Rectangle<float> area;
    juce::Justification justification;
    float fontHeight, ascent, step, top = 0.0f;
};

// The index of the first span that holds the code point, or -1. begin is included and end is not.
int spanOf (const std::vector<LinkSpan>& spans, int index)
{
    for (size_t i = 0; i < spans.size(); ++i)
        if (index >= spans[i].begin && index < spans[i].end)
            return (int) i;
    return -1;
}

/** Calls visit (x, width, spanIndex, pieceText, isEmoji) for each piece of every run: text runs
    split where the link span changes, emoji runs whole. */
template <typename Visit>
void forEachPiece (const Layout& layout, const juce::Font& font, const Geometry& geometry,
                   const std::vector<LinkSpan>& spans, Visit&& visit)
{
    for (size_t k = 0; k < layout.lines.size(); ++k)
    {
        const auto& line = layout.lines[k];
        const float left = geometry.left (line);
        for (const auto& run : line.runs)
        {
            if (run.isEmoji)
            {
                visit (k, left + run.x, run.width, spanOf (spans, run.start), run.text, true);
                continue;
            }

            const auto points = codePointsOf (run.text);
            size_t begin = 0;
            while (begin < points.size())
            {
                // The run "(docs)" with a link on its four letters gives three pieces: "(", "docs"
                // and ")".
                const int span = spanOf (spans, run.start + (int) begin);
                size_t end = begin + 1;
                while (end < points.size() && spanOf (spans, run.start + (int) end) == span)
                    ++end;
                // Both edges are measured from the start of the run, not piece by piece, so a
                // piece sits where it would in the whole word. The last one ends exactly at the
                // run's width.
                const float from = widthOf (font, textOf (points, 0, begin));
                const float to = end == points.size() ? run.width : widthOf (font, textOf (points, 0, end));
                visit (k, left + run.x + from, to - from, span, textOf (points, begin, end), false);
                begin = end;
            }
        }
    }
}

/** The wrapped face with every emoji cluster turned into placeholder glyphs of 1.2 em. */
class EmojiAwareTypeface : public ui::WrappedTypeface
{
public:
    using WrappedTypeface::WrappedTypeface;

    // xOffsets gets one entry more than glyphs: the start at 0, then the right edge of each glyph.
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        const auto points = codePointsOf (text);
        // Offsets are for a font of height 1, so the factor turns ems into that unit. Scaled by
        // the font's height this equals the width Builder::emoji() uses.
        const float advance = emojiAdvanceEm * wrapped->getHeightToPointsFactor();
        float sum = 0.0f;
        xOffsets.add (0.0f);

        size_t i = 0;
        while (i < points.size())
        {
            if (const int end = clusterEndIn (points, (int) i); end > (int) i)
            {
                sum += advance;
                glyphs.add (clusterFirstGlyph);
                xOffsets.add (sum);
                // The cluster's other code points get glyphs without width, so it still yields one
                // glyph per code point: three code points give three glyphs that share one right
                // edge.
                for (size_t j = i + 1; j < (size_t) end; ++j)
                {
                    glyphs.add (clusterFollowingGlyph);
                    xOffsets.add (sum);
                }
                i = (size_t) end;
                continue;
            }

            size_t end = i + 1;
            // The text up to the next cluster goes to the wrapped face in one call, so kerning
            // between its letters is kept.
            while (end < points.size() && clusterEndIn (points, (int) end) == (int) end)
                ++end;
            juce::Array<int> stretchGlyphs;
            juce::Array<float> stretchOffsets;
            wrapped->getGlyphPositions (textOf (points, i, end), stretchGlyphs, stretchOffsets);
            glyphs.addArray (stretchGlyphs);
            // The stretch's own first offset is its start, which xOffsets already holds, so
            // copying begins at 1.
            for (int k = 1; k < stretchOffsets.size(); ++k)
                xOffsets.add (sum + stretchOffsets[k]);
            sum += stretchOffsets.isEmpty() ? 0.0f : stretchOffsets.getLast();
            i = end;
        }
    }

    /** The same text font without the emoji clusters' placeholders. */
    static juce::Font textFontOf (const juce::Font& font)
    {
        // drawCluster() needs the cluster's real characters, which the aware face would turn into
        // placeholders again. Any other font is returned as it is.
        const auto* aware = dynamic_cast<const EmojiAwareTypeface*> (font.getTypefacePtr().get());
        if (aware == nullptr)
            return font;
        return juce::Font (aware->wrapped).withHeight (font.getHeight()).withHorizontalScale (font.getHorizontalScale())
                                          .withExtraKerningFactor (font.getExtraKerningFactor());
    }

private:
    bool isPlaceholder (int glyph) const override { return glyph == clusterFirstGlyph || glyph == clusterFollowingGlyph; }
};

// Cuts the transparent border off, so that emoji with different margins are drawn at the same
// visible size. Pixels with an alpha below 9 count as empty, and an image with nothing else gives
// an invalid one, which sends drawCluster() to its text fallback.
juce::Image cropToVisible (const juce::Image& image)
{
    constexpr int minimumAlpha = 9;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() >= minimumAlpha)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    if (right < 0)
        return {};
    // The edges are inclusive, hence the + 1. A clipped image shares the pixels of the full one,
    // and the copy lets those go.
    return image.getClippedImage ({ left, top, right - left + 1, bottom - top + 1 }).createCopy();
}

} // namespace

std::vector<Cluster> clustersOf (const juce::String& text)
{
    const auto points = codePointsOf (text);
    std::vector<Cluster> out;
    for (int i = 0; i < (int) points.size();)
    {
        const int end = clusterEndIn (points, i);
        if (end <= i)
        {
            ++i;
            continue;
        }
        out.push_back ({ i, end, textOf (points, (size_t) i, (size_t) end) });
        i = end;
    }
    return out;
}

float Layout::height (const juce::Font& font, float lineHeight) const
{
    if (lines.empty())
        return 0.0f;
    return font.getHeight() + (float) (lines.size() - 1) * juce::jmax (font.getHeight(), lineHeight);
}

Layout layoutText (const juce::String& source, const juce::Font& font, float maxWidth)
{
    const bool wrap = maxWidth > 0.0f;
    // Without wrapping all goes on one line. Each line-end character becomes one space, so indices
    // still match the source: "a\r\nb" turns into "a  b".
    const auto points = codePointsOf (wrap ? source : source.replaceCharacters ("\r\n", "  "));
    Builder builder (font, maxWidth);

    size_t i = 0;
    const size_t n = points.size();
    while (i < n)
    {
        const auto c = points[i];
        // Of a CR LF pair only the LF counts. A lone CR falls through and is treated as a space.
        if (c == '\r' && i + 1 < n && points[i + 1] == '\n')
        {
            ++i;
            continue;
        }
        if (c == '\n')
        {
            builder.hardBreak();
            ++i;
            continue;
        }
        // Tested before the other kinds, because a digit or a CJK sign followed by an emoji
        // selector would otherwise be taken as text.
        if (const int end = clusterEndIn (points, (int) i); end > (int) i)
        {
            builder.emoji (textOf (points, i, (size_t) end), (int) i);
            i = (size_t) end;
            continue;
        }
        if (isSpace (c))
        {
            size_t end = i + 1;
            while (end < n && isSpace (points[end]))
                ++end;
            builder.space (textOf (points, i, end), (int) i);
            i = end;
            continue;
        }
        if (breaksAnywhere (c))
        {
            builder.word (textOf (points, i, i + 1), (int) i);
            ++i;
            continue;
        }

        size_t end = i + 1;
        // A word also ends where a cluster or a CJK character begins, so a line may break between
        // a word and the emoji right after it.
        while (end < n && points[end] != '\n' && ! isSpace (points[end]) && ! breaksAnywhere (points[end])
               && clusterEndIn (points, (int) end) == (int) end)
            ++end;
        const auto word = textOf (points, i, end);
        // A word wider than a whole line is laid out character by character. It starts in the room
        // left on the current line, and each character keeps its own index for the link spans.
        if (builder.tooWide (word))
            for (size_t k = i; k < end; ++k)
                builder.word (textOf (points, k, k + 1), (int) k);
        else
            builder.word (word, (int) i);
        i = end;
    }
    return builder.finish();
}

namespace
{

/** Draws the cluster's image; false when it has none. */
bool drawClusterImage (juce::Graphics& g, const juce::String& cluster, float fontHeightInPoints, float runX,
                       float runWidth, float baselineY)
{
    const float j = fontHeightInPoints;
    // Between half an em and 1.1 em. At 12 points with a place 14.4 wide the side is 13.2, leaving
    // 0.6 free on the left and right. On a display scale of 2 the image asked for is 2 * 13.2 *
    // 1.1, rounded to 29 pixels.
    const float side = juce::jmin (juce::jmax (j * 0.5f, runWidth), j * 1.1f);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int pixelSize = juce::jlimit (8, 256, juce::roundToInt (scale * side * 1.1f));
    const auto image = clusterImage (cluster, pixelSize);
    if (! image.isValid())
        return false;

    juce::Graphics::ScopedSaveState state (g);
    // Images are drawn with the current opacity, so a translucent text colour would fade the
    // emoji. The saved state brings the caller's settings back.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, { runX + runWidth * 0.5f - side * 0.5f, baselineY - j * 0.36f - side * 0.5f, side, side },
                 juce::RectanglePlacement::centred);
    return true;
}

} // namespace

void drawCluster (juce::Graphics& g, const juce::String& cluster, const juce::Font& font, float runX, float runWidth,
                  float baselineY)
{
    if (drawClusterImage (g, cluster, font.getHeightInPoints(), runX, runWidth, baselineY))
        return;

    // No emoji face has it (a musical sign, a dingbat): the text font draws it, in the middle of
    // its place, without the joiners, tags and selectors that only shape a presentation.
    juce::String text;
    for (auto p = cluster.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c != zeroWidthJoiner && ! inRange (c, 0xFE00, 0xFE0F) && ! inRange (c, 0xE0020, 0xE007F))
            text += juce::String::charToString (c);

    const auto textFont = EmojiAwareTypeface::textFontOf (font);
    juce::GlyphArrangement glyphs;
    // Text wider than its place starts at the left edge of that place and runs over on the right
    // only.
    glyphs.addLineOfText (textFont, text, runX + juce::jmax (0.0f, runWidth - textFont.getStringWidthFloat (text)) * 0.5f, baselineY);
    glyphs.draw (g);
}

void drawLayout (juce::Graphics& g, const Layout& layout, const juce::Font& font, juce::Colour colour,
                 juce::Rectangle<float> area, float lineHeight, juce::Justification justification,
                 const std::vector<LinkSpan>& spans, juce::Colour linkColour)
{
    const Geometry geometry (layout, font, area, lineHeight, justification);
    const float underline = juce::jmax (1.0f, font.getDescent() * 0.3f);
    forEachPiece (layout, font, geometry, spans,
                  [&] (size_t line, float x, float width, int span, const juce::String& text, bool isEmoji)
                  {
                      const float baseline = geometry.baseline (line);
                      g.setColour (span >= 0 ? linkColour : colour);
                      // Drawn for pieces of blanks too, so the underline of a link of several
                      // words has no gaps.
                      if (span >= 0)
                          g.fillRect (x, baseline + 2.0f * underline, width, underline);

                      if (isEmoji)
                          drawCluster (g, text, font, x, width, baseline);
                      else if (text.trim().isNotEmpty())
                      {
                          juce::GlyphArrangement glyphs;
                          glyphs.addLineOfText (font, text, x, baseline);
                          glyphs.draw (g);
                      }
                  });
}

// Finds the link under a point, or -1. The area, font, line height and justification must be those
// given to drawLayout(), or the result does not match the picture.
int Layout::spanAt (const juce::Font& font, juce::Rectangle<float> area, float lineHeight,
                    juce::Justification justification, const std::vector<LinkSpan>& spans, juce::Point<float> point) const
{
    if (spans.empty())
        return -1;
    const Geometry geometry (*this, font, area, lineHeight, justification);
    int found = -1;
    forEachPiece (*this, font, geometry, spans, [&] (size_t line, float x, float width, int span, const juce::String&, bool)
    {
        const float top = geometry.lineTop (line);
        // The right and bottom edges are excluded, so a point on the border of two pieces belongs
        // to one of them.
        if (span >= 0 && point.x >= x && point.x < x + width && point.y >= top && point.y < top + geometry.step)
            found = span;
    });
    return found;
}

juce::Typeface::Ptr makeEmojiAware (juce::Typeface::Ptr typeface)
{
    if (typeface == nullptr)
        return nullptr;
    return new EmojiAwareTypeface (std::move (typeface));
}

juce::Image clusterImage (const juce::String& cluster, int pixelSize)
{
    // A plain static map without a lock, so calls have to stay on one thread. The pixel size is
    // part of the key, as the same cluster is drawn at several font sizes and scales.
    static std::map<juce::String, juce::Image> cache;
    const auto key = cluster + "|" + juce::String (pixelSize);
    if (const auto found = cache.find (key); found != cache.end())
        return found->second;

    // The whole cache is emptied once it holds more than 400 images, with no record of which were
    // used last. Those still needed are rendered again when next drawn.
    if (cache.size() > imageCacheLimit)
        cache.clear();
    auto image = renderCluster (cluster, pixelSize);
    if (image.isValid())
        image = cropToVisible (image);
    // An invalid image is stored as well, so a cluster that no emoji face has is not rendered
    // again at each repaint.
    cache.emplace (key, image);
    return image;
}

juce::Image renderCluster (const juce::String& cluster, int pixelSize)
{
    return EmojiRenderer::render (cluster, pixelSize);
}

} // namespace ravu::emoji
