#include "rt/audio/DriftEstimate.h"

#include "corvel/support/TwoClocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace corvel {
namespace {

// Feeds a minute of chunks of 128 device samples from a peer whose frames arrive in its own
// blocks of 256 samples, `ppm` fast, with every seventh block a frame late, and the peer's
// stream a few frames later from `jumpAt` seconds on, as after a stall.
double estimateAfterAMinute (double ppm, double jumpAt = -1.0, double jumpFrames = 0.0)
{
    DriftEstimate e;
    e.reset();
    const double chunk = 128.0 / 120.0;
    for (double device = 0.0; device < 400.0 * 60.0; device += chunk)
    {
        double peer = device * (1.0 + ppm * 1e-6);
        if (jumpAt >= 0.0 && device >= jumpAt * 400.0)
            peer -= jumpFrames;
        const auto block = std::floor (peer / (256.0 / 120.0));
        double produced = std::floor (block * 256.0 / 120.0);
        if (std::fmod (block, 7.0) == 0.0)
            produced -= 1.0;
        e.observe (std::uint64_t (std::max (produced, 0.0)) + 1000, device, 0);
    }
    return e.drift();
}

TEST (DriftEstimate, MovesOnlyForADriftBeyondTheArrivalsNoise)
{
    const struct { const char* peer; double ppm, jumpAt, jumpFrames, expected, tolerance; } cases[] = {
        { "the same clock", 0.0, -1.0, 0.0, 0.0, 0.0 },
        { "the same clock, then a stall of five frames", 0.0, 30.0, 5.0, 0.0, 0.0 },
        { "0.1 % fast", 1000.0, -1.0, 0.0, 0.001, 0.00005 },
        { "0.05 % slow", -500.0, -1.0, 0.0, -0.0005, 0.00005 },
        { "0.5 % fast, beyond what is corrected", 5000.0, -1.0, 0.0, 0.002, 0.0 },
    };
    for (const auto& c : cases)
    {
        const double d = estimateAfterAMinute (c.ppm, c.jumpAt, c.jumpFrames);
        if (c.tolerance == 0.0)
            EXPECT_EQ (d, c.expected) << c.peer;
        else
            EXPECT_NEAR (d, c.expected, c.tolerance) << c.peer;
    }
}

// The estimate after `seconds` of device blocks of 256 samples from a peer with blocks of 256 too.
double timedEstimate (double ppm, double seconds)
{
    DriftEstimate e;
    e.reset();
    test::TwoClocks clocks (256, ppm);
    std::uint64_t highest = 0;
    while (clocks.seconds() < seconds)
    {
        const double deviceFrames = clocks.seconds() * 400.0;
        const auto start = clocks.nextBlock ([&] (std::uint64_t sequence, std::uint64_t receivedUs) {
            e.arrived (sequence + 1000, receivedUs);
            highest = sequence + 1000;
        });
        if (clocks.framesSent() > 0)
            e.observe (highest, deviceFrames, start);
    }
    return e.drift();
}

// A peer with the device's block size never shows its drift in the newest frame stored at each
// block until its arrivals cross a block's start; the times show a drift of a few parts per
// million within minutes.
TEST (DriftEstimate, TimedArrivalsShowASmallDriftOfAPeerWithTheSameBlocks)
{
    const struct { double ppm, seconds; } cases[] = {
        { 0.0, 300.0 }, { 40.0, 60.0 }, { -40.0, 60.0 }, { 10.0, 180.0 }, { -10.0, 180.0 }, { 300.0, 30.0 },
    };
    for (const auto& c : cases)
    {
        const double d = timedEstimate (c.ppm, c.seconds);
        if (c.ppm == 0.0)
            EXPECT_EQ (d, 0.0);
        else
            EXPECT_NEAR (d * 1e6, c.ppm, 2.0) << c.ppm << " ppm after " << c.seconds << " s";
    }
}

} // namespace
} // namespace corvel
