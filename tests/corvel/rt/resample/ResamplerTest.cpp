#include "rt/resample/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvel {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Streams a tone through a resampler in device-sized blocks and keeps everything produced.
struct ToneRun
{
    double inRate;
    double outRate;
    double frequency = 1000.0;
    std::size_t inputPairs;
    std::size_t block = 256;

    std::vector<float> output;
    std::size_t m = 0;

    void run()
    {
        const auto filter = ResamplerFilter::build (outRate / inRate);
        ASSERT_NE (filter, nullptr);
        m = filter->halfLength();
        Resampler resampler (filter, 4 * block + 4 * m + 16);
        const double step = inRate / outRate;
        std::vector<float> in (2 * block), out (2 * (8 * block + 16));
        for (std::size_t done = 0; done < inputPairs; done += block)
        {
            const std::size_t n = std::min (block, inputPairs - done);
            for (std::size_t k = 0; k < n; ++k)
            {
                const auto s = float (0.5 * std::sin (kTwoPi * frequency * double (done + k) / inRate));
                in[2 * k] = s;
                in[2 * k + 1] = -s;
            }
            ASSERT_EQ (resampler.push (in.data(), n), n);
            const std::size_t produced = resampler.run (out.data(), out.size() / 2, step);
            output.insert (output.end(), out.begin(), out.begin() + std::ptrdiff_t (2 * produced));
        }
    }
};

class ResamplerRates : public ::testing::TestWithParam<std::pair<double, double>> {};

TEST_P (ResamplerRates, ToneKeepsLevelPhaseAndLength)
{
    ToneRun tone { GetParam().first, GetParam().second };
    tone.inputPairs = std::size_t (tone.inRate * 2); // two seconds
    tone.run();
    const double step = tone.inRate / tone.outRate;
    const std::size_t produced = tone.output.size() / 2;

    // No drift: the output count is the input length over the step, short by the filter's look-ahead only.
    const double expected = double (tone.inputPairs) / step;
    EXPECT_LE (double (produced), expected + 1.0);
    EXPECT_GE (double (produced), expected - double (tone.m) / step - 2.0);

    // No delay and unchanged level: output k is the input tone at time k x step.
    double worst = 0.0;
    for (std::size_t k = 4 * tone.m; k < produced; ++k)
    {
        const double want = 0.5 * std::sin (kTwoPi * tone.frequency * double (k) * step / tone.inRate);
        worst = std::max (worst, std::abs (tone.output[2 * k] - want));
        ASSERT_FLOAT_EQ (tone.output[2 * k + 1], -tone.output[2 * k]);
    }
    EXPECT_LT (worst, 2e-3) << tone.inRate << " -> " << tone.outRate;
}

INSTANTIATE_TEST_SUITE_P (DeviceRates, ResamplerRates,
    ::testing::Values (std::pair { 44100.0, 48000.0 }, std::pair { 48000.0, 44100.0 }, std::pair { 48000.0, 48000.0 },
                       std::pair { 8000.0, 48000.0 }, std::pair { 48000.0, 8000.0 }, std::pair { 96000.0, 48000.0 },
                       std::pair { 48000.0, 192000.0 }, std::pair { 22050.0, 48000.0 }));

TEST (ResamplerTest, ImpulseAfterResetGivesPhaseZero)
{
    const auto filter = ResamplerFilter::build (44100.0 / 48000.0);
    const std::size_t m = filter->halfLength();
    Resampler resampler (filter, 256);
    std::vector<float> out (512);
    EXPECT_EQ (resampler.run (out.data(), 1, 1.0), 0u);

    std::vector<float> impulse (2 * 2 * m, 0.0f);
    impulse[0] = 1.0f;
    impulse[1] = 0.25f;
    resampler.push (impulse.data(), 2 * m);
    ASSERT_GE (resampler.run (out.data(), 1, 1.0), 1u);
    // The impulse sits at history index m - 1, which is where the position points after reset.
    EXPECT_FLOAT_EQ (out[0], filter->coefficient (0, m - 1));
    EXPECT_FLOAT_EQ (out[1], 0.25f * filter->coefficient (0, m - 1));
}

TEST (ResamplerTest, EmptyHistoryProducesAndReleasesNothing)
{
    const auto filter = ResamplerFilter::build (1.0);
    Resampler resampler (filter, 64);
    const auto before = resampler.position();
    std::vector<float> out (64);
    EXPECT_EQ (resampler.run (out.data(), 16, 1.0), 0u);
    EXPECT_EQ (resampler.available(), filter->halfLength() - 1);
    EXPECT_EQ (resampler.position(), before);
    EXPECT_EQ (resampler.producible (1.0), 0u);
}

TEST (ResamplerTest, ConstantInGivesTheSameConstantOut)
{
    for (double step : { 1.0, 0.91875, 1.0884, 6.0 })
    {
        const auto filter = ResamplerFilter::build (1.0 / step);
        Resampler resampler (filter, 1024);
        std::vector<float> in (2 * 512);
        for (std::size_t k = 0; k < 512; ++k)
        {
            in[2 * k] = 0.75f;
            in[2 * k + 1] = -0.25f;
        }
        resampler.push (in.data(), 512);
        std::vector<float> out (2 * 1024);
        std::vector<float> warm (2 * 64);
        resampler.run (warm.data(), filter->halfLength() / step + 1, step); // past the leading zeros
        const std::size_t produced = resampler.run (out.data(), 1024, step);
        ASSERT_GT (produced, 0u);
        for (std::size_t k = 0; k < produced; ++k)
        {
            ASSERT_NEAR (out[2 * k], 0.75f, 1e-5f) << step;
            ASSERT_NEAR (out[2 * k + 1], -0.25f, 1e-5f) << step;
        }
    }
}

TEST (ResamplerTest, ProducibleMatchesWhatRunDelivers)
{
    const auto filter = ResamplerFilter::build (1.0);
    for (double step : { 1.0, 0.999, 1.002, 0.5, 3.3 })
    {
        Resampler resampler (filter, 2048);
        std::vector<float> in (2 * 500, 0.1f), out (2 * 4096);
        resampler.push (in.data(), 500);
        resampler.run (out.data(), 37, step);
        const std::size_t promised = resampler.producible (step);
        EXPECT_EQ (resampler.run (out.data(), 4096, step), promised) << step;
        EXPECT_EQ (resampler.producible (step), 0u);
    }
}

TEST (ResamplerTest, BothKernelsGiveTheSameOutput)
{
    for (double ratio : { 1.0, 44100.0 / 48000.0 }) // 32 and 36 taps (padded to 40)
    {
        const auto filter = ResamplerFilter::build (ratio);
        Resampler wide (filter, 2048), narrow (filter, 2048);
        narrow.allowWideKernel (false);
        EXPECT_FALSE (narrow.usesWideKernel());
        std::vector<float> in (2 * 1000);
        for (std::size_t k = 0; k < in.size(); ++k)
            in[k] = float (std::sin (0.013 * double (k)));
        wide.push (in.data(), 1000);
        narrow.push (in.data(), 1000);
        std::vector<float> a (2 * 1200), b (2 * 1200);
        const std::size_t n = wide.run (a.data(), 1200, 1.0 / ratio * 1.0007);
        ASSERT_EQ (narrow.run (b.data(), 1200, 1.0 / ratio * 1.0007), n);
        for (std::size_t i = 0; i < 2 * n; ++i)
            ASSERT_NEAR (a[i], b[i], 1e-6f) << i;
    }
}

TEST (ResamplerTest, StepIsClampedAndNotANumberMeansOne)
{
    const struct { double step; double fixed; } cases[] = {
        { 1.0, 4294967296.0 }, { std::numeric_limits<double>::quiet_NaN(), 4294967296.0 },
        { std::numeric_limits<double>::infinity(), 4294967296.0 }, { 0.0, 0.001 * 4294967296.0 },
        { 1000.0, 64.0 * 4294967296.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Resampler::fixedStep (c.step), std::uint64_t (std::llround (c.fixed))) << c.step;
}

} // namespace
} // namespace corvel
