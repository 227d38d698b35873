#pragma once

#include <cstdint>

namespace ravu::bridge
{

/** Measures the loop through the DAW in samples: writeBlock() puts an impulse into the
    outgoing audio once per period, detectBlock() finds it in the returning audio. One audio
    thread calls both, writeBlock first, for each block; readers of the results share it. */
class LatencyProbe
{
public:
    LatencyProbe() { reset (1024); }

    /** Starts over with an impulse every period samples (at least 1024). */
    void reset (int64_t period) noexcept;

    /** Silence on every channel, with the impulse where it falls inside the block. */
    void writeBlock (float* const* outputs, int channels, int frames) noexcept;

    /** Looks for the pending impulse on channel 0, then advances the position by frames. */
    void detectBlock (const float* const* inputs, int channels, int frames) noexcept;

    int64_t lastRoundTrip() const noexcept     { return last; }
    int64_t smallestRoundTrip() const noexcept { return smallest; }
    int64_t largestRoundTrip() const noexcept  { return largest; }
    int64_t impulsesSent() const noexcept      { return impulses; }
    int64_t detections() const noexcept        { return detected; }

private:
    int64_t last = -1, smallest = -1, largest = -1;
    int64_t impulses = 0, detected = 0;
    int64_t position = 0, nextImpulse = 0, pending = -1, period = 1024;
};

} // namespace ravu::bridge
