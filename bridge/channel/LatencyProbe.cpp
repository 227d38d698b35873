/*
 * Times how many samples audio takes to come back, on one running sample count. writeBlock() notes
 * where its impulse went, and detectBlock() subtracts that from where a sample above 0.5 returns.
 * Only detectBlock() moves the count on, so both have to see the same block sizes.
 */
#include "bridge/channel/LatencyProbe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ravu::bridge
{

void LatencyProbe::reset (int64_t newPeriod) noexcept
{
    period = std::max<int64_t> (1024, newPeriod);
    position = 0;
    nextImpulse = period / 4;
    pending = -1;
    last = smallest = largest = -1;
    impulses = detected = 0;
}

void LatencyProbe::writeBlock (float* const* outputs, int channels, int frames) noexcept
{
    for (int c = 0; c < channels; ++c)
        std::memset (outputs[c], 0, size_t (std::max (frames, 0)) * sizeof (float));

    if (nextImpulse < position || nextImpulse >= position + frames)
        return;

    for (int c = 0; c < channels; ++c)
        outputs[c][nextImpulse - position] = 1.0f;

    pending = nextImpulse;
    ++impulses;
    nextImpulse += period;
}

void LatencyProbe::detectBlock (const float* const* inputs, int channels, int frames) noexcept
{
    if (pending >= 0 && channels > 0)
    {
        for (int i = 0; i < frames; ++i)
        {
            if (std::abs (inputs[0][i]) <= 0.5f)
                continue;

            // An impulse sent at 256 and found at index 100 of the block starting at 512 gives 512
            // + 100 - 256 = 356.
            const int64_t roundTrip = position + i - pending;
            if (roundTrip >= 0)
            {
                last = roundTrip;
                smallest = smallest < 0 ? roundTrip : std::min (smallest, roundTrip);
                largest = std::max (largest, roundTrip);
                ++detected;
                pending = -1;
            }
            break;
        }

        // With a period of 1024, a lost impulse is given up after more than 512 samples.
        if (pending >= 0 && position + frames - pending > period / 2)
            pending = -1;
    }

    position += frames;
}

} // namespace ravu::bridge
