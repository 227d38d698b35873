#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::test
{

/** How many pixels of two images of the same size differ by more than 32 in a channel. */
inline int differingPixels (const juce::Image& image, const juce::Image& expected)
{
    int differing = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto a = image.getPixelAt (x, y), b = expected.getPixelAt (x, y);
            if (std::abs (a.getRed() - b.getRed()) > 32 || std::abs (a.getGreen() - b.getGreen()) > 32
                || std::abs (a.getBlue() - b.getBlue()) > 32 || std::abs (a.getAlpha() - b.getAlpha()) > 32)
                ++differing;
        }
    return differing;
}

/** Compares a drawn image with the committed reference tests/<path>.png: at most 0.5 % of the
    pixels may differ by more than 32 in a channel. On a mismatch (or without a reference) the
    new picture is saved beside the reference as <path>.new.png for review. */
inline void expectMatchesPicture (const juce::Image& image, const juce::String& path)
{
    const auto root = juce::File (juce::SystemStats::getEnvironmentVariable ("RAVU_TEST_SOURCE_DIR", {})).getChildFile ("tests");
    const auto reference = root.getChildFile (path + ".png");
    const auto fresh = root.getChildFile (path + ".new.png");

    const auto expected = juce::ImageFileFormat::loadFrom (reference);
    const bool comparable = expected.isValid() && expected.getBounds() == image.getBounds();
    const int differing = comparable ? differingPixels (image, expected) : 0;
    const bool matches = comparable && differing * 200 <= image.getWidth() * image.getHeight();
    if (matches)
    {
        fresh.deleteFile();
        return;
    }
    juce::PNGImageFormat png;
    fresh.deleteFile();
    if (auto out = fresh.createOutputStream())
        png.writeImageToStream (image, *out);
    ADD_FAILURE() << path << ": " << (comparable ? juce::String (differing) + " pixels differ" : juce::String ("no comparable reference"))
                  << "; the new picture is " << fresh.getFullPathName();
}

} // namespace ravu::test
