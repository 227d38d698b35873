// The decoders of photos from outside on arbitrary bytes: the photo cache's (PhotoDecoder: PNG and
// JPEG through our own reader over libpng and libjpeg) and the upload's WebP decoder (libwebp).
// Neither may leave its buffer (AddressSanitizer watches) or let a library error escape; a picture
// that decodes has exactly the size its header claims, within the header's limits.
#include "core/app/PhotoDecoder.h"
#include "core/base/ImageHeader.h"
#include "ui/toolkit/PhotoUpload.h"

using ravu::core::ImageHeader;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto header = ravu::core::readImageHeader (data, size);
    // Only the time a decode takes grows with the claimed size; the limits are the header's own target's.
    if ((double) header.width * (double) header.height > 1024.0 * 1024.0)
        return 0;

    const auto image = header.type == ImageHeader::webp ? ravu::ui::decodeWebp (data, size)
                                                        : ravu::core::PhotoDecoder::decode (data, size);
    if (! image.isValid())
        return 0;
    if (header.type == ImageHeader::webp ? ! ImageHeader::sizeAcceptable (image.getWidth(), image.getHeight())
                                         : (! header.acceptable() || image.getWidth() != header.width || image.getHeight() != header.height))
        __builtin_trap();
    return 0;
}
