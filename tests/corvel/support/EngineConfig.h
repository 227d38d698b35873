#pragma once
// A valid engine configuration as the host fills it (16-bit PCM mono, latency 4 frames,
// 128 kbit/s), for the device settings and ids that a test names; the key is all zero.
#include "corvel.h"

namespace corvel::test {

inline CorvelConfig engineConfig (uint64_t roomId, uint64_t peerId, uint32_t rate = 48000, uint32_t block = 256)
{
    CorvelConfig c {};
    c.room_id = roomId;
    c.peer_id = peerId;
    c.version = CORVEL_CONFIG_VERSION;
    c.sample_rate = rate;
    c.max_block = block;
    c.latency_frames = 4;
    c.format = CORVEL_FORMAT_PCM16;
    c.channels = 1;
    c.bitrate = 128000;
    return c;
}

} // namespace corvel::test
