#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::test
{

/** How two drawings of the same size compare. Drawing here is deterministic (embedded fonts,
    Xvfb, fixed seeds), so the bounds are tight: a pixel differs when a channel moves by more than
    the bounds' channelTolerance, and a tile of tileSize x tileSize pixels differs when more than
    tilePixels of its pixels do. One tile is enough to fail, so a vanished line, a grey taken for a close
    grey or a one-pixel move shows wherever it is, however large the picture. */
struct PictureComparison
{
    static constexpr int tileSize = 16;

    struct Bounds
    {
        int channelTolerance = 6;
        int tilePixels = 6;
        /** Pixels here are not compared: for a text that changes with the calendar day, which
            the test then checks by its text. */
        juce::Rectangle<int> leftOut {};
    };
    /** For a window under a real window manager, whose focus arrives when it will: a field's
        focus ring and caret pass, a vanished block of text still fails. */
    static const Bounds focusMayVary;

    int differingPixels = 0;
    int differingTiles = 0;
    juce::Rectangle<int> firstTile;   // the first differing tile, rows first

    bool matches() const { return differingTiles == 0; }
};

inline const PictureComparison::Bounds PictureComparison::focusMayVary { 32, 48 };

inline bool pixelsDiffer (juce::Colour a, juce::Colour b, int t = PictureComparison::Bounds().channelTolerance)
{
    return std::abs (a.getRed() - b.getRed()) > t || std::abs (a.getGreen() - b.getGreen()) > t
           || std::abs (a.getBlue() - b.getBlue()) > t || std::abs (a.getAlpha() - b.getAlpha()) > t;
}

/** Compares two images of the same size tile by tile. */
inline PictureComparison comparePictures (const juce::Image& image, const juce::Image& expected,
                                          PictureComparison::Bounds bounds = {})
{
    PictureComparison result;
    const int s = PictureComparison::tileSize;
    for (int ty = 0; ty < image.getHeight(); ty += s)
        for (int tx = 0; tx < image.getWidth(); tx += s)
        {
            const auto tile = juce::Rectangle<int> (tx, ty, s, s).getIntersection (image.getBounds());
            int differing = 0;
            for (int y = tile.getY(); y < tile.getBottom(); ++y)
                for (int x = tile.getX(); x < tile.getRight(); ++x)
                    differing += ! bounds.leftOut.contains (x, y) && pixelsDiffer (image.getPixelAt (x, y), expected.getPixelAt (x, y), bounds.channelTolerance) ? 1 : 0;
            result.differingPixels += differing;
            if (differing > bounds.tilePixels && result.differingTiles++ == 0)
                result.firstTile = tile;
        }
    return result;
}

inline juce::Image referencePicture (const juce::String& path)
{
    const auto root = juce::File (juce::SystemStats::getEnvironmentVariable ("RAVU_TEST_SOURCE_DIR", {})).getChildFile ("tests");
    return juce::ImageFileFormat::loadFrom (root.getChildFile (path + ".png"));
}

/** Whether the image matches the committed reference tests/<path>.png, without reporting: for a
    picture that may be caught in one state of a blink. */
inline bool matchesPicture (const juce::Image& image, const juce::String& path, PictureComparison::Bounds bounds = {})
{
    const auto expected = referencePicture (path);
    return expected.isValid() && expected.getBounds() == image.getBounds() && comparePictures (image, expected, bounds).matches();
}

/** Compares a drawn image with the committed reference tests/<path>.png by comparePictures.
    On a mismatch (or without a reference) the new picture is saved beside the reference as
    <path>.new.png for review. */
inline void expectMatchesPicture (const juce::Image& image, const juce::String& path, PictureComparison::Bounds bounds = {})
{
    const auto root = juce::File (juce::SystemStats::getEnvironmentVariable ("RAVU_TEST_SOURCE_DIR", {})).getChildFile ("tests");
    const auto fresh = root.getChildFile (path + ".new.png");

    const auto expected = referencePicture (path);
    const bool comparable = expected.isValid() && expected.getBounds() == image.getBounds();
    const auto comparison = comparable ? comparePictures (image, expected, bounds) : PictureComparison();
    if (comparable && comparison.matches())
    {
        fresh.deleteFile();
        return;
    }
    juce::PNGImageFormat png;
    fresh.deleteFile();
    if (auto out = fresh.createOutputStream())
        png.writeImageToStream (image, *out);
    ADD_FAILURE() << path << ": "
                  << (comparable ? juce::String (comparison.differingTiles) + " tiles (" + juce::String (comparison.differingPixels)
                                       + " pixels) differ, the first at " + comparison.firstTile.toString()
                                 : juce::String ("no comparable reference"))
                  << "; the new picture is " << fresh.getFullPathName();
}

} // namespace ravu::test
