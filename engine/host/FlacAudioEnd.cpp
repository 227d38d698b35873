/*
 * Finds where the audio of a FLAC stream really ends, for streams that hold less than they
 * declare. It reads the stream information, collects everything in the last 2 MiB that parses as a
 * frame header, and walks back from the last candidate to one whose checksum closes. Whatever
 * cannot be read or confirmed yields the declared length.
 */
#include "engine/host/FlacAudioEnd.h"

#include <cstring>
#include <vector>

namespace ravu::engine
{
namespace
{
    constexpr juce::int64 tailBytes = 2 << 20;
    constexpr int headBytes = 4 + 4 + 34;   // "fLaC", the first block's header and the stream information

    struct StreamInfo
    {
        int minBlock = 0, maxBlock = 0, channels = 0;
    };

    struct Frame
    {
        // Points into the caller's tail buffer, which must outlive the frame.
        const uint8_t* start = nullptr;
        juce::int64 firstSample = -1, samples = 0;
    };

    uint8_t crc8 (const uint8_t* data, size_t size)
    {
        uint8_t crc = 0;

        for (size_t i = 0; i < size; ++i)
        {
            crc ^= data[i];

            for (int bit = 0; bit < 8; ++bit)
                crc = uint8_t ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
        }

        return crc;
    }

    // Takes one byte at a time, so that the running value can be compared at every possible frame
    // end.
    uint16_t crc16Step (uint16_t crc, uint8_t byte)
    {
        crc ^= uint16_t (byte << 8);

        for (int bit = 0; bit < 8; ++bit)
            crc = uint16_t ((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);

        return crc;
    }

    /** The frame whose header starts at p; firstSample is -1 when the bytes are no frame header of this stream. */
    Frame parseHeader (const uint8_t* p, const uint8_t* end, const StreamInfo& info)
    {
        if (end - p < 6 || p[0] != 0xff || (p[1] & 0xfe) != 0xf8)
            return {};

        const int blockCode = p[2] >> 4, rateCode = p[2] & 15, channelCode = p[3] >> 4, sizeCode = (p[3] >> 1) & 7;

        // Reserved codes rule a candidate out, as does a channel count unlike the stream's;
        // channel codes 8 to 10 are stereo codings and count as two.
        if (blockCode == 0 || rateCode == 15 || sizeCode == 3 || (p[3] & 1) != 0 || channelCode > 10
            || (channelCode < 8 ? channelCode + 1 : 2) != info.channels)
            return {};

        // The frame number (fixed blocks) or first sample (variable blocks), coded as UTF-8 codes characters.
        const auto* q = p + 4;
        const auto first = *q++;
        int more = 0;
        juce::int64 number = first;

        if (first >= 0x80)
        {
            if (first < 0xc0 || first == 0xff)
                return {};

            // The leading one bits after the first tell how many bytes follow: 0xc4 0x80 has one,
            // giving 4, then 4 * 64 + 0 = 256.
            while (more < 6 && (first & (0x40 >> more)) != 0)
                ++more;

            number = first & (0x3f >> more);

            for (int i = 0; i < more; ++i, ++q)
            {
                if (q >= end || (*q & 0xc0) != 0x80)
                    return {};

                number = (number << 6) | (*q & 0x3f);
            }
        }

        // Codes 6 and 7 give the block size in the bytes after the number.
        const auto blockBytes = blockCode == 6 ? 1 : blockCode == 7 ? 2 : 0;
        // Codes 2 to 5 give 576 to 4608 and codes 8 to 15 give 256 to 32768.
        juce::int64 samples = blockCode == 1 ? 192 : blockCode <= 5 ? 576 << (blockCode - 2) : blockBytes > 0 ? 0 : 256 << (blockCode - 8);
        const auto rateBytes = rateCode == 12 ? 1 : rateCode == 13 || rateCode == 14 ? 2 : 0;

        if (end - q < blockBytes + rateBytes + 1)
            return {};

        // Stored less one: 0x0f 0xff means 4096 samples.
        if (blockBytes > 0)
            samples = (blockBytes == 1 ? q[0] : (q[0] << 8) | q[1]) + 1;

        q += blockBytes + rateBytes;
        const bool variable = (p[1] & 1) != 0;

        // Sync bytes also turn up by chance in compressed data; the CRC-8 over the whole header
        // rejects nearly all of those.
        if (crc8 (p, size_t (q - p)) != *q || samples > info.maxBlock || (! variable && info.minBlock != info.maxBlock))
            return {};

        // Fixed blocks number frames, not samples: frame 10 at 4096 starts at 40960. The stream's
        // block size is used because the last frame may be shorter.
        return { p, variable ? number : number * info.maxBlock, samples };
    }

    /** The end of frame i when its checksum closes on one of the next few headers or on the end of the data, else -1. */
    juce::int64 endOfWholeFrame (const std::vector<Frame>& frames, size_t i, const uint8_t* end)
    {
        uint16_t crc = 0;
        auto next = i + 1;

        // Here crc covers the bytes before b, and the two at b are tried as the frame's checksum.
        // Up to four later candidates are tried, since the nearest may be a chance match inside
        // this frame.
        for (const auto* b = frames[i].start; b + 2 <= end && next <= i + 4; crc = crc16Step (crc, *b++))
        {
            while (next < frames.size() && frames[next].start < b + 2)
                ++next;

            if ((b + 2 == end || (next < frames.size() && frames[next].start == b + 2)) && crc == ((b[0] << 8) | b[1]))
                return frames[i].firstSample + frames[i].samples;
        }

        return -1;
    }
}

juce::int64 flacAudioEnd (juce::InputStream& in, juce::int64 declared)
{
    uint8_t head[headBytes];

    if (! in.setPosition (0) || in.read (head, headBytes) != headBytes || std::memcmp (head, "fLaC", 4) != 0 || (head[4] & 0x7f) != 0)
        return declared;

    // Byte 20 holds the channel count less one in bits 1 to 3: 0x42 gives 1, hence stereo.
    const StreamInfo info { (head[8] << 8) | head[9], (head[10] << 8) | head[11], ((head[20] >> 1) & 7) + 1 };
    const auto size = in.getTotalLength();
    const auto start = std::max (juce::int64 (headBytes), size - tailBytes);
    juce::MemoryBlock tail;

    if (size <= start || ! in.setPosition (start) || in.readIntoMemoryBlock (tail, (ssize_t) (size - start)) != size_t (size - start))
        return declared;

    const auto* begin = static_cast<const uint8_t*> (tail.getData());
    const auto* end = begin + tail.getSize();
    std::vector<Frame> frames;

    for (const auto* p = begin; p + 1 < end; ++p)
        if (const auto frame = parseHeader (p, end, info); frame.firstSample >= 0)
            frames.push_back (frame);

    // Backwards, so that a last frame cut short fails and the one before it answers. The result
    // replaces the declared length only if more than one block short: with blocks of 4096 and
    // 100000 declared, 95000 is returned as found, but 96000 gives 100000.
    for (auto i = frames.size(); i-- > 0;)
        if (const auto audioEnd = endOfWholeFrame (frames, i, end); audioEnd >= 0)
            return audioEnd + info.maxBlock < declared ? audioEnd : declared;

    return declared;
}

} // namespace ravu::engine
