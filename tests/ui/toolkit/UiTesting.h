#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ravu::test
{

/** Paints into a fresh white ARGB image of the given size. */
inline juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    paint (g);
    return image;
}

/** The bounds of the pixels that differ from white, and how many there are. */
struct Ink
{
    juce::Rectangle<int> bounds;
    int pixels = 0;
};

inline Ink inkOf (const juce::Image& image)
{
    Ink ink;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (data.getPixelColour (x, y) != juce::Colours::white)
            {
                ++ink.pixels;
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                ink.bounds = ink.bounds.isEmpty() ? pixel : ink.bounds.getUnion (pixel);
            }
    return ink;
}

} // namespace ravu::test
