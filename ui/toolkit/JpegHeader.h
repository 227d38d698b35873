#pragma once

#include <cstddef>

namespace ravu::ui
{

/** Readers of a JPEG file's header segments that never look outside the buffer they are given
    and need no decoder. Pure functions; any thread. */

/** The EXIF orientation 1..8 of the file's first EXIF block; 1 when there is none or it is
    malformed. */
int readExifOrientation (const void* data, size_t size);

/** The picture's width and height from its frame header; false when the header is missing or
    malformed (before the first frame header the file holds nothing but well-formed segments). */
bool readJpegSize (const void* data, size_t size, int& width, int& height);

} // namespace ravu::ui
