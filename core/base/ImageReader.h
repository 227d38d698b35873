#pragma once

#include "core/base/ImageHeader.h"

namespace ravu::core
{

/** The size a picture is decoded at: `eighths`/8 of its claimed size on each side, rounded up as
    libjpeg rounds it. */
struct DecodeSize
{
    int eighths = 8;
    int64_t width = 0, height = 0;
};

/** Where a picture is never drawn larger than `side` pixels on a side: for a JPEG the smallest of
    libjpeg's scales n/8 that leaves each side at least `side` long (or whole, where it is
    shorter); for anything else, or a side of 0, the whole size. Pure. */
DecodeSize decodeSizeFor (const ImageHeader& header, int64_t side);

/** Whether a decoder may be given the picture whose `size` bytes `header` describes: acceptable()
    and carriedBy (size). False with a line in the run log otherwise, so a caller checks this
    before it allocates the pixels. Any thread. */
[[nodiscard]] bool mayDecode (const ImageHeader& header, size_t size);

/** The run log's line for a picture that is refused or does not decode:
    "그림을 풀 수 없음 (<kind>): <why>". Any thread. */
void logUndecodable (ImageHeader::Type type, const char* why);

/** Decodes a PNG (libpng) or JPEG (libjpeg) picture from outside into premultiplied 32-bit
    pixels in the framework's ARGB layout (B, G, R, A in memory): `at.height` rows of `at.width`
    pixels, `lineStride` bytes apart, starting at `pixels`. `header` is what readImageHeader says
    of these bytes and must pass mayDecode; `at` is decodeSizeFor of it. Every error of either
    library ends inside this call, where the framework's own loaders let a damaged file's error
    jump into a frame that has already returned. False, with a line in the run log, for a
    picture that is refused, does not decode, whose decoder sees another size than the header,
    or of another kind; the pixels are then undefined. Any thread. */
[[nodiscard]] bool readImagePixels (const void* data, size_t size, const ImageHeader& header, const DecodeSize& at,
                                   uint8_t* pixels, size_t lineStride);

} // namespace ravu::core
