// The JPEG header readers on arbitrary bytes: they must stay inside the buffer (AddressSanitizer
// watches) and always answer an orientation from 1 to 8 and a size that fits 16 bits.
#include "ui/toolkit/JpegHeader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const int orientation = ravu::ui::readExifOrientation (data, size);
    if (orientation < 1 || orientation > 8)
        std::abort();
    int width = -1, height = -1;
    if (ravu::ui::readJpegSize (data, size, width, height) && (width < 0 || width > 65535 || height < 0 || height > 65535))
        std::abort();
    return 0;
}
