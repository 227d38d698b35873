// The decoders of photos from outside on arbitrary bytes: the photo cache's (PhotoDecoder: PNG and
// JPEG through our own reader over libpng and libjpeg), the upload's WebP decoder (libwebp) and
// the whole preparation of a picked photo for upload.
// Neither may leave its buffer (AddressSanitizer watches) or let a library error escape; a picture
// that decodes has exactly the size its header claims at the scale it is decoded at, within the
// header's limits.
#include "core/app/PhotoDecoder.h"
#include "core/base/ImageReader.h"
#include "ui/toolkit/PhotoUpload.h"

using ravu::core::ImageHeader;

namespace
{

/** A side a JPEG is drawn at, as an avatar is. */
constexpr int drawnSide = 48;

bool decodedAsClaimed (const ImageHeader& header, const juce::Image& image, int side)
{
    const auto at = ravu::core::decodeSizeFor (header, side);
    return header.acceptable() && image.getWidth() == at.width && image.getHeight() == at.height;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto header = ravu::core::readImageHeader (data, size);
    // A JPEG decoded scaled takes little time and memory whatever it claims within what its bytes carry.
    if (header.type == ImageHeader::jpeg)
    {
        const auto drawn = ravu::core::PhotoDecoder::decode (data, size, drawnSide);
        if (drawn.isValid() && ! decodedAsClaimed (header, drawn, drawnSide))
            __builtin_trap();
    }

    // Only the time a whole decode takes grows with the claimed size; the limits are the header's own target's.
    if ((double) header.width * (double) header.height > 1024.0 * 1024.0)
        return 0;

    // A picture the user picks for upload: a square preview, turned as its EXIF block says, written as JPEG.
    if (const auto prepared = ravu::ui::preparePhotoBytes (data, size);
        prepared.error == ravu::ui::PreparedPhoto::ready
        && (prepared.image.getWidth() != prepared.image.getHeight() || prepared.bytes.isEmpty()))
        __builtin_trap();

    const auto image = header.type == ImageHeader::webp ? ravu::ui::decodeWebp (data, size)
                                                        : ravu::core::PhotoDecoder::decode (data, size);
    if (! image.isValid())
        return 0;
    if (header.type == ImageHeader::webp ? ! ImageHeader::sizeAcceptable (image.getWidth(), image.getHeight())
                                         : ! decodedAsClaimed (header, image, 0))
        __builtin_trap();
    return 0;
}
