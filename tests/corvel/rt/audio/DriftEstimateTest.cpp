#include "rt/audio/DriftEstimate.h"

#include "corvel/support/TwoClocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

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

// Two devices with blocks of `block` samples, the peer's clock `ppm` fast, its frames arriving
// 0.2 to 1 ms after its block ends and each device block starting up to 0.3 ms late: from 2 s on,
// for ten seconds, each side loses its share of a block's time `losses` times, both at once
// (xruns: the clock goes on, the samples do not). The most the estimate showed over `seconds`,
// and what it showed at their end.
struct Shown { double most, last; };
Shown afterShortLosses (double block, double deviceLoss, double peerLoss, int losses, double seconds, double ppm, double wanderUs = 0.0)
{
    DriftEstimate e;
    e.reset();
    const double blockUs = block / 0.048, peerBlockUs = blockUs / (1.0 + ppm * 1e-6), framesPerBlock = block / 120.0;
    const double every = 10e6 / losses;
    Shown shown { 0.0, 0.0 };
    double deviceLost = 0.0, peerLost = 0.0;
    std::uint64_t sent = 0, highest = 0, peerBlocks = 0;
    int lost = 0;
    std::mt19937 random { 7 };
    std::uniform_real_distribution<double> network { 200.0, 1000.0 }, wake { 0.0, 300.0 }, wander { 0.0, wanderUs };
    double delay = network (random), path = 0.0;
    for (std::uint64_t i = 0; double (i) * blockUs < seconds * 1e6; ++i)
    {
        const double now = double (i) * blockUs;
        if (std::floor (now / 1e6) != std::floor ((now - blockUs) / 1e6))
            path = wander (random);
        if (lost < losses && now >= 2e6 + lost * every)
        {
            deviceLost += deviceLoss * blockUs;
            peerLost += peerLoss * blockUs;
            ++lost;
        }
        // The frames of the peer's blocks received by this block's start, later by the time it lost.
        const double start = now + wake (random);
        for (; double (peerBlocks + 1) * peerBlockUs + peerLost + delay <= start; ++peerBlocks, delay = network (random) + path)
            for (const auto due = (peerBlocks + 1) * std::uint64_t (block) / 120; sent < due; ++sent)
            {
                e.arrived (sent + 1000, std::uint64_t (1e6 + double (peerBlocks + 1) * peerBlockUs + peerLost + delay));
                highest = sent + 1000;
            }
        if (sent > 0)
            e.observe (highest, (now - deviceLost) / blockUs * framesPerBlock, std::uint64_t (1e6 + start));
        shown.last = e.drift();
        shown.most = std::max (shown.most, std::abs (shown.last));
    }
    return shown;
}

// A room whose machine had a few seconds of short xruns keeps playing at the peer's rate: read as
// a drift, they had one side play several hundred ppm too fast, concealing, and the other too
// slow, its queue growing, for a minute after the xruns had ended. A drift the xruns fall in is
// still found.
TEST (DriftEstimate, AClusterOfShortXrunsIsNoDrift)
{
    const struct { double block, device, peer; int losses; double ppm; } cases[] = {
        { 64, 1.0, 0.0, 17, 0.0 }, { 64, 0.0, 1.0, 17, 0.0 }, { 128, 1.0, 0.0, 20, 0.0 }, { 128, 0.0, 1.0, 20, 0.0 },
        { 256, 1.0, 0.0, 8, 0.0 }, { 64, 1.0, 0.0, 40, 0.0 },
        // Both sides' servers stopped together, one losing a block, the other a block and a half;
        // or each a small part of one.
        { 64, 1.0, 1.5, 20, 0.0 }, { 128, 1.5, 1.0, 20, 0.0 }, { 64, 0.1, 0.4, 40, 0.0 },
        { 64, 0.0, 1.0, 17, 40.0 }, { 128, 1.0, 0.0, 20, -300.0 },
    };
    for (const auto& c : cases)
    {
        const auto shown = afterShortLosses (c.block, c.device, c.peer, c.losses, 120.0, c.ppm);
        const auto what = testing::Message() << c.block << ": the device losing " << c.device << " blocks, the peer " << c.peer << ", "
                                             << c.losses << " times at " << c.ppm << " ppm";
        if (c.ppm == 0.0)
            EXPECT_EQ (shown.most, 0.0) << what;
        else
            EXPECT_NEAR (shown.last * 1e6, c.ppm, 2.0) << what;
    }
}

// Over a path whose least delay wanders from second to second, with or without short xruns, the
// steps taken out are only those above the wander: taking out its moves too would leave the lag
// moving by a guess at their middle, a drift where there is none.
TEST (DriftEstimate, AWanderingPathIsNoDrift)
{
    for (const double wanderUs : { 300.0, 600.0 })
        for (const int losses : { 0, 20 })
            EXPECT_EQ (afterShortLosses (128, 1.0, 0.0, losses, 120.0, 0.0, wanderUs).most, 0.0) << wanderUs << " us, " << losses << " losses";
}

} // namespace
} // namespace corvel
