#include "core/app/PhotoDecoder.h"

namespace ravu::core
{

namespace
{

int readBigEndian16 (const uint8_t* p) { return (p[0] << 8) | p[1]; }

int64_t readBigEndian32 (const uint8_t* p)
{
    return (int64_t (p[0]) << 24) | (int64_t (p[1]) << 16) | (int64_t (p[2]) << 8) | int64_t (p[3]);
}

std::optional<juce::Point<int>> pngSize (const uint8_t* p, size_t size)
{
    static const uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (size < 24 || std::memcmp (p, signature, sizeof (signature)) != 0 || std::memcmp (p + 12, "IHDR", 4) != 0)
        return std::nullopt;

    const auto w = readBigEndian32 (p + 16), h = readBigEndian32 (p + 20);
    if (w > std::numeric_limits<int>::max() || h > std::numeric_limits<int>::max())
        return juce::Point<int> { std::numeric_limits<int>::max(), std::numeric_limits<int>::max() };

    return juce::Point<int> { int (w), int (h) };
}

/** Walks the marker segments up to the first start-of-frame (SOF0-SOF15 without DHT, JPG
    and DAC, which share the range). */
std::optional<juce::Point<int>> jpegSize (const uint8_t* p, size_t size)
{
    if (size < 4 || p[0] != 0xff || p[1] != 0xd8)
        return std::nullopt;

    size_t pos = 2;
    while (pos + 4 <= size)
    {
        if (p[pos] != 0xff)
            return std::nullopt;

        const auto marker = p[pos + 1];
        if (marker == 0xff)
        {
            ++pos; // fill byte
            continue;
        }

        const auto length = static_cast<size_t> (readBigEndian16 (p + pos + 2));
        if (length < 2)
            return std::nullopt;

        const bool isFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (isFrame)
        {
            if (length < 7 || pos + 9 > size)
                return std::nullopt;

            return juce::Point<int> { readBigEndian16 (p + pos + 7), readBigEndian16 (p + pos + 5) };
        }

        if (marker == 0xda || marker == 0xd9)
            return std::nullopt; // scan data or the end before any frame header

        pos += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<juce::Point<int>> PhotoDecoder::claimedSize (const void* data, size_t size)
{
    if (data == nullptr)
        return std::nullopt;

    const auto* p = static_cast<const uint8_t*> (data);
    if (auto png = pngSize (p, size))
        return png;

    return jpegSize (p, size);
}

juce::Image PhotoDecoder::decode (const void* data, size_t size)
{
    const auto claimed = claimedSize (data, size);
    if (! claimed.has_value() || claimed->x <= 0 || claimed->y <= 0 || claimed->x > maxSide || claimed->y > maxSide
        || int64_t (claimed->x) * claimed->y > maxPixels)
        return {};

    auto image = juce::ImageFileFormat::loadFrom (data, size);
    if (image.isValid() && (image.getWidth() != claimed->x || image.getHeight() != claimed->y))
        return {}; // the decoder read another frame than the header we checked

    return image;
}

} // namespace ravu::core
