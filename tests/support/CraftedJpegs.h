#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ravu::test
{

inline juce::MemoryBlock jpegOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A picture with colour, edges and gradients in every part, so that it compresses as a photo. */
inline juce::Image photoLike (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Graphics g (image);
    g.setGradientFill ({ juce::Colours::orange, 0.0f, 0.0f, juce::Colours::darkblue, (float) width, (float) height, false });
    g.fillAll();
    juce::Random random (7);
    for (int i = 0; i < 400; ++i)
    {
        g.setColour (juce::Colour (random.nextInt()).withAlpha (0.6f));
        g.fillEllipse ((float) random.nextInt (width), (float) random.nextInt (height),
                       (float) (8 + random.nextInt (juce::jmax (1, width / 8))), (float) (8 + random.nextInt (juce::jmax (1, height / 8))));
    }
    return image;
}

/** The JPEG whose first frame header claims another size. */
inline juce::MemoryBlock withClaimedSize (juce::MemoryBlock jpeg, int width, int height)
{
    auto* p = static_cast<uint8_t*> (jpeg.getData());
    for (size_t i = 2; i + 9 < jpeg.getSize(); ++i)
        if (p[i] == 0xff && p[i + 1] == 0xc0)
        {
            p[i + 5] = uint8_t (height >> 8); p[i + 6] = uint8_t (height);
            p[i + 7] = uint8_t (width >> 8); p[i + 8] = uint8_t (width);
            break;
        }
    return jpeg;
}

/** A JPEG from outside and the size a decoder for a picture drawn at most 256 pixels on a side
    makes of it; 0 x 0 where it is refused. */
struct CraftedJpeg
{
    const char* what;
    juce::MemoryBlock bytes;
    int width, height;
};

/** The JPEGs that a small file claiming a huge picture, a large real photo and a cut one give. */
inline std::vector<CraftedJpeg> craftedJpegs()
{
    const auto photo = jpegOf (photoLike (3000, 2000));
    const auto cut = [&photo] (size_t size) { return juce::MemoryBlock (photo.getData(), size); };
    juce::Image flat (juce::Image::RGB, 4096, 4096, false);
    flat.clear (flat.getBounds(), juce::Colours::white);
    return {
        { "a JPEG of some 700 bytes claiming 7746 x 7746", withClaimedSize (jpegOf (photoLike (32, 24)), 7746, 7746), 0, 0 },
        { "a 3000 x 2000 photo", photo, 750, 500 },
        { "the photo cut to half its bytes", cut (photo.getSize() / 2), 750, 500 },
        { "the photo cut to its first 2000 bytes", cut (2000), 0, 0 },
        { "a white 4096 x 4096 picture", jpegOf (flat), 512, 512 },
        { "a 40 x 20 photo", jpegOf (photoLike (40, 20)), 40, 20 },
        { "a 8200 x 4 photo", jpegOf (photoLike (8200, 4)), 7175, 4 },
    };
}

} // namespace ravu::test
