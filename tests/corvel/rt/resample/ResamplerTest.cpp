/*
 * Checks the resampler on interleaved stereo floats, where lengths are counted in pairs and a
 * buffer for n pairs holds 2 x n floats. Input is pushed into a resampler's history, run or
 * runSteered draws output from it, and level, phase or count is compared with what went in.
 * ToneRun and UnitRun carry the source's phase from block to block, so a resampler that loses its
 * place at a block border shows as an error. Positions and steps are fixed-point input samples
 * with 32 fractional bits, and a new history already holds halfLength() - 1 zeros.
 */
#include "rt/resample/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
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
    // Has to be set before run: the test's braces give only the two rates, which leaves this at
    // zero, and run would then stream nothing.
    std::size_t inputPairs;
    std::size_t block = 256;

    std::vector<float> output;
    std::size_t m = 0;

    // Returns void because gtest's ASSERT macros leave the enclosing function with a plain return.
    void run()
    {
        // The filter is built for output rate over input rate, while step is the inverse: 44100 to
        // 48000 gives a ratio of about 1.088 and a step of 0.91875 input samples per output.
        const auto filter = ResamplerFilter::build (outRate / inRate);
        ASSERT_NE (filter, nullptr);
        m = filter->halfLength();
        // The history needs room for a whole new block on top of the input that the previous run
        // kept back for its look-ahead, or the push below would not accept all n pairs.
        Resampler resampler (filter, 4 * block + 4 * m + 16);
        const double step = inRate / outRate;
        // The steepest rise in the rate list, 8000 to 48000, turns a block of 256 pairs into about
        // 1536, within the 2064 pairs here. A buffer that filled up would hold output back and
        // upset the length check.
        std::vector<float> in (2 * block), out (2 * (8 * block + 16));
        for (std::size_t done = 0; done < inputPairs; done += block)
        {
            // The last block may be short: 88200 pairs make 344 blocks of 256 and one of 136.
            const std::size_t n = std::min (block, inputPairs - done);
            for (std::size_t k = 0; k < n; ++k)
            {
                // The phase comes from the index in the whole stream, not in the block, so the
                // tone has no break where blocks meet.
                const auto s = float (0.5 * std::sin (kTwoPi * frequency * double (done + k) / inRate));
                in[2 * k] = s;
                // The right channel is the left one negated, so swapped or mixed channels cannot
                // go unnoticed.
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
    // Two seconds from 44100 to 48000 are 88200 pairs, and 88200 / 0.91875 = 96000 outputs. A step
    // too small by one part in 10000 would add nearly 10 outputs and break this bound.
    EXPECT_LE (double (produced), expected + 1.0);
    EXPECT_GE (double (produced), expected - double (tone.m) / step - 2.0);

    // No delay and unchanged level: output k is the input tone at time k x step.
    double worst = 0.0;
    // The start is left out, because there the filter still reaches back into the zeros that
    // precede the tone.
    for (std::size_t k = 4 * tone.m; k < produced; ++k)
    {
        // Output k is compared at its own time, so a constant delay fails as surely as a wrong
        // level does.
        const double want = 0.5 * std::sin (kTwoPi * tone.frequency * double (k) * step / tone.inRate);
        worst = std::max (worst, std::abs (tone.output[2 * k] - want));
        ASSERT_FLOAT_EQ (tone.output[2 * k + 1], -tone.output[2 * k]);
    }
    EXPECT_LT (worst, 2e-3) << tone.inRate << " -> " << tone.outRate;
}

// A pair that rises by more than about 8 times needs a larger output buffer in ToneRun, and the
// 1000 Hz tone has to stay below half of both rates.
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
    // The leading zeros alone yield no output, and this call must not move the position, or the
    // impulse below would meet another coefficient.
    EXPECT_EQ (resampler.run (out.data(), 1, 1.0), 0u);

    std::vector<float> impulse (2 * 2 * m, 0.0f);
    impulse[0] = 1.0f;
    impulse[1] = 0.25f;
    // Pushes more than the impulse itself, since the first output also needs the input its filter
    // looks ahead to.
    resampler.push (impulse.data(), 2 * m);
    ASSERT_GE (resampler.run (out.data(), 1, 1.0), 1u);
    // The impulse sits at history index m - 1, which is where the position points after reset.
    EXPECT_FLOAT_EQ (out[0], filter->coefficient (0, m - 1));
    // A different height on the right shows that both channels get the same coefficient without
    // leaking into each other.
    EXPECT_FLOAT_EQ (out[1], 0.25f * filter->coefficient (0, m - 1));
}

TEST (ResamplerTest, EmptyHistoryProducesAndReleasesNothing)
{
    const auto filter = ResamplerFilter::build (1.0);
    Resampler resampler (filter, 64);
    const auto before = resampler.position();
    std::vector<float> out (64);
    EXPECT_EQ (resampler.run (out.data(), 16, 1.0), 0u);
    // What is available here is just the leading zeros; an idle run must neither release them nor
    // add to them.
    EXPECT_EQ (resampler.available(), filter->halfLength() - 1);
    EXPECT_EQ (resampler.position(), before);
    EXPECT_EQ (resampler.producible (1.0), 0u);
}

TEST (ResamplerTest, ConstantInGivesTheSameConstantOut)
{
    // A constant survives only if the coefficients applied at each fractional position sum to one;
    // otherwise the output would ripple as the position moves. Step 6.0 is the case of 48000 to
    // 8000.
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
        // Cut to a whole number, halfLength / step + 1 is still more than halfLength / step, so
        // these outputs move the position by more than halfLength input samples. The filter window
        // then starts after the halfLength - 1 zeros.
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
    // One filter serves all the steps, even 3.3, because only the number of outputs matters here
    // and not their quality.
    for (double step : { 1.0, 0.999, 1.002, 0.5, 3.3 })
    {
        Resampler resampler (filter, 2048);
        std::vector<float> in (2 * 500, 0.1f), out (2 * 4096);
        resampler.push (in.data(), 500);
        // Leaves the position in mid-stream, for most of these steps between two samples, so the
        // promise is not tested from a fresh start only.
        resampler.run (out.data(), 37, step);
        const std::size_t promised = resampler.producible (step);
        // 500 pairs at step 0.5 give about 1000 outputs, so the limit of 4096 never decides the
        // count and run stops for lack of input.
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
        // Only the narrow side is checked for its kernel; the test does not demand that the other
        // resampler really uses the wide one.
        EXPECT_FALSE (narrow.usesWideKernel());
        std::vector<float> in (2 * 1000);
        for (std::size_t k = 0; k < in.size(); ++k)
            in[k] = float (std::sin (0.013 * double (k)));
        wide.push (in.data(), 1000);
        narrow.push (in.data(), 1000);
        std::vector<float> a (2 * 1200), b (2 * 1200);
        // The factor 1.0007 keeps the position moving between samples. At ratio 1 and a step of
        // exactly 1, whole samples would be copied and the kernels would not be compared.
        const std::size_t n = wide.run (a.data(), 1200, 1.0 / ratio * 1.0007);
        ASSERT_EQ (narrow.run (b.data(), 1200, 1.0 / ratio * 1.0007), n);
        for (std::size_t i = 0; i < 2 * n; ++i)
            ASSERT_NEAR (a[i], b[i], 1e-6f) << i;
    }
}

// A 48 kHz resampler at ratio 1 fed a 1 kHz tone whose every other sample is nearly silent, so
// that any filtering of a whole sample shows; keeps what it produced.
struct UnitRun
{
    // Must stay declared before m and resampler, whose initializers read it.
    std::shared_ptr<const ResamplerFilter> filter = ResamplerFilter::build (1.0);
    std::size_t m = filter->halfLength();
    Resampler resampler { filter, 1024 };
    std::size_t pushed = 0;
    std::vector<float> output;

    // Exactly periodic over 48 samples, one cycle.
    static float sample (std::size_t k, bool right)
    {
        // Taking k modulo 48 before the sine makes repeats equal to the bit, as the exact
        // comparisons need. The offset of 0.01 keeps the samples at the zero crossings, such as k
        // = 0 and 24, from being zero.
        const auto tone = float (0.5 * std::sin (kTwoPi * double (k % 48) / 48.0) + 0.01);
        // An even sample lies near 1e-12 between neighbours up to about 0.5, so even a tiny filter
        // leak from them would swamp it.
        return (k % 2 == 0 ? 1e-12f : 1.0f) * (right ? -tone : tone);
    }

    void push (std::size_t n)
    {
        std::vector<float> in (2 * n);
        for (std::size_t k = 0; k < n; ++k)
        {
            in[2 * k] = sample (pushed + k, false);
            in[2 * k + 1] = sample (pushed + k, true);
        }
        ASSERT_EQ (resampler.push (in.data(), n), n);
        pushed += n;
    }

    // Takes the run call as a parameter so that plain and steered runs share the same bookkeeping.
    // Output is limited to n pairs, the number just pushed.
    template <typename Run>
    void produce (std::size_t n, Run run)
    {
        push (n);
        std::vector<float> out (2 * n);
        const std::size_t produced = run (out.data(), n);
        output.insert (output.end(), out.begin(), out.begin() + std::ptrdiff_t (2 * produced));
    }
};

TEST (ResamplerTest, WholeSamplesAtStepOnePassThroughUntouched)
{
    UnitRun unit;
    ASSERT_TRUE (unit.filter->passesWholeSamples());
    EXPECT_FALSE (ResamplerFilter::build (44100.0 / 48000.0)->passesWholeSamples());

    for (int block = 0; block < 20; ++block)
        unit.produce (120, [&] (float* out, std::size_t n) { return unit.resampler.run (out, n, 1.0); });

    // The position starts on the first pushed sample, behind the history's leading zeros.
    ASSERT_GT (unit.output.size(), 2 * 2000u);
    // Equality is exact, as these samples should be copied and not computed. Output 0 is input 0,
    // so the copy has no delay either.
    for (std::size_t k = 0; k < unit.output.size() / 2; ++k)
    {
        ASSERT_EQ (unit.output[2 * k], UnitRun::sample (k, false)) << k;
        ASSERT_EQ (unit.output[2 * k + 1], UnitRun::sample (k, true)) << k;
    }
}

TEST (ResamplerTest, ADriftingStepLeavesPassThroughWithoutAJump)
{
    // A plain 1 kHz tone (no quiet samples) so that the filtered output can be compared with it.
    const auto filter = ResamplerFilter::build (1.0);
    const std::size_t m = filter->halfLength();
    Resampler resampler (filter, 1024);
    std::size_t pushed = 0;
    // Follows the resampler's position independently; the lead of m - 1 is taken off again to get
    // the time of the tone.
    double position = double (m - 1);   // the output position in input samples, with the lead
    std::vector<float> in (2 * 120), out (2 * 240);
    const auto tone = [] (double k) { return 0.5 * std::sin (kTwoPi * 1000.0 * k / 48000.0); };

    // About 2400 outputs at step 1.0004 shift the position by some 0.96 of a sample, less than a
    // whole one. Going back to step 1 keeps that fraction, so the last phase is still filtered and
    // cannot be compared exactly.
    const struct { const char* what; double step; int blocks; bool exact; } phases[] = {
        { "step 1", 1.0, 10, true },
        { "drift correction", 1.0004, 20, false },
        { "back at step 1 between samples", 1.0, 10, false },
    };
    for (const auto& phase : phases)
        for (int block = 0; block < phase.blocks; ++block)
        {
            for (std::size_t k = 0; k < 120; ++k)
                in[2 * k] = in[2 * k + 1] = float (tone (double (pushed + k)));
            resampler.push (in.data(), 120);
            pushed += 120;
            const std::size_t produced = resampler.run (out.data(), 120, phase.step);
            for (std::size_t k = 0; k < produced; ++k, position += phase.step)
            {
                const auto wanted = float (tone (position - double (m - 1)));
                if (phase.exact)
                    ASSERT_EQ (out[2 * k], wanted) << phase.what << " " << k;
                else
                    ASSERT_NEAR (out[2 * k], wanted, 2e-4f) << phase.what << " " << k;
            }
        }

    // The low 32 bits of the position are its fraction, and zero would mean a whole sample.
    EXPECT_NE (resampler.position() % (std::uint64_t (1) << 32), 0u) << "still between whole samples: filtered";
}

TEST (ResamplerTest, SteeringReachesAWholePositionAndThenPassesThrough)
{
    UnitRun unit;
    unit.produce (200, [&] (float* out, std::size_t n) { return unit.resampler.run (out, n, 1.37); });   // between samples now
    ASSERT_NE (unit.resampler.position() % (std::uint64_t (1) << 32), 0u);

    // Half a sample at 0.001 per output takes 500 outputs, and 40 blocks of 120 give about 4800,
    // so the fraction is long gone by the end.
    for (int block = 0; block < 40; ++block)
        unit.produce (120, [&] (float* out, std::size_t n) { return unit.resampler.runSteered (out, n, 0.001); });

    EXPECT_EQ (unit.resampler.position() % (std::uint64_t (1) << 32), 0u) << "0.5 sample at most is steered away in 500 outputs";
    const std::size_t before = unit.output.size();
    unit.produce (120, [&] (float* out, std::size_t n) { return unit.resampler.runSteered (out, n, 0.001); });
    ASSERT_GT (unit.output.size(), before);

    // Where the copy starts: two outputs in a row that are input samples (the input repeats every 48).
    std::size_t k = 0;
    // The run at step 1.37 skipped input, so the place in the 48-sample cycle has to be searched
    // for. One match is not enough: samples 2 and 22 sit at the same height, one rising and one
    // falling, and the next sample tells them apart.
    while (k < 48 && ! (UnitRun::sample (k, false) == unit.output[before] && UnitRun::sample (k + 1, false) == unit.output[before + 2]))
        ++k;
    ASSERT_LT (k, 48u) << "whole input samples";
    for (std::size_t i = 0; before + 2 * i < unit.output.size(); ++i)
    {
        ASSERT_EQ (unit.output[before + 2 * i], UnitRun::sample (k + i, false)) << i;
        ASSERT_EQ (unit.output[before + 2 * i + 1], UnitRun::sample (k + i, true)) << i;
    }
}

TEST (ResamplerTest, StepIsClampedAndNotANumberMeansOne)
{
    // Infinity counts as not a number and gives 1, not the upper limit of 64. Zero is raised to
    // 0.001, which is 4294967.296 in fixed point and rounds to 4294967.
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
