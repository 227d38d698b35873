/*
 * Checks the SLIP encoder and decoder against hand-written frames, where END is 0xC0 and ESC is
 * 0xDB. The first test encodes packets and feeds the frames back; the other two feed raw streams
 * to see how the framer carries its state from read to read and past a bad frame. Collector
 * gathers the packets that feed() passes to its callback.
 */
#include "jamnet/SlipFramer.h"

#include <gtest/gtest.h>

namespace jamnet
{
namespace
{
    using Bytes = std::vector<uint8_t>;

    /** A framer that keeps every packet it hands out. */
    struct Collector
    {
        SlipFramer framer { 8 };
        std::vector<Bytes> packets;

        void feed (const Bytes& bytes)
        {
            framer.feed (bytes.data(), bytes.size(), [this] (const Bytes& p) { packets.push_back (p); });
        }
    };
}

TEST (SlipFramer, EscapesEndAndEscBytes)
{
    struct Case { Bytes packet, frame; };
    const Case cases[] = {
        { {}, { 0xC0, 0xC0 } },
        { { 0x01, 0x02 }, { 0xC0, 0x01, 0x02, 0xC0 } },
        { { 0xC0 }, { 0xC0, 0xDB, 0xDC, 0xC0 } },
        { { 0xDB }, { 0xC0, 0xDB, 0xDD, 0xC0 } },
        { { 0xDB, 0xDC, 0xDD, 0xC0 }, { 0xC0, 0xDB, 0xDD, 0xDC, 0xDD, 0xDB, 0xDC, 0xC0 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (SlipFramer::encode (c.packet), c.frame);

        Collector back;
        back.feed (c.frame);
        // An empty packet encodes to two END bytes, but reading them back yields no packet: ENDs
        // with nothing between them are separators.
        EXPECT_EQ (back.packets, c.packet.empty() ? std::vector<Bytes>() : std::vector<Bytes> { c.packet });
    }
}

TEST (SlipFramer, JoinsFramesSplitAcrossReadsAndSplitsSeveralInOneRead)
{
    // Read in twos, 01 DB | DC 02 cuts the first escape in half and 03 DB | DD C0 the second, so
    // the framer must remember a pending ESC between calls.
    const Bytes stream = { 0xC0, 0xC0, 0x01, 0xDB, 0xDC, 0x02, 0xC0, 0xC0, 0x03, 0xDB, 0xDD, 0xC0 };
    const std::vector<Bytes> expected = { { 0x01, 0xC0, 0x02 }, { 0x03, 0xDB } };

    for (size_t pieceSize : { size_t (1), size_t (2), size_t (5), stream.size() })
    {
        SCOPED_TRACE (pieceSize);
        Collector collector;

        for (size_t i = 0; i < stream.size(); i += pieceSize)
            collector.feed (Bytes (stream.begin() + long (i), stream.begin() + long (std::min (stream.size(), i + pieceSize))));

        EXPECT_EQ (collector.packets, expected);
        EXPECT_EQ (collector.framer.droppedFrames(), 0);
    }
}

TEST (SlipFramer, DropsBadFramesWholeAndKeepsTheNext)
{
    struct Case { const char* what; Bytes bad; };
    const Case cases[] = {
        { "bad escape", { 0xC0, 0x01, 0xDB, 0x05, 0x02, 0xC0 } },
        { "escape before end", { 0xC0, 0x01, 0xDB, 0xC0 } },
        { "longer than the largest packet", { 0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xC0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Collector collector;
        collector.feed (c.bad);
        // No END opens this frame, so the bad frame's closing END has to serve. Its 8 bytes just
        // fill the limit given to Collector's framer; the third bad frame holds 9.
        collector.feed ({ 1, 2, 3, 4, 5, 6, 7, 8, 0xC0 });
        EXPECT_EQ (collector.packets, (std::vector<Bytes> { { 1, 2, 3, 4, 5, 6, 7, 8 } }));
        EXPECT_EQ (collector.framer.droppedFrames(), 1);
    }
}

} // namespace jamnet
