#include "ui/toolkit/PhotoUpload.h"

#include <webp/decode.h>

#include <limits>

namespace ravu::ui
{

juce::Image decodeWebp (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > (size_t) std::numeric_limits<int>::max())
        return {};

    WebPDecoderConfig config;
    if (! WebPInitDecoderConfig (&config)
        || WebPGetFeatures (static_cast<const uint8_t*> (data), size, &config.input) != VP8_STATUS_OK)
        return {};
    const int width = config.input.width, height = config.input.height;
    if (! core::ImageHeader::sizeAcceptable (width, height))
        return {};

    // Straight into the image's own pixels: premultiplied B, G, R, A is the framework's ARGB layout.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    bool decoded = false;
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        config.output.colorspace = MODE_bgrA;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = pixels.data;
        config.output.u.RGBA.stride = pixels.lineStride;
        config.output.u.RGBA.size = (size_t) pixels.lineStride * (size_t) height;
        decoded = WebPDecode (static_cast<const uint8_t*> (data), size, &config) == VP8_STATUS_OK;
    }
    WebPFreeDecBuffer (&config.output);
    return decoded ? image : juce::Image();
}

} // namespace ravu::ui
