#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Colour emoji in user-written text: finding emoji clusters, a small layout of plain and emoji
    runs that wraps at spaces (CJK ideographs anywhere), drawing the emoji runs as cached colour images, and
    a typeface wrapper that gives each cluster a fixed 1.2-em advance in the framework's own text
    machinery. Indices are code-point indices. Message thread only. */
namespace ravu::emoji
{

/** A link span of the link-aware blocks: code-point indices, end exclusive. */
struct LinkSpan
{
    int begin = 0;
    int end = 0;
};

/** An emoji cluster of a text: its code-point indices (end exclusive) and its characters. */
struct Cluster
{
    int begin = 0;
    int end = 0;
    juce::String text;
};

/** The text's emoji clusters in order, from one pass over its code points. */
std::vector<Cluster> clustersOf (const juce::String& text);

struct Layout
{
    struct Run
    {
        juce::String text;
        bool isEmoji = false;
        float x = 0.0f;
        float width = 0.0f;
        int start = 0;
    };

    struct Line
    {
        std::vector<Run> runs;
        float width = 0.0f;
    };

    std::vector<Line> lines;

    /** Font height + (lines - 1) x max (font height, lineHeight); 0 without lines. */
    float height (const juce::Font& font, float lineHeight) const;

    /** The span under the point as drawLayout() would draw it, or -1 (at once without spans). */
    int spanAt (const juce::Font& font, juce::Rectangle<float> area, float lineHeight, juce::Justification justification,
                const std::vector<LinkSpan>& spans, juce::Point<float> point) const;
};

/** Wraps at maxWidth; maxWidth <= 0 gives one line with line breaks as spaces. */
Layout layoutText (const juce::String& text, const juce::Font& font, float maxWidth);

void drawLayout (juce::Graphics& g, const Layout& layout, const juce::Font& font, juce::Colour colour,
                 juce::Rectangle<float> area, float lineHeight, juce::Justification justification,
                 const std::vector<LinkSpan>& spans, juce::Colour linkColour);

/** The face wrapped so that emoji clusters take 1.2 em and draw nothing; null for null. */
juce::Typeface::Ptr makeEmojiAware (juce::Typeface::Ptr typeface);

/** The cluster's image at the pixel size, cropped to its visible pixels, from a process-wide cache
    of at most a little over 400 entries (emptied whole when full); null when it cannot be drawn. */
juce::Image clusterImage (const juce::String& cluster, int pixelSize);

/** The cluster drawn in colour on a transparent 4s x 2s canvas, or a null image. */
juce::Image renderCluster (const juce::String& cluster, int pixelSize);

/** Draws one cluster in a run as drawLayout() does: its image, or where it has none (no emoji face
    has it) the cluster in the font's text face, centred in the run. */
void drawCluster (juce::Graphics& g, const juce::String& cluster, const juce::Font& font, float runX,
                  float runWidth, float baselineY);

} // namespace ravu::emoji
