#include "rt/resample/ResamplerFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvel {
namespace {

TEST (ResamplerFilterTest, RatioRange)
{
    const struct { double ratio; bool accepted; } cases[] = {
        { 0.05, true }, { 20.0, true }, { 1.0, true }, { 0.0499, false }, { 20.01, false }, { 0.0, false },
        { -1.0, false }, { std::numeric_limits<double>::quiet_NaN(), false },
        { std::numeric_limits<double>::infinity(), false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ResamplerFilter::acceptsRatio (c.ratio), c.accepted) << c.ratio;
        EXPECT_EQ (ResamplerFilter::build (c.ratio) != nullptr, c.accepted) << c.ratio;
    }
}

TEST (ResamplerFilterTest, HalfLengthFollowsTheCutoff)
{
    const struct { double ratio; std::size_t m; } cases[] = {
        { 48000.0 / 44100.0, 16 }, { 44100.0 / 48000.0, 18 }, { 8000.0 / 48000.0, 96 }, { 1.0, 16 }, { 0.05, 320 },
    };
    for (const auto& c : cases)
    {
        const auto filter = ResamplerFilter::build (c.ratio);
        ASSERT_NE (filter, nullptr);
        EXPECT_EQ (filter->halfLength(), c.m) << c.ratio;
        EXPECT_EQ (filter->taps(), 2 * c.m);
    }
}

TEST (ResamplerFilterTest, EveryPhaseHasUnityGainAndItsPaddingIsSilent)
{
    for (double ratio : { 1.0, 44100.0 / 48000.0, 8000.0 / 48000.0 })
    {
        const auto filter = ResamplerFilter::build (ratio);
        ASSERT_EQ (filter->paddedTaps() % 8, 0u);
        for (std::size_t j = 0; j < ResamplerFilter::kPhases; ++j)
        {
            double sum = 0.0;
            for (std::size_t k = 0; k < filter->taps(); ++k)
                sum += filter->coefficient (j, k);
            ASSERT_NEAR (sum, 1.0, 1e-5) << "ratio " << ratio << " phase " << j;
            for (std::size_t k = filter->taps(); k < filter->paddedTaps(); ++k)
                ASSERT_EQ (filter->phase (j)[k], 0.0f);
            if (j + 1 < ResamplerFilter::kPhases)
                ASSERT_NEAR (filter->phase (j)[3] + filter->phaseDelta (j)[3], filter->phase (j + 1)[3], 1e-7f);
        }
    }
}

TEST (ResamplerFilterTest, PhaseZeroIsCentredOnTapMMinusOne)
{
    const auto filter = ResamplerFilter::build (1.0);
    const std::size_t m = filter->halfLength();
    // At the full cutoff the sinc is zero at every other whole tap.
    EXPECT_NEAR (filter->coefficient (0, m - 1), 1.0f, 1e-6f);
    EXPECT_NEAR (filter->coefficient (0, m), 0.0f, 1e-6f);
    // Phase 256 is phase 0 moved by one tap.
    EXPECT_NEAR (filter->coefficient (256, m), filter->coefficient (0, m - 1), 1e-6f);
}

} // namespace
} // namespace corvel
