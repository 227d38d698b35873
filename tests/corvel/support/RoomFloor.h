#pragma once
// The least round trip two engines on the same period can have through each other's playout,
// on a network without delay: what a room adds to the two devices' own buffering at best.
#include <numeric>

namespace corvel::test {

/** Each direction: the depth holds at the start of the block that brings the frame with the least
    time to spare, which is the last frame of a block that ends earliest in its block. That frame
    left on the sender's block a part of its length ahead of the block's own start, as far in as it
    ends (with blocks of at least a frame, a frame ends in every block, the last one past
    period - frame; frames and blocks meet on multiples of their common divisor). So each
    direction plays the depth, less that part, plus its wait for the other device's next block;
    the two waits' phases add up to one period. */
constexpr int roomRoundTripFloorSamples (int period, int frame, int depthA, int depthB)
{
    const int step = std::gcd (period, frame);
    const int earliestLastEnd = period >= frame ? period - frame + step : step;
    return (depthA + depthB) * frame - 2 * earliestLastEnd + period;
}

} // namespace corvel::test
