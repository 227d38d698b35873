// The jam server's TCP stream: SLIP frames in pieces of any size, each packet then read as OSC.
// The first byte seeds the piece sizes. Fed in pieces or whole, the stream gives the same packets,
// none empty or over the limit, and each packet, encoded again, frames back to itself.
#include "jamnet/OscReader.h"
#include "jamnet/SlipFramer.h"

#include <cstdlib>

namespace
{
constexpr size_t maxPacket = 4096;

using Packets = std::vector<std::vector<uint8_t>>;

Packets frame (const uint8_t* data, size_t size, uint32_t pieceSeed)
{
    jamnet::SlipFramer framer (maxPacket);
    Packets packets;
    size_t at = 0;
    while (at < size)
    {
        pieceSeed = pieceSeed * 1103515245u + 12345u;
        const size_t piece = pieceSeed == 0 ? size - at : std::min (size - at, size_t (1 + (pieceSeed >> 16) % 64));
        framer.feed (data + at, piece, [&] (const std::vector<uint8_t>& packet) { packets.push_back (packet); });
        at += piece;
    }
    return packets;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const auto pieces = frame (data + 1, size - 1, data[0]);
    if (pieces != frame (data + 1, size - 1, 0))
        std::abort();

    for (const auto& packet : pieces)
    {
        if (packet.empty() || packet.size() > maxPacket)
            std::abort();

        const auto encoded = jamnet::SlipFramer::encode (packet);
        if (frame (encoded.data(), encoded.size(), 0) != Packets { packet })
            std::abort();

        jamnet::OscReader message (packet.data(), packet.size());
        std::string_view text;
        while (message.isValid() && message.next (text))
        {
        }
    }
    return 0;
}
