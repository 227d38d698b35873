/*
 * Decodes WebP bytes into a framework image through libwebp. The header is read first, so the
 * dimensions are checked before any pixels are allocated. A failure at any stage is logged and
 * comes back as a null image.
 */
#include "ui/toolkit/PhotoUpload.h"

#include "core/base/ImageReader.h"

#include <webp/decode.h>

#include <limits>

namespace ravu::ui
{
namespace
{

/** libwebp's status codes in order, as the log tells them. */
const char* statusText (VP8StatusCode status)
{
    const char* const texts[] = { "ok", "out of memory", "invalid parameter", "bitstream error", "unsupported feature",
                                  "suspended", "aborted", "not enough data" };
    // The cast also turns a negative status into a huge index, which falls through to the unknown
    // text.
    return (size_t) status < std::size (texts) ? texts[status] : "unknown error";
}

juce::Image refused (const char* why)
{
    core::logUndecodable (core::ImageHeader::webp, why);
    return {};
}

} // namespace

juce::Image decodeWebp (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > (size_t) std::numeric_limits<int>::max())
        return refused ("no bytes or too many");

    WebPDecoderConfig config;
    // Must come before any other use of the config, which is uninitialised until then.
    if (! WebPInitDecoderConfig (&config))
        return refused ("library version mismatch");
    if (const auto status = WebPGetFeatures (static_cast<const uint8_t*> (data), size, &config.input); status != VP8_STATUS_OK)
        return refused (statusText (status));
    const int width = config.input.width, height = config.input.height;
    if (! core::ImageHeader::sizeAcceptable (width, height))
        return refused ("not a picture of an acceptable size");

    // Straight into the image's own pixels: premultiplied B, G, R, A is the framework's ARGB layout.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    VP8StatusCode status = VP8_STATUS_OK;
    {
        // The scope ends the pixel access before the image is returned.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        config.output.colorspace = MODE_bgrA;
        // Makes libwebp write into the image's memory instead of allocating its own, within the
        // stride and size given: a stride of 400 over 100 rows allows 40000 bytes.
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = pixels.data;
        config.output.u.RGBA.stride = pixels.lineStride;
        config.output.u.RGBA.size = (size_t) pixels.lineStride * (size_t) height;
        status = WebPDecode (static_cast<const uint8_t*> (data), size, &config);
    }
    // Leaves the external pixels alone, as they belong to the image.
    WebPFreeDecBuffer (&config.output);
    // A failed decode may have filled some rows, so the partial image is dropped.
    return status == VP8_STATUS_OK ? image : refused (statusText (status));
}

} // namespace ravu::ui
