#pragma once

#include <juce_core/juce_core.h>

#include <zlib.h>

#include <cstring>
#include <vector>

namespace ravu::test
{

/** A picture damaged as a download or a disk may damage it, whose header still passes
    ImageHeader: its decoder's library reports an error partway. */
struct DamagedPicture
{
    const char* what;
    juce::MemoryBlock bytes;
};

namespace damage
{
inline size_t chunkLength (const uint8_t* p) { return ((size_t) p[0] << 24) | ((size_t) p[1] << 16) | ((size_t) p[2] << 8) | p[3]; }

/** Where a PNG's first chunk of the type begins (its length field); 0 when there is none. */
inline size_t chunkAt (const juce::MemoryBlock& png, const char* type)
{
    const auto* p = static_cast<const uint8_t*> (png.getData());
    for (size_t at = 8; at + 12 <= png.getSize(); at += 12 + chunkLength (p + at))
        if (std::memcmp (p + at + 4, type, 4) == 0)
            return at;
    return 0;
}

inline juce::MemoryBlock flipped (juce::MemoryBlock bytes, size_t from, size_t count)
{
    for (size_t i = from; i < from + count && i < bytes.getSize(); ++i)
        bytes[i] = (char) (bytes[i] ^ 0x5A);
    return bytes;
}

inline juce::MemoryBlock cut (juce::MemoryBlock bytes, size_t size)
{
    bytes.setSize (size);
    return bytes;
}

/** The chunk's CRC made right again after its data was changed. */
inline juce::MemoryBlock withCrcFixed (juce::MemoryBlock png, size_t chunk)
{
    auto* p = static_cast<uint8_t*> (png.getData());
    const auto length = chunkLength (p + chunk);
    const auto crc = (uint32_t) crc32 (0, p + chunk + 4, (uInt) (length + 4));
    for (size_t i = 0; i < 4; ++i)
        p[chunk + 8 + length + i] = (uint8_t) (crc >> (24 - 8 * i));
    return png;
}
} // namespace damage

/** The PNG (one IDAT chunk of at least 20 bytes) damaged in each way. */
inline std::vector<DamagedPicture> damagedPngs (const juce::MemoryBlock& png)
{
    using namespace damage;
    const auto idat = chunkAt (png, "IDAT");
    auto badDepth = png;
    badDepth[24] = 7;
    return {
        { "png with a wrong IHDR CRC", flipped (png, 29, 1) },
        { "png with an invalid bit depth under a right CRC", withCrcFixed (badDepth, 8) },
        { "png cut after IHDR", cut (png, 33) },
        { "png cut in IDAT", cut (png, idat + 8 + 6) },
        { "png with flipped IDAT bytes", flipped (png, idat + 10, 4) },
        { "png with flipped IDAT bytes under a right CRC", withCrcFixed (flipped (png, idat + 10, 4), idat) },
    };
}

/** The JPEG whose first Huffman table claims 300 values, more than any table may hold. */
inline DamagedPicture withOversizedHuffmanTable (juce::MemoryBlock jpeg)
{
    auto* p = static_cast<uint8_t*> (jpeg.getData());
    for (size_t i = 2; i + 21 < jpeg.getSize(); ++i)
        if (p[i] == 0xff && p[i + 1] == 0xc4)
        {
            for (size_t n = 0; n < 16; ++n)
                p[i + 5 + n] = n < 15 ? 20 : 0;
            break;
        }
    return { "jpeg with an oversized Huffman table", jpeg };
}

} // namespace ravu::test
