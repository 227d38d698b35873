#pragma once
// A stereo peak detector with a latched window: the running peak becomes the latched peak
// every `window` samples and starts again at 0; the reading is the larger of the two.
// Not-a-number samples are ignored. Audio thread only; no allocation.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace corvel {

class PeakMeter
{
public:
    void setWindow (std::uint32_t samples)
    {
        window = samples > 0 ? samples : 1;
        restart();
    }

    void restart()
    {
        runLeft = runRight = latchLeft = latchRight = 0.0f;
        counted = 0;
    }

    // Takes `n` interleaved pairs.
    void add (const float* pairs, std::size_t n);

    // `n` samples of silence: the window moves on.
    void addSilence (std::size_t n)
    {
        while (n > 0)
        {
            const std::size_t part = std::min<std::size_t> (n, window - counted);
            advance (part);
            n -= part;
        }
    }

    float left() const { return std::max (runLeft, latchLeft); }
    float right() const { return std::max (runRight, latchRight); }

private:
    void advance (std::size_t part)
    {
        counted += std::uint32_t (part);
        if (counted >= window)
        {
            latchLeft = runLeft;
            latchRight = runRight;
            runLeft = runRight = 0.0f;
            counted = 0;
        }
    }

    float runLeft = 0.0f, runRight = 0.0f, latchLeft = 0.0f, latchRight = 0.0f;
    std::uint32_t window = 1;
    std::uint32_t counted = 0;
};

} // namespace corvel
