/*
 * Turns packets into SLIP frames and rebuilds packets from a byte stream, with the partial frame
 * and its escape state kept between feed() calls so that a frame may be split anywhere.
 */
#include "jamnet/SlipFramer.h"

namespace jamnet
{

SlipFramer::SlipFramer (size_t maxPacketSize)
    : maxSize (maxPacketSize)
{
    frame.reserve (maxSize);
}

// A packet 01 C0 becomes C0 01 DB DC C0.
std::vector<uint8_t> SlipFramer::encode (const std::vector<uint8_t>& packet)
{
    std::vector<uint8_t> out;
    out.reserve (packet.size() + 8);
    out.push_back (end);

    for (auto byte : packet)
    {
        if (byte == end)
            out.insert (out.end(), { esc, escEnd });
        else if (byte == esc)
            out.insert (out.end(), { esc, escEsc });
        else
            out.push_back (byte);
    }

    out.push_back (end);
    return out;
}

void SlipFramer::feed (const uint8_t* bytes, size_t numBytes, const std::function<void (const std::vector<uint8_t>&)>& onPacket)
{
    for (size_t i = 0; i < numBytes; ++i)
    {
        const uint8_t byte = bytes[i];

        if (byte == end)
        {
            // An END straight after an escape byte leaves the escape unfinished, so that frame is
            // dropped too.
            if (broken || escaped)
                ++dropped;
            else if (! frame.empty())
                onPacket (frame);

            // The callback's vector is this same buffer, emptied here: a packet needed later must
            // be copied.
            reset();
            continue;
        }

        if (broken)
            continue;

        uint8_t value = byte;

        if (escaped)
        {
            escaped = false;

            if (byte == escEnd)
                value = end;
            else if (byte == escEsc)
                value = esc;
            else
            {
                broken = true;
                continue;
            }
        }
        else if (byte == esc)
        {
            escaped = true;
            continue;
        }

        // Counts unescaped bytes: a packet of exactly maxSize passes, and one byte more spoils the
        // frame until the next END.
        if (frame.size() >= maxSize)
            broken = true;
        else
            frame.push_back (value);
    }
}

void SlipFramer::reset()
{
    frame.clear();
    escaped = broken = false;
}

} // namespace jamnet
