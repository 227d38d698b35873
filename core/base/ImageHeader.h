#pragma once

#include <cstddef>
#include <cstdint>

namespace ravu::core
{

/** What a picture file's header says: its kind and the size it claims, read without a decoder
    and never outside the buffer given. Every decoder of pictures from outside asks `acceptable`
    first, so a small file cannot make it allocate a huge picture. Plain C++; pure; any thread. */
struct ImageHeader
{
    enum Type
    {
        unknown = 0,
        jpeg,
        png,
        webp
    };

    /** The largest picture any decoder is given: 16384 pixels on a side and 64 million pixels
        in all (256 MiB decoded). */
    static constexpr int64_t maxSide = 16384;
    static constexpr int64_t maxPixels = 64 * 1024 * 1024;

    Type type = unknown;
    /** The claimed size; 0 x 0 when the header that holds it is missing or malformed. */
    int64_t width = 0, height = 0;

    /** The most pixels a JPEG may claim per byte of its file. Huffman coding spends at least a
        bit on every 8 x 8 block, so no JPEG short of an arithmetic-coded one of a single colour
        comes near; libjpeg decodes a scan that ends early as grey, so without this a few hundred
        bytes could claim a picture of 64 million pixels and have it decoded whole. */
    static constexpr int64_t maxJpegPixelsPerByte = 1024;

    /** Whether a picture of this size may be decoded: 1 to maxSide on each side, maxPixels in all. */
    static bool sizeAcceptable (int64_t width, int64_t height);
    bool acceptable() const { return type != unknown && sizeAcceptable (width, height); }

    /** Whether a file of `bytes` bytes can carry the claimed size: always for PNG and WebP, whose
        decoders stop with an error where the data ends; for a JPEG, maxJpegPixelsPerByte. */
    bool carriedBy (size_t bytes) const;
};

/** The kind from the first bytes (a JPEG begins FF D8 FF, a PNG with its signature, a WebP
    "RIFF" and "WEBP") and the size from the JPEG's first frame header (only well-formed
    segments before it), the PNG's IHDR chunk or the WebP's VP8, VP8L or VP8X chunk. */
ImageHeader readImageHeader (const void* data, size_t size);

/** The EXIF orientation 1..8 of a JPEG's first EXIF block; 1 when there is none or it is
    malformed. */
int readExifOrientation (const void* data, size_t size);

} // namespace ravu::core
