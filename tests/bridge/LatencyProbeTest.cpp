/*
 * Feeds the probe's impulses through a delay line block by block and checks that the round trip it
 * measures equals the line's length in samples.
 */
#include "bridge/channel/LatencyProbe.h"

#include <gtest/gtest.h>

#include <deque>

using ravu::bridge::LatencyProbe;

TEST (LatencyProbe, MeasuresTheDelayOfTheLoop)
{
    const struct { int delay; int64_t detections; } cases[] = { { 0, 8 }, { 100, 8 }, { 511, 8 }, { 700, 0 } };

    for (const auto& c : cases)
    {
        LatencyProbe probe;
        probe.reset (1000);   // raised to 1024
        std::deque<float> line (size_t (c.delay), 0.0f);
        float left[128], right[128];
        float* out[2] = { left, right };
        const float* in[2] = { left, right };

        for (int block = 0; block < 64; ++block)
        {
            probe.writeBlock (out, 2, 128);
            for (float& v : left)
            {
                // Pushing before reading lets delay 0 work: the line then holds just v, which
                // comes straight back.
                line.push_back (v);
                v = line.front();
                line.pop_front();
            }
            probe.detectBlock (in, 2, 128);
        }

        // 64 blocks of 128 samples are 8192, and one impulse per 1024 makes 8.
        EXPECT_EQ (8, probe.impulsesSent()) << c.delay;
        EXPECT_EQ (c.detections, probe.detections()) << c.delay;
        if (c.detections > 0)
        {
            EXPECT_EQ (c.delay, probe.lastRoundTrip());
            EXPECT_EQ (c.delay, probe.smallestRoundTrip());
            EXPECT_EQ (c.delay, probe.largestRoundTrip());
        }
        else
        {
            EXPECT_EQ (-1, probe.lastRoundTrip());
        }
    }
}
