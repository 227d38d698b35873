// The picture header reader on arbitrary bytes: it must stay inside the buffer (AddressSanitizer
// watches), always answer an orientation from 1 to 8, a size the header's fields can hold, and
// accept only sizes within its limits.
#include "core/base/ImageHeader.h"

#include <cstdint>
#include <cstdlib>

using ravu::core::ImageHeader;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const int orientation = ravu::core::readExifOrientation (data, size);
    if (orientation < 1 || orientation > 8)
        std::abort();
    const auto header = ravu::core::readImageHeader (data, size);
    if (header.width < 0 || header.width > UINT32_MAX || header.height < 0 || header.height > UINT32_MAX)
        std::abort();
    if (header.type == ImageHeader::unknown && (header.width != 0 || header.height != 0))
        std::abort();
    if (header.acceptable() && (header.width > ImageHeader::maxSide || header.height > ImageHeader::maxSide
                                || header.width * header.height > ImageHeader::maxPixels))
        std::abort();
    return 0;
}
