/*
 * Checks two kernels against plain scalar loops: one interleaves two channels, the other cleans a
 * buffer in place and counts its values beyond 1 in magnitude. Both must turn NaN and the
 * infinities into 0.
 */
#include "rt/PairKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvel {
namespace {

// Values that each path must treat alike, repeated so that every one falls in every lane and in
// the tail that the four-at-a-time loops leave.
std::vector<float> mixedValues (std::size_t count, std::size_t shift)
{
    // 1 and -1 lie exactly on the counting limit and 1.0000001 just above it, so a run of all ten
    // values counts two: 1.0000001 and the largest float.
    const float values[] = { 0.25f, std::numeric_limits<float>::quiet_NaN(), -1.5f, 1.0f,
                             std::numeric_limits<float>::infinity(), -1.0f, 1.0000001f,
                             -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(), -0.0f };
    std::vector<float> out (count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = values[(i + shift) % std::size (values)];
    return out;
}

float plainFinite (float v) { return std::isfinite (v) ? v : 0.0f; }

TEST (PairKernelsTest, FiniteKernelsMatchThePlainLoopsAtEveryLength)
{
    // Lengths up to 13 give zero to three full groups of four, with each tail of 0 to 3.
    for (std::size_t n = 0; n <= 13; ++n)
        for (std::size_t shift = 0; shift < 10; ++shift)
        {
            const auto left = mixedValues (n, shift), right = mixedValues (n, shift + 3);
            // 7 is not among the values, so an element left unwritten shows up.
            std::vector<float> pairs (2 * n, 7.0f);
            interleaveFinitePairs (left.data(), right.data(), pairs.data(), n);
            for (std::size_t k = 0; k < n; ++k)
            {
                ASSERT_EQ (pairs[2 * k], plainFinite (left[k])) << n << " pairs, shift " << shift << ", left " << k;
                ASSERT_EQ (pairs[2 * k + 1], plainFinite (right[k])) << n << " pairs, shift " << shift << ", right " << k;
            }

            auto values = mixedValues (n, shift);
            std::uint64_t over = 0;
            for (const float v : values)
                over += std::fabs (plainFinite (v)) > 1.0f ? 1 : 0;
            // Kept because the kernel overwrites its input.
            const auto original = values;
            EXPECT_EQ (finiteCountingOver (values.data(), n), over) << n << " values, shift " << shift;
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ (values[i], plainFinite (original[i])) << n << " values, shift " << shift << ", value " << i;
        }
}

} // namespace
} // namespace corvel
