#include "core/app/PhotoDecoder.h"

#include "core/base/ImageHeader.h"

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

    auto image = juce::ImageFileFormat::loadFrom (data, size);
    if (image.isValid() && (image.getWidth() != header.width || image.getHeight() != header.height))
        return {}; // the decoder read another frame than the header we checked

    return image;
}

} // namespace ravu::core
