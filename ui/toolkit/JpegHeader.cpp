#include "ui/toolkit/JpegHeader.h"

#include <cstdint>
#include <cstring>

namespace ravu::ui
{
namespace
{

constexpr uint8_t endOfImage = 0xD9, startOfScan = 0xDA, app1 = 0xE1;
constexpr uint16_t orientationTag = 0x0112;

uint16_t bigEndian16 (const uint8_t* p) { return (uint16_t) ((p[0] << 8) | p[1]); }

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
    SegmentWalker (const void* data, size_t sizeIn) : bytes (static_cast<const uint8_t*> (data)), size (sizeIn) {}

    bool startsAsJpeg() const { return bytes != nullptr && size > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8; }

    /** The next segment, or false at the end of the header, at a malformed segment or past the buffer. */
    bool next (Segment& segment)
    {
        if (size - position < 4 || bytes[position] != 0xFF)
            return false;
        const uint8_t marker = bytes[position + 1];
        if (marker == endOfImage || marker == startOfScan)
            return false;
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
    Tiff (const uint8_t* dataIn, size_t sizeIn)
        : data (dataIn), size (sizeIn), little (sizeIn >= 2 && data[0] == 'I' && data[1] == 'I')
    {
    }

    bool has (uint64_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }

    uint16_t u16 (size_t at) const
    {
        return little ? (uint16_t) (data[at] | (data[at + 1] << 8)) : bigEndian16 (data + at);
    }

    uint32_t u32 (size_t at) const
    {
        const uint32_t a = data[at], b = data[at + 1], c = data[at + 2], d = data[at + 3];
        return little ? (a | (b << 8) | (c << 16) | (d << 24)) : ((a << 24) | (b << 16) | (c << 8) | d);
    }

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
        const uint64_t entry = directory + 2 + 12 * (uint64_t) i;
        if (! tiff.has (entry, 12))
            return 1;
        if (tiff.u16 ((size_t) entry) == orientationTag)
        {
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

} // namespace

int readExifOrientation (const void* data, size_t size)
{
    SegmentWalker walker (data, size);
    if (! walker.startsAsJpeg())
        return 1;
    Segment segment;
    while (walker.next (segment))
        if (segment.marker == app1 && segment.length + 2 > 15 && std::memcmp (segment.payload, "Exif\0\0", 6) == 0)
            return orientationIn (Tiff (segment.payload + 6, segment.length - 6));
    return 1;
}

bool readJpegSize (const void* data, size_t size, int& width, int& height)
{
    SegmentWalker walker (data, size);
    if (! walker.startsAsJpeg())
        return false;
    Segment segment;
    while (walker.next (segment))
        if (isFrameHeader (segment.marker))
        {
            if (segment.length < 5)
                return false;
            height = bigEndian16 (segment.payload + 1);
            width = bigEndian16 (segment.payload + 3);
            return true;
        }
    return false;
}

} // namespace ravu::ui
