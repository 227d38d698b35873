/*
 * Builds tiny JPEG, PNG and WebP headers byte by byte and checks what the reader makes of them
 * without any picture data. The helpers at the top assemble the bytes, with the claimed size as a
 * parameter, and tables of cases cover good, cut and contradictory headers. Further tests pin the
 * shared size limits, the number of pixels a JPEG may claim for its byte count, and the EXIF
 * orientation, where a malformed block counts as upright.
 */
#include "core/base/ImageHeader.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace ravu::core
{
namespace
{

using Bytes = std::vector<uint8_t>;

// High byte first, as JPEG and PNG store their numbers; WebP sizes go through littleEndian24
// instead.
void put16 (Bytes& b, int v) { b.insert (b.end(), { (uint8_t) (v >> 8), (uint8_t) v }); }
void put32 (Bytes& b, uint32_t v) { put16 (b, (int) (v >> 16)); put16 (b, (int) (v & 0xFFFF)); }

Bytes cat (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** A JPEG's header: start of image, the given segments, a frame header of the marker and size. */
Bytes jpeg (int width, int height, const Bytes& before = {}, uint8_t frame = 0xC0)
{
    Bytes b = cat ({ 0xFF, 0xD8 }, before);
    // The length 11 counts itself but not the marker: two length bytes, the 8, four bytes of size
    // and the four bytes that follow them. Height comes before width in a JPEG frame, the reverse
    // of the parameters.
    b.insert (b.end(), { 0xFF, frame, 0, 11, 8 });
    put16 (b, height);
    put16 (b, width);
    return cat (b, { 1, 1, 0x11, 0, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9 });
}

Bytes png (uint32_t width, uint32_t height, const char* chunk = "IHDR")
{
    // The 13 is the chunk's length: four bytes each for width and height, and five more. The chunk
    // name must have four characters, as exactly four are copied.
    Bytes b = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13 };
    b.insert (b.end(), chunk, chunk + 4);
    put32 (b, width);
    put32 (b, height);
    return cat (b, { 8, 6, 0, 0, 0 });
}

Bytes webp (const char* chunk, const Bytes& body)
{
    // The length after RIFF is fixed and larger than the bytes that follow, and the cases below
    // still read well, so the reader does not insist on that length. The body's own length is
    // written into a single byte, so a body has to stay under 256 bytes.
    Bytes b = { 'R', 'I', 'F', 'F', 0, 1, 0, 0, 'W', 'E', 'B', 'P' };
    b.insert (b.end(), chunk, chunk + 4);
    return cat (cat (b, { (uint8_t) body.size(), 0, 0, 0 }), body);
}

Bytes littleEndian24 (uint32_t v) { return { (uint8_t) v, (uint8_t) (v >> 8), (uint8_t) (v >> 16) }; }

Bytes webpExtended (uint32_t width, uint32_t height)
{
    // The extended form stores each side less one: 16384 is written as 16383, in the bytes FF 3F
    // 00. A side of 0 would wrap to the largest value.
    return webp ("VP8X", cat (cat ({ 0, 0, 0, 0 }, littleEndian24 (width - 1)), littleEndian24 (height - 1)));
}

TEST (ImageHeader, ReadsTheKindAndClaimedSizeOfEachFormat)
{
    // The segment's length 4 covers its own two bytes and the two letters.
    const Bytes app0 = { 0xFF, 0xE0, 0, 4, 'J', 'F' };
    struct Case
    {
        const char* what;
        Bytes bytes;
        ImageHeader::Type type;
        // 64 bits, because a PNG can claim 0xFFFFFFFF, which a 32-bit int cannot hold.
        int64_t width, height;
        bool acceptable;
    };
    // A recognised format keeps its type even when no size can be read; the size is then 0 x 0 and
    // not acceptable. In the lossy WebP only the low 14 bits count, so the bytes 20, 0xC0 give 20.
    // The lossless one packs both sides less one into consecutive 14-bit fields: 0x00024013 holds
    // 19 and then 9, which gives 20 x 10. A scan marker, or a byte other than 0xFF where a marker
    // is due, ends the search even if a frame follows.
    const Case cases[] = {
        { "jpeg", jpeg (40, 20), ImageHeader::jpeg, 40, 20, true },
        { "jpeg after a segment and fill bytes", jpeg (40, 20, cat (app0, { 0xFF, 0xFF })), ImageHeader::jpeg, 40, 20, true },
        { "progressive jpeg", jpeg (7, 9, {}, 0xC2), ImageHeader::jpeg, 7, 9, true },
        { "jpeg whose tables come first", jpeg (7, 9, { 0xFF, 0xC4, 0, 3, 0 }), ImageHeader::jpeg, 7, 9, true },
        { "jpeg scan before any frame", cat ({ 0xFF, 0xD8, 0xFF, 0xDA, 0, 2 }, jpeg (7, 9)), ImageHeader::jpeg, 0, 0, false },
        { "jpeg segment running past the end", { 0xFF, 0xD8, 0xFF, 0xE1, 0x40, 0, 1, 2 }, ImageHeader::jpeg, 0, 0, false },
        { "jpeg with garbage between segments", { 0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 0, 0xFF, 0xC0, 0, 11, 8, 0, 9, 0, 7, 1, 1, 0x11, 0 }, ImageHeader::jpeg, 0, 0, false },
        { "jpeg of zero height", jpeg (40, 0), ImageHeader::jpeg, 40, 0, false },
        { "jpeg claiming 30000 x 30000", jpeg (30000, 30000), ImageHeader::jpeg, 30000, 30000, false },
        { "png", png (20, 10), ImageHeader::png, 20, 10, true },
        { "png whose first chunk is not its header", png (20, 10, "IDAT"), ImageHeader::png, 0, 0, false },
        { "png claiming the largest size", png (0xFFFFFFFF, 1), ImageHeader::png, 0xFFFFFFFF, 1, false },
        { "lossy webp", webp ("VP8 ", { 0, 0, 0, 0x9D, 0x01, 0x2A, 20, 0xC0, 10, 0 }), ImageHeader::webp, 20, 10, true },
        { "lossy webp without its start code", webp ("VP8 ", { 0, 0, 0, 0x9D, 0x01, 0x2B, 20, 0, 10, 0 }), ImageHeader::webp, 0, 0, false },
        { "lossless webp", webp ("VP8L", { 0x2F, 0x13, 0x40, 0x02, 0 }), ImageHeader::webp, 20, 10, true },
        { "extended webp at the pixel limit", webpExtended (16384, 4096), ImageHeader::webp, 16384, 4096, true },
        { "extended webp over the pixel limit", webpExtended (16384, 4097), ImageHeader::webp, 16384, 4097, false },
        { "extended webp over the side limit", webpExtended (16385, 1), ImageHeader::webp, 16385, 1, false },
        { "webp cut short", webp ("VP8X", { 0, 0, 0 }), ImageHeader::webp, 0, 0, false },
        { "gif", { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0 }, ImageHeader::unknown, 0, 0, false },
        { "the first two bytes of a jpeg", { 0xFF, 0xD8 }, ImageHeader::unknown, 0, 0, false },
        { "nothing", {}, ImageHeader::unknown, 0, 0, false },
    };
    for (const auto& c : cases)
    {
        const auto header = readImageHeader (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (header.type, c.type) << c.what;
        EXPECT_EQ (header.width, c.width) << c.what;
        EXPECT_EQ (header.height, c.height) << c.what;
        EXPECT_EQ (header.acceptable(), c.acceptable) << c.what;
    }
    // A null pointer gives unknown even with a size of 100, so the size alone never leads to a
    // read.
    EXPECT_EQ (readImageHeader (nullptr, 100).type, ImageHeader::unknown);
}

TEST (ImageHeader, OneSetOfLimitsForEveryDecoder)
{
    struct Case
    {
        int64_t width, height;
        bool acceptable;
    };
    // Two limits apply together: 16384 per side and 67108864 pixels in all. 16384 x 4096 and 8192
    // x 8192 both meet the second exactly. 8193 x 8193 keeps within the sides but has 67125249
    // pixels, and 16385 x 1 has few pixels but too long a side.
    const Case cases[] = {
        { 1, 1, true },          { 0, 5, false },         { 5, -1, false },
        { 8200, 4, true },       { 5000, 4000, true },    { 16384, 4096, true },
        { 16384, 4097, false },  { 16385, 1, false },     { 1, 16385, false },
        { 8192, 8192, true },    { 8193, 8193, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ImageHeader::sizeAcceptable (c.width, c.height), c.acceptable) << c.width << " x " << c.height;
}

TEST (ImageHeader, AJpegMayClaimOnlyAsManyPixelsAsItsBytesCanCarry)
{
    constexpr auto perByte = ImageHeader::maxJpegPixelsPerByte;
    struct Case
    {
        ImageHeader::Type type;
        int64_t width, height;
        size_t bytes;
        bool carried;
    };
    // 7746 x 7746 is about 60 million pixels, some 85700 for each of 700 bytes, which is too many
    // for a JPEG but no obstacle for PNG or WebP. A width of perByte with 700 rows lands exactly
    // on the limit, and one more column passes it. The largest size_t must still give true, so the
    // comparison may not wrap when bytes are multiplied.
    const Case cases[] = {
        { ImageHeader::jpeg, 7746, 7746, 700, false },
        { ImageHeader::jpeg, perByte, 700, 700, true },
        { ImageHeader::jpeg, perByte + 1, 700, 700, false },
        { ImageHeader::jpeg, 16384, 4096, 5 * 1024 * 1024, true },
        { ImageHeader::jpeg, 16384, 4096, std::numeric_limits<size_t>::max(), true },
        { ImageHeader::png, 7746, 7746, 700, true },
        { ImageHeader::webp, 7746, 7746, 700, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ ((ImageHeader { c.type, c.width, c.height }).carriedBy (c.bytes), c.carried) << c.width << " x " << c.height << " in " << c.bytes;
}

/** A JPEG header whose first segment is an EXIF block holding the TIFF bytes. */
Bytes withExif (const Bytes& tiff)
{
    Bytes segment = { 0xFF, 0xE1 };
    // The 8 added to the TIFF size is the two length bytes and the six bytes of the Exif mark.
    put16 (segment, (int) tiff.size() + 8);
    segment.insert (segment.end(), { 'E', 'x', 'i', 'f', 0, 0 });
    return jpeg (8, 8, cat (segment, tiff));
}

TEST (ImageHeader, ReadsTheExifOrientationAndTakesAMalformedBlockAsUpright)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        int orientation;
    };
    // The first two blocks hold one directory entry at offset 8, with tag 0x0112 and the values 6
    // and 8, in either byte order. Each block after them has one thing wrong, and all come out as
    // 1. An offset of 0xFFFFFFFF would pass a bounds check whose 32-bit sum wraps, a count of
    // 0xFFFF promises far more entries than there are bytes, and 9 lies just outside the valid 1
    // to 8.
    const Case cases[] = {
        { "big-endian 6", withExif ({ 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0 }), 6 },
        { "little-endian 8", withExif ({ 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 8, 0, 0, 0 }), 8 },
        { "not 42", withExif ({ 'M', 'M', 0, 41, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0 }), 1 },
        { "directory far outside", withExif ({ 'M', 'M', 0, 42, 0x7F, 0xFF, 0xFF, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0 }), 1 },
        { "offset that wraps", withExif ({ 'M', 'M', 0, 42, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0 }), 1 },
        { "entries past the end", withExif ({ 'M', 'M', 0, 42, 0, 0, 0, 8, 0xFF, 0xFF, 0x01, 0x12, 0, 3, 0, 0 }), 1 },
        { "value 9", withExif ({ 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 9, 0, 0, 0 }), 1 },
        { "segment running past the file", { 0xFF, 0xD8, 0xFF, 0xE1, 0x40, 0x00, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42 }, 1 },
        { "three bytes", { 0xFF, 0xD8, 0xFF }, 1 },
        { "no exif block", jpeg (8, 8), 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readExifOrientation (c.bytes.data(), c.bytes.size()), c.orientation) << c.what;
}

} // namespace
} // namespace ravu::core
