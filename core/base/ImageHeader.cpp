/*
 * Recognises JPEG, PNG and WebP by their first bytes and reads the claimed size, or a JPEG's EXIF
 * orientation, without decoding. readImageHeader settles the kind, then hands the buffer to that
 * kind's size reader through a table indexed by the enum. The JPEG size and the orientation share
 * one segment walker, which yields only segments lying whole inside the buffer. A size reader that
 * meets something malformed leaves the header untouched, so the size stays 0 x 0 and
 * sizeAcceptable refuses it.
 */
#include "core/base/ImageHeader.h"

#include <algorithm>
#include <cstring>

namespace ravu::core
{
namespace
{

constexpr uint8_t endOfImage = 0xD9, startOfScan = 0xDA, app1 = 0xE1;
constexpr uint16_t orientationTag = 0x0112;

// These byte readers check no bounds; the caller must have shown that the bytes are there.
uint16_t bigEndian16 (const uint8_t* p) { return (uint16_t) ((p[0] << 8) | p[1]); }
uint32_t bigEndian32 (const uint8_t* p) { return ((uint32_t) bigEndian16 (p) << 16) | bigEndian16 (p + 2); }
uint32_t littleEndian16 (const uint8_t* p) { return (uint32_t) (p[0] | (p[1] << 8)); }
uint32_t littleEndian24 (const uint8_t* p) { return littleEndian16 (p) | ((uint32_t) p[2] << 16); }
// The top byte is widened before the shift, because a byte of 128 or more would otherwise move
// into the sign bit of an int.
uint32_t littleEndian32 (const uint8_t* p) { return littleEndian24 (p) | ((uint32_t) p[3] << 24); }

ImageHeader::Type typeOf (const uint8_t* b, size_t size)
{
    if (b == nullptr)
        return ImageHeader::unknown;
    if (size > 2 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return ImageHeader::jpeg;
    if (size > 7 && std::memcmp (b, "\x89PNG\r\n\x1a\n", 8) == 0)
        return ImageHeader::png;
    if (size >= 12 && std::memcmp (b, "RIFF", 4) == 0 && std::memcmp (b + 8, "WEBP", 4) == 0)
        return ImageHeader::webp;
    return ImageHeader::unknown;
}

/** A segment: its marker and its payload, the bytes after the two length bytes. */
struct Segment
{
    uint8_t marker = 0;
    const uint8_t* payload = nullptr;
    size_t length = 0;
};

/** Walks the segments of a JPEG file up to its first scan; every segment lies inside the buffer. */
class SegmentWalker
{
public:
    SegmentWalker (const uint8_t* b, size_t sizeIn) : bytes (b), size (sizeIn) {}

    bool startsAsJpeg() const { return bytes != nullptr && size > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8; }

    /** The next segment, or false at the end of the header, at a malformed segment or past the buffer. */
    bool next (Segment& segment)
    {
        // startsAsJpeg() must have answered true before the first call: it proves that size is
        // above 3, and with position starting at 2 the subtraction size - position cannot wrap.
        while (size - position >= 2 && bytes[position] == 0xFF && bytes[position + 1] == 0xFF)
            ++position; // fill bytes before a marker
        if (size - position < 4 || bytes[position] != 0xFF)
            return false;
        const uint8_t marker = bytes[position + 1];
        // After a start of scan comes compressed data rather than segments, so the walk cannot go
        // on past it.
        if (marker == endOfImage || marker == startOfScan)
            return false;
        // The length counts its own two bytes but not the marker. A field of 16 gives a payload of
        // 14 bytes and moves position on by 18; 2 is an empty payload, and 0 or 1 is malformed.
        const size_t length = bigEndian16 (bytes + position + 2);
        if (length <= 1 || length + 2 > size - position)
            return false;
        segment = { marker, bytes + position + 4, length - 2 };
        position += length + 2;
        return true;
    }

private:
    const uint8_t* bytes;
    size_t size;
    size_t position = 2;
};

/** The TIFF block of an EXIF segment, read in its own byte order. */
class Tiff
{
public:
    // Any mark other than "II" is read as big-endian. The initialiser of little reads through the
    // member data, so data must stay declared before it.
    Tiff (const uint8_t* dataIn, size_t sizeIn)
        : data (dataIn), size (sizeIn), little (sizeIn >= 2 && data[0] == 'I' && data[1] == 'I')
    {
    }

    // Compares by subtraction, after checking the offset, so that a huge offset or count cannot
    // wrap round and seem to fit. u16 and u32 rely on a call to this first.
    bool has (uint64_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }

    uint16_t u16 (size_t at) const { return little ? (uint16_t) littleEndian16 (data + at) : bigEndian16 (data + at); }
    uint32_t u32 (size_t at) const { return little ? littleEndian32 (data + at) : bigEndian32 (data + at); }

private:
    const uint8_t* data;
    size_t size;
    bool little;
};

int orientationIn (const Tiff& tiff)
{
    if (! tiff.has (0, 8) || tiff.u16 (2) != 42)
        return 1;
    const uint64_t directory = tiff.u32 (4);
    if (! tiff.has (directory, 2))
        return 1;
    const int entries = tiff.u16 ((size_t) directory);
    for (int i = 0; i < entries; ++i)
    {
        // Entries of 12 bytes follow the two-byte count: with the directory at 8, entry 1 starts
        // at 8 + 2 + 12 = 22. The sum is 64-bit because the directory offset comes from the file
        // and may be close to the 32-bit limit.
        const uint64_t entry = directory + 2 + 12 * (uint64_t) i;
        if (! tiff.has (entry, 12))
            return 1;
        if (tiff.u16 ((size_t) entry) == orientationTag)
        {
            // The value field follows the tag, type and count, 8 bytes in. A 16-bit value sits at
            // its start in either byte order, so u16 reads it directly.
            const int value = tiff.u16 ((size_t) entry + 8);
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

bool isFrameHeader (uint8_t marker)
{
    // SOF0-SOF15 except the DHT (C4), JPG (C8) and DAC (CC) markers that share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

void readJpegSize (const uint8_t* b, size_t size, ImageHeader& header)
{
    SegmentWalker walker (b, size);
    if (! walker.startsAsJpeg())
        return;
    Segment segment;
    while (walker.next (segment))
        if (isFrameHeader (segment.marker))
        {
            // The payload holds a precision byte, then height before width: 08 04 38 07 80 means
            // 1920 x 1080. The first frame header ends the search even when it is too short to
            // read.
            if (segment.length >= 5)
            {
                header.height = bigEndian16 (segment.payload + 1);
                header.width = bigEndian16 (segment.payload + 3);
            }
            return;
        }
}

void readPngSize (const uint8_t* b, size_t size, ImageHeader& header)
{
    // The signature takes 8 bytes, the chunk length 4 and the name 4, so the width starts at 16
    // and the height ends at 24.
    if (size < 24 || std::memcmp (b + 12, "IHDR", 4) != 0)
        return;
    header.width = bigEndian32 (b + 16);
    header.height = bigEndian32 (b + 20);
}

/** The first chunk after "WEBP": a lossy frame, a lossless one or the extended header. */
void readWebpSize (const uint8_t* b, size_t size, ImageHeader& header)
{
    // 12 bytes of RIFF header and 8 of chunk header come before the chunk's body.
    if (size < 20)
        return;
    const uint8_t* chunk = b + 12;
    const uint8_t* body = b + 20;
    const size_t available = size - 20;
    if (std::memcmp (chunk, "VP8 ", 4) == 0 && available >= 10 && body[3] == 0x9D && body[4] == 0x01 && body[5] == 0x2A)
    {
        // Only the low 14 bits are the size; the upper two hold a scaling hint.
        header.width = littleEndian16 (body + 6) & 0x3FFF;
        header.height = littleEndian16 (body + 8) & 0x3FFF;
    }
    else if (std::memcmp (chunk, "VP8L", 4) == 0 && available >= 5 && body[0] == 0x2F)
    {
        // Both sides are stored less one, 14 bits each, width lowest: 802915 is 49 * 16384 + 99,
        // which gives 100 x 50.
        const uint32_t bits = littleEndian32 (body + 1);
        header.width = (bits & 0x3FFF) + 1;
        header.height = ((bits >> 14) & 0x3FFF) + 1;
    }
    else if (std::memcmp (chunk, "VP8X", 4) == 0 && available >= 10)
    {
        header.width = (int64_t) littleEndian24 (body + 4) + 1;
        header.height = (int64_t) littleEndian24 (body + 7) + 1;
    }
}

} // namespace

bool ImageHeader::sizeAcceptable (int64_t width, int64_t height)
{
    // The sides are tested first, which keeps the product small enough not to overflow. 8192 x
    // 8192 is exactly maxPixels and passes; 16384 x 16384 passes the side test but not the last
    // one.
    return width >= 1 && height >= 1 && width <= maxSide && height <= maxSide && width * height <= maxPixels;
}

bool ImageHeader::carriedBy (size_t bytes) const
{
    // The byte count is capped before multiplying so that a very large file cannot overflow the
    // product. A JPEG of 1000 bytes may claim 1024000 pixels: 1000 x 1000 passes, 1200 x 900 does
    // not.
    return type != jpeg || width * height <= (int64_t) std::min (bytes, (size_t) maxPixels) * maxJpegPixelsPerByte;
}

ImageHeader readImageHeader (const void* data, size_t size)
{
    const auto* b = static_cast<const uint8_t*> (data);
    ImageHeader header;
    header.type = typeOf (b, size);
    using Reader = void (*) (const uint8_t*, size_t, ImageHeader&);
    // The order must follow ImageHeader::Type. The null entry stands for unknown, which the test
    // below keeps from being called.
    constexpr Reader readers[] = { nullptr, readJpegSize, readPngSize, readWebpSize };
    if (header.type != ImageHeader::unknown)
        readers[header.type](b, size, header);
    return header;
}

int readExifOrientation (const void* data, size_t size)
{
    SegmentWalker walker (static_cast<const uint8_t*> (data), size);
    if (! walker.startsAsJpeg())
        return 1;
    Segment segment;
    // APP1 segments also carry other data such as XMP, so the walk goes on until one has the EXIF
    // prefix. The length test asks for at least 14 payload bytes: 6 of prefix and the 8 of a TIFF
    // header.
    while (walker.next (segment))
        if (segment.marker == app1 && segment.length + 2 > 15 && std::memcmp (segment.payload, "Exif\0\0", 6) == 0)
            return orientationIn (Tiff (segment.payload + 6, segment.length - 6));
    return 1;
}

} // namespace ravu::core
