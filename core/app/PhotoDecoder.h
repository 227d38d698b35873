#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ravu::core
{

/** Turns downloaded or cached photo bytes into an image, refusing what is not a JPEG or PNG
    whose header claims a size a decoder may be given (ImageHeader's limits). The header is
    checked before anything is decoded, by our own reader (readImagePixels), never the
    framework's loaders. Pure; any thread. */
class PhotoDecoder
{
public:
    /** Whether the header names a JPEG or PNG that may be decoded; nothing is decoded. */
    static bool accepts (const void* data, size_t size);
    static bool accepts (const juce::MemoryBlock& bytes) { return accepts (bytes.getData(), bytes.getSize()); }

    /** The decoded image (premultiplied ARGB), or a null image for a body that is refused or
        does not decode. */
    static juce::Image decode (const void* data, size_t size);
    static juce::Image decode (const juce::MemoryBlock& bytes) { return decode (bytes.getData(), bytes.getSize()); }
};

} // namespace ravu::core
