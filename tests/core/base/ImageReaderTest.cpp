/*
 * Checks which scale a JPEG is decoded at, and that a small progressive JPEG with a huge claimed
 * size fails instead of decoding. The images are built in memory, so the tests need no picture
 * files. The second test takes the whole path in order: header, mayDecode, decode size, then
 * pixels, each step fed by the one before.
 */
#include "core/base/ImageReader.h"

#include "support/JpegWriter.h"

#include <gtest/gtest.h>

#include <vector>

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
    // The shorter side decides. 3000 x 2000 at 1/8 would be 375 x 250, under 256, so 2/8 is
    // expected; 2048 / 8 is exactly 256 and enough, while 2040 / 8 is 255 and is not. Sizes round
    // up: 7 x 9 at 4/8 gives 4 x 5. A side of 0 and a PNG both keep the full size.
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

/** A progressive JPEG of a gradient with a noise of its own, RGB, 4:2:0. */
std::vector<uint8_t> progressiveJpeg (int width, int height)
{
    std::vector<uint8_t> pixels ((size_t) width * (size_t) height * 3);
    uint32_t noise = 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Unsigned arithmetic wraps, and the seed is fixed, so each run gives the same bytes.
            noise = noise * 1664525u + 1013904223u;
            auto* p = pixels.data() + ((size_t) y * (size_t) width + (size_t) x) * 3;
            p[0] = uint8_t (x * 255 / width);
            p[1] = uint8_t (y * 255 / height);
            p[2] = uint8_t (noise >> 24);
        }
    return test::encodeJpeg (pixels, width, height, 3, true);
}

/** The progressive JPEG claiming another size, with comments after its start that give it as
    many bytes as an honest JPEG of that size could have. */
std::vector<uint8_t> claimingProgressive (int width, int height, int comments)
{
    auto bytes = test::claimingSize (progressiveJpeg (64, 48), width, height);
    // A comment marker and its length, 65535, which counts its own two bytes but not the marker:
    // 65537 bytes in all.
    std::vector<uint8_t> comment { 0xff, 0xfe, 0xff, 0xff };
    comment.resize (65537, 'x');
    // Inserting at 2 keeps the two-byte start marker first.
    for (int c = 0; c < comments; ++c)
        bytes.insert (bytes.begin() + 2, comment.begin(), comment.end());
    return bytes;
}

TEST (ImageReader, AProgressiveJpegThatClaimsAHugeSizeStopsWithinItsWorkingMemory)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool decodes;
    };
    const Case cases[] = {
        { "an honest 3000 x 2000 progressive photo", progressiveJpeg (3000, 2000), true },
        { "128 KiB claiming 16384 x 4096", claimingProgressive (16384, 4096, 2), false },
        { "128 KiB claiming 8192 x 8192", claimingProgressive (8192, 8192, 2), false },
    };
    for (const auto& c : cases)
    {
        const auto header = readImageHeader (c.bytes.data(), c.bytes.size());
        ASSERT_EQ (header.type, ImageHeader::jpeg) << c.what;
        // Must pass for the false rows too, so that the refusal comes from readImagePixels itself.
        ASSERT_TRUE (mayDecode (header, c.bytes.size())) << c.what << ": its bytes could carry it";
        const auto at = decodeSizeFor (header, 256);
        std::vector<uint8_t> pixels ((size_t) (at.width * at.height * 4));
        EXPECT_EQ (readImagePixels (c.bytes.data(), c.bytes.size(), header, at, pixels.data(), (size_t) at.width * 4), c.decodes)
            << c.what;
    }
}

} // namespace
} // namespace ravu::core
