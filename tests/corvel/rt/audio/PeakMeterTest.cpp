#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "rt/audio/PeakMeter.h"

namespace corvel {
namespace {

// Every count of pairs up to a few times the widest step, with the loudest sample of each side
// at every position and a NaN beside it: the meter reads the largest magnitude of each side,
// whatever the position, and a NaN never wins.
TEST (PeakMeterTest, ReadsTheLargestMagnitudeOfEachSideWhereverItLies)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t n = 1; n <= 19; ++n)
        for (std::size_t at = 0; at < n; ++at)
        {
            std::vector<float> pairs (2 * n);
            for (std::size_t k = 0; k < n; ++k)
            {
                pairs[2 * k] = 0.1f;
                pairs[2 * k + 1] = -0.2f;
            }
            pairs[2 * at] = -0.9f;
            pairs[2 * (n - 1 - at) + 1] = 0.7f;
            pairs[2 * ((at + 1) % n) + 1] = (at + 1) % n == n - 1 - at ? 0.7f : nan;

            PeakMeter meter;
            meter.setWindow (1000);
            meter.add (pairs.data(), n);
            EXPECT_EQ (meter.left(), 0.9f) << n << " pairs, left peak at " << at;
            EXPECT_EQ (meter.right(), 0.7f) << n << " pairs, right peak at " << n - 1 - at;
        }
}

} // namespace
} // namespace corvel
