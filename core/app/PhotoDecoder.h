#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace ravu::core
{

/** Turns downloaded or cached photo bytes into an image, refusing what is not a JPEG or PNG of
    sane size. The size claimed by the header is checked before anything is decoded, so a small
    body cannot make the decoder allocate a huge picture. Pure; any thread. */
class PhotoDecoder
{
public:
    static constexpr int maxSide = 8192;
    static constexpr int64_t maxPixels = 4096 * 4096;

    /** Width and height from a JPEG frame header or a PNG IHDR; none for anything else. */
    static std::optional<juce::Point<int>> claimedSize (const void* data, size_t size);

    /** The decoded image, or a null image for a body that is refused or does not decode. */
    static juce::Image decode (const void* data, size_t size);
    static juce::Image decode (const juce::MemoryBlock& bytes) { return decode (bytes.getData(), bytes.getSize()); }
};

} // namespace ravu::core
