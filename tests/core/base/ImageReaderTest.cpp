#include "core/base/ImageReader.h"

#include <gtest/gtest.h>

namespace ravu::core
{
namespace
{

TEST (ImageReader, DecodesAJpegAtTheSmallestScaleThatStillCoversTheSideDrawn)
{
    struct Case
    {
        ImageHeader::Type type;
        int64_t width, height, side;
        int eighths;
        int64_t decodedWidth, decodedHeight;
    };
    const Case cases[] = {
        { ImageHeader::jpeg, 3000, 2000, 256, 2, 750, 500 },
        { ImageHeader::jpeg, 4096, 4096, 256, 1, 512, 512 },
        { ImageHeader::jpeg, 2048, 2048, 256, 1, 256, 256 },
        { ImageHeader::jpeg, 2040, 2040, 256, 2, 510, 510 },
        { ImageHeader::jpeg, 257, 257, 256, 8, 257, 257 },
        { ImageHeader::jpeg, 7, 9, 4, 4, 4, 5 },
        { ImageHeader::jpeg, 40, 20, 256, 8, 40, 20 },
        { ImageHeader::jpeg, 8200, 4, 256, 7, 7175, 4 },
        { ImageHeader::jpeg, 3000, 2000, 0, 8, 3000, 2000 },
        { ImageHeader::png, 3000, 2000, 256, 8, 3000, 2000 },
    };
    for (const auto& c : cases)
    {
        const auto at = decodeSizeFor ({ c.type, c.width, c.height }, c.side);
        EXPECT_EQ (at.eighths, c.eighths) << c.width << " x " << c.height << " for " << c.side;
        EXPECT_EQ (at.width, c.decodedWidth) << c.width << " x " << c.height << " for " << c.side;
        EXPECT_EQ (at.height, c.decodedHeight) << c.width << " x " << c.height << " for " << c.side;
    }
}

} // namespace
} // namespace ravu::core
