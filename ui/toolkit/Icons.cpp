/*
 * Draws the toolkit's icons from SVG sources and the sprout mark from its own paths. An icon's
 * source gets its colour written in, is parsed into a drawable and kept in a cache, then is fitted
 * into the target area. The sprout mark is instead rendered to a bitmap at the physical pixel
 * size, cached by that size, and its measuring functions use the same paths and stroke width as
 * its rendering. Both caches are unlocked statics, so their callers must share one thread.
 */
#include "ui/toolkit/Icons.h"

#include "ui/toolkit/Palette.h"
#include "ui/toolkit/Parts.h"
#include "ui/toolkit/ReducedMotion.h"

#include <map>
#include <utility>

namespace ravu::ui
{
namespace
{

struct IconSource
{
    const char* viewBox;
    const char* body;
};

#include "ui/toolkit/IconSources.inc"

constexpr float sproutStroke = 1.7f;
// Wider than sproutStroke by 2.2 grid units, half of it on each side of the outline, so a gap of
// 1.1 units stays clear around the right leaf.
constexpr float sproutKnockOutStroke = 3.9f;
constexpr float sproutGrid = 24.0f;

struct SproutPaths
{
    juce::Path leftLeaf, rightLeaf, stem;
};

// Paths in units of the 24-unit sproutGrid, parsed on first use; callers scale them to their own
// size.
const SproutPaths& sproutPaths()
{
    static const SproutPaths paths {
        juce::Drawable::parseSVGPath ("M12.00 14.40C8.49 17.22 4.45 14.74 3.40 10.60C6.91 9.17 11.42 10.59 12.00 14.40z"),
        juce::Drawable::parseSVGPath ("M12.00 14.40C11.41 9.97 16.00 6.82 20.40 7.20C20.37 11.93 16.61 16.04 12.00 14.40z"),
        juce::Drawable::parseSVGPath ("M12 14.4c.5 1.8.4 3.6-.2 5.6"),
    };
    return paths;
}

juce::PathStrokeType sproutStrokeType (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

} // namespace

IconSvg iconSvg (Icon icon)
{
    const auto index = (size_t) icon;
    // An index past the table gives an empty drawing with a valid view box, so the size arithmetic
    // in drawIcon still holds.
    if (index >= std::size (iconSources))
        return { "0 0 12 12", {} };
    return { iconSources[index].viewBox, iconSources[index].body };
}

// The cache owns the drawable and never drops an entry, so the returned pointer stays valid while
// later icons are added. A source that fails to parse is stored as null and not tried again. Each
// distinct colour adds an entry, which makes a continuously animated colour costly.
const juce::Drawable* iconDrawable (Icon icon, juce::Colour colour)
{
    static std::map<std::pair<int, juce::uint32>, std::unique_ptr<juce::Drawable>> cache;
    const auto key = std::make_pair ((int) icon, colour.getARGB());
    if (const auto found = cache.find (key); found != cache.end())
        return found->second.get();

    const auto svg = iconSvg (icon);
    // Only the RGB part replaces {C}; the alpha is set on the whole drawable below. Colour
    // 0x80ff0000 becomes #FF0000 with an alpha of about 0.5.
    const auto text = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + svg.viewBox + "\">"
                    + svg.body.replace ("{C}", "#" + colour.toDisplayString (false)) + "</svg>";
    std::unique_ptr<juce::Drawable> drawable;
    if (auto xml = juce::parseXML (text))
        drawable = juce::Drawable::createFromSVG (*xml);
    if (drawable != nullptr && ! colour.isOpaque())
        drawable->setAlpha (colour.getFloatAlpha());
    return cache.emplace (key, std::move (drawable)).first->second.get();
}

void drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour, float rotation)
{
    const auto* drawable = iconDrawable (icon, colour);
    if (drawable == nullptr)
        return;

    juce::StringArray box;
    box.addTokens (iconSvg (icon).viewBox, " ", {});
    // The view box reads "x y width height", so tokens 2 and 3 are the size. A missing token reads
    // as 0 and ends the drawing before the divisions below.
    const float width = box[2].getFloatValue(), height = box[3].getFloatValue();
    if (width <= 0.0f || height <= 0.0f)
        return;

    // The smaller ratio keeps the whole icon inside without distortion: a 12 x 12 icon in a 24 x
    // 18 area scales by min(1.5, 2) = 1.5 to 18 x 18, leaving 3 on the left and right.
    const float scale = juce::jmin (area.getHeight() / height, area.getWidth() / width);
    const auto centre = area.getCentre();
    auto transform = juce::AffineTransform::scale (scale)
                         .translated (centre.x - width * scale * 0.5f, centre.y - height * scale * 0.5f);
    // Applied after the centring, so the icon turns about the middle of the area; the angle is in
    // radians.
    if (rotation != 0.0f)
        transform = transform.rotated (rotation, centre.x, centre.y);
    // The colour's alpha lives on the drawable, which its own painting leaves out.
    drawable->draw (g, drawable->getAlpha(), transform);
}

std::optional<Icon> reviewTagIcon (const juce::String& tagId)
{
    static const std::pair<const char*, Icon> tags[] = {
        { "steady_tempo", Icon::metronome },     { "good_setup", Icon::mixer },
        { "kind", Icon::heart },                 { "comfortable_vibe", Icon::sun },
        { "welcomes_newcomers", Icon::sprout },  { "play_again", Icon::refresh },
        { "latency", Icon::history },            { "audio_dropouts", Icon::pulse },
        { "too_loud", Icon::volume },            { "uncomfortable_vibe", Icon::cloud },
        { "leaves_silently", Icon::signOut },
    };
    for (const auto& [id, icon] : tags)
        if (tagId == id)
            return icon;
    return std::nullopt;
}

// The order of the steps matters: the left leaf is painted first, the gap is cut out of it, and
// the right leaf and stem go on top uncut. With knockOut false the leaves meet without a gap.
juce::Image renderSproutImage (int size, bool knockOut)
{
    const int n = juce::jmax (1, size);
    const float c = (float) n / sproutGrid;
    const auto scale = juce::AffineTransform::scale (c);
    const auto& paths = sproutPaths();

    juce::Image image (juce::Image::ARGB, n, n, true);
    {
        // The inner scope ends this Graphics, and with it its drawing, before the pixels are read
        // below.
        juce::Graphics g (image);
        g.setColour (palette::sprout);
        g.fillPath (paths.leftLeaf, scale);
        g.strokePath (paths.leftLeaf, sproutStrokeType (sproutStroke * c), scale);
    }

    if (knockOut)
    {
        juce::Image gap (juce::Image::ARGB, n, n, true);
        {
            juce::Graphics g (gap);
            g.setColour (juce::Colours::white);
            g.strokePath (paths.rightLeaf, sproutStrokeType (sproutKnockOutStroke * c), scale);
        }
        const juce::Image::BitmapData cut (gap, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (const float strokeAlpha = cut.getPixelColour (x, y).getFloatAlpha(); strokeAlpha > 0.0f)
                {
                    const auto colour = pixels.getPixelColour (x, y);
                    // Only the stroke's alpha counts, not its white. Scaling by what the stroke
                    // leaves uncovered keeps the cut's edge smooth: a pixel half covered by the
                    // stroke keeps half its alpha.
                    pixels.setPixelColour (x, y, colour.withAlpha (colour.getFloatAlpha() * (1.0f - strokeAlpha)));
                }
    }

    juce::Graphics g (image);
    g.setColour (palette::sprout);
    g.fillPath (paths.rightLeaf, scale);
    g.strokePath (paths.rightLeaf, sproutStrokeType (sproutStroke * c), scale);
    g.strokePath (paths.stem, sproutStrokeType (sproutStroke * c), scale);
    return image;
}

void drawSproutMark (juce::Graphics& g, juce::Rectangle<float> area)
{
    static std::map<int, juce::Image> cache;
    // The lower bound also keeps the divisions by k below away from zero.
    const float k = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.5f);
    // The size comes from the width alone, so the area is expected to be square. At k = 2 a width
    // of 20 gives a 40 px image, drawn at half scale.
    const int n = juce::jmax (1, juce::roundToInt (k * area.getWidth()));
    auto found = cache.find (n);
    if (found == cache.end())
        found = cache.emplace (n, renderSproutImage (n, true)).first;

    // Snaps the corner to a whole physical pixel so the bitmap is not blurred by resampling: at k
    // = 2 an x of 10.3 becomes 21 / 2 = 10.5.
    const float x = (float) juce::roundToInt (k * area.getX()) / k;
    const float y = (float) juce::roundToInt (k * area.getY()) / k;
    g.drawImageTransformed (found->second, juce::AffineTransform::scale (1.0f / k).translated (x, y));
}

// The bounds of the visible mark in grid units, strokes included, worked out once.
juce::Rectangle<float> sproutMarkBox()
{
    static const auto box = []
    {
        juce::Rectangle<float> bounds;
        const auto& paths = sproutPaths();
        for (const auto* path : { &paths.leftLeaf, &paths.rightLeaf, &paths.stem })
        {
            juce::Path stroked;
            sproutStrokeType (sproutStroke).createStrokedPath (stroked, *path);
            const auto part = stroked.getBounds();
            if (! part.isEmpty())
                bounds = bounds.isEmpty() ? part : bounds.getUnion (part);
        }
        return bounds;
    }();
    return box;
}

// Gives first the full square to pass to drawSproutMark, then the part of it the mark covers. The
// square is shifted left by the grid's empty margin so the visible mark starts exactly at x.
// Vertically the square is centred, not the mark: size 48 at centreY 30 puts its top at 6.
SproutMarkArea sproutMarkArea (float x, float centreY, float size)
{
    const float e = size / sproutGrid;
    const auto box = sproutMarkBox();
    return { { x - e * box.getX(), centreY - size * 0.5f, size, size },
             { x, centreY - size * 0.5f + e * box.getY(), e * box.getWidth(), e * box.getHeight() } };
}

void drawPartIcon (juce::Graphics& g, const juce::String& partId, juce::Rectangle<float> area, float size,
                   juce::Colour colour, int style)
{
    constexpr int otherPart = 5;
    const int index = parts::indexOf (partId);
    // An id that parts::indexOf doesn't know (a negative index) falls back to otherPart, as in
    // partLabel, so icon and label agree.
    parts::drawIcon (g, area, size, index < 0 ? otherPart : index, colour, style == 1);
}

juce::String partLabel (const juce::String& partId)
{
    constexpr int otherPart = 5;
    const int index = parts::indexOf (partId);
    return parts::labelAt (index < 0 ? otherPart : index);
}

void drawDiscordMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    static const juce::Path mark = juce::Drawable::parseSVGPath (discordMarkPath);
    g.setColour (colour);
    // Scaled with its proportions kept and centred, so an area of another shape leaves margins.
    g.fillPath (mark, mark.getTransformToScaleToFit (area, true, juce::Justification::centred));
}

bool prefersReducedMotion()
{
    return ReducedMotion::isRequested();
}

} // namespace ravu::ui
