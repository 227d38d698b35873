#pragma once

#include "core/base/ImageHeader.h"

namespace ravu::core
{

/** Decodes a PNG (libpng) or JPEG (libjpeg) picture from outside into premultiplied 32-bit
    pixels in the framework's ARGB layout (B, G, R, A in memory): `header.height` rows of
    `header.width` pixels, `lineStride` bytes apart, starting at `pixels`. `header` is what
    readImageHeader says of these bytes and must be acceptable(). Every error of either library
    ends inside this call, where the framework's own loaders let a damaged file's error jump
    into a frame that has already returned. False, with a line in the run log, for a picture
    that does not decode, whose decoder sees another size than the header, or of another kind;
    the pixels are then undefined. Any thread. */
bool readImagePixels (const void* data, size_t size, const ImageHeader& header, uint8_t* pixels, size_t lineStride);

} // namespace ravu::core
