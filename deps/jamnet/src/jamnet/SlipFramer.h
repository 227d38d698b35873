#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace jamnet
{

/** SLIP framing of the TCP stream to the jam server. encode() wraps one packet as END, the
    escaped bytes, END. feed() takes bytes as they arrive, in pieces of any size, and hands each
    complete packet to the callback; empty frames are skipped, and a frame longer than the
    largest packet or with a bad escape is dropped whole. One object per stream, one thread. */
class SlipFramer
{
public:
    static constexpr uint8_t end = 0xC0, esc = 0xDB, escEnd = 0xDC, escEsc = 0xDD;

    explicit SlipFramer (size_t maxPacketSize);

    static std::vector<uint8_t> encode (const std::vector<uint8_t>& packet);

    void feed (const uint8_t* bytes, size_t numBytes, const std::function<void (const std::vector<uint8_t>&)>& onPacket);

    /** Forgets a partly received frame (a new connection). */
    void reset();

    /** Frames dropped as oversized or badly escaped since construction. */
    int droppedFrames() const noexcept { return dropped; }

private:
    size_t maxSize;
    std::vector<uint8_t> frame;
    bool escaped = false, broken = false;
    int dropped = 0;
};

} // namespace jamnet
