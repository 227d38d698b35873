#pragma once
// The audio side's settings, taken from the engine configuration.
#include <cstdint>

namespace corvel {

struct AudioSettings
{
    std::uint32_t sampleRate = 48000; // device rate, Hz
    std::uint32_t maxBlock = 2048;    // largest device block, samples per channel
    std::uint32_t latencyFrames = 4;  // default jitter depth, 2.5 ms frames
    std::int32_t bitrate = 128000;    // Opus, bits per second
    bool sendOpus = false;
    std::uint32_t sendChannels = 1;
};

} // namespace corvel
