#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ravu::core
{

/** Turns downloaded or cached photo bytes into an image, refusing what is not a JPEG or PNG
    whose header claims a size a decoder may be given (ImageHeader's limits, and no more pixels
    than its bytes can carry), with a line in the run log. The header is checked before
    anything is decoded, by our own reader (readImagePixels), never the framework's loaders.
    Pure apart from the log; any thread. */
class PhotoDecoder
{
public:
    /** Whether the header names a JPEG or PNG that may be decoded; nothing is decoded. False,
        with a line in the run log, for anything else. */
    static bool accepts (const void* data, size_t size);
    static bool accepts (const juce::MemoryBlock& bytes) { return accepts (bytes.getData(), bytes.getSize()); }

    /** The decoded image (premultiplied ARGB), or a null image for a body that is refused or
        does not decode. A JPEG that is never drawn larger than `side` pixels on a side is
        decoded at the smallest of libjpeg's scales that still covers that (decodeSizeFor), so
        the image may be somewhat larger; a side of 0 decodes it whole. */
    static juce::Image decode (const void* data, size_t size, int side = 0);
    static juce::Image decode (const juce::MemoryBlock& bytes, int side = 0) { return decode (bytes.getData(), bytes.getSize(), side); }
};

} // namespace ravu::core
