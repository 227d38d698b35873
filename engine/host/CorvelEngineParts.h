#pragma once

// Shared by the engine host's own files; nothing outside engine/host includes it.
#include "engine/host/CorvelEngine.h"

#include <algorithm>

namespace ravu::engine
{
namespace hostparts
{
    constexpr double fallbackRate = 48000.0;
    constexpr int largestBlockSize = 16384;
    // The least depth, which slots open with unless the peer's last session taught another.
    constexpr uint32_t sessionLatencyFrames = 2;

    /** Channel 0 or 1 of a pair, or the larger for any other index; never below 0. */
    inline float pick (float left, float right, int channel) noexcept
    {
        const auto level = channel == 0 ? left : channel == 1 ? right : std::max (left, right);
        return std::max (0.0f, level);
    }
} // namespace hostparts

/** One engine instance: its handles and the three texts it was derived from. */
struct CorvelEngine::Session
{
    CorvelHandles handles {};
    bool online = false;
    juce::String room, secret, peer;
    int blockLimit = 0;   // the largest piece the engine was prepared for
    uint64_t framesWoken = 0;   // audio thread: the frames sent when it last woke the send thread

    ~Session() { corvel_engine_destroy (&handles); }
};

} // namespace ravu::engine
