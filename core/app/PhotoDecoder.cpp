#include "core/app/PhotoDecoder.h"

#include "core/base/ImageReader.h"

namespace ravu::core
{

namespace
{

bool acceptable (const ImageHeader& header)
{
    return (header.type == ImageHeader::jpeg || header.type == ImageHeader::png) && header.acceptable();
}

} // namespace

bool PhotoDecoder::accepts (const void* data, size_t size)
{
    return acceptable (readImageHeader (data, size));
}

juce::Image PhotoDecoder::decode (const void* data, size_t size)
{
    const auto header = readImageHeader (data, size);
    if (! acceptable (header))
        return {};

    juce::Image image (juce::Image::ARGB, (int) header.width, (int) header.height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    return readImagePixels (data, size, header, pixels.data, (size_t) pixels.lineStride) ? image : juce::Image();
}

} // namespace ravu::core
