/*
 * Photo bytes pass a header check first, and only an accepted header leads to an image being
 * allocated and filled.
 */
#include "core/app/PhotoDecoder.h"

#include "core/base/ImageReader.h"

namespace ravu::core
{

namespace
{

bool acceptable (const ImageHeader& header, size_t size)
{
    // WebP is refused here although the header reader recognises it; other types are left to
    // mayDecode.
    if (header.type != ImageHeader::webp)
        return mayDecode (header, size);
    logUndecodable (header.type, "not a PNG or JPEG");
    return false;
}

} // namespace

bool PhotoDecoder::accepts (const void* data, size_t size)
{
    return acceptable (readImageHeader (data, size), size);
}

juce::Image PhotoDecoder::decode (const void* data, size_t size, int side)
{
    const auto header = readImageHeader (data, size);
    if (! acceptable (header, size))
        return {};

    const auto at = decodeSizeFor (header, side);
    // The pixels start uncleared, so a failed read must return a null image rather than this one.
    juce::Image image (juce::Image::ARGB, (int) at.width, (int) at.height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    return readImagePixels (data, size, header, at, pixels.data, (size_t) pixels.lineStride) ? image : juce::Image();
}

} // namespace ravu::core
