#include "engine/host/EarGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace ravu::engine
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 120;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    using Signal = std::function<float (int channel, int index)>;

    float sine (double hz, int index)
    {
        return float (std::sin (2.0 * M_PI * hz * index / rate));
    }

    const struct { const char* what; Signal signal; } inputs[] = {
        { "full-scale 3 kHz", [] (int, int i) { return sine (3000.0, i); } },
        { "full-scale square", [] (int, int i) { return (i / 24) % 2 == 0 ? 1.0f : -1.0f; } },
        { "8x over full scale", [] (int c, int i) { return 8.0f * sine (c == 0 ? 500.0 : 3100.0, i); } },
        { "not a number", [] (int, int i) { return i % 97 == 0 ? nan : 0.5f * sine (1000.0, i); } },
        { "infinities", [] (int c, int i) { return i % 89 == 0 ? (c == 0 ? inf : -inf) : 0.9f * sine (2500.0, i); } },
        { "bursts after a faint tone broken by negative zeros",
          [] (int, int i) { return (i % 9600) >= 4800 ? 4.0f * sine (3000.0, i) : i % 2 != 0 ? -0.0f : 0.01f * sine (3000.0, i); } },
    };

    /** The guard's gain as it moves: runs a signal through it in blocks and reads the gain of any
        sample already run as output ÷ input, on the channel whose input is largest there. */
    class GainCurve
    {
    public:
        GainCurve (EarGuard& g, int channelCount, Signal s) : guard (g), channels (channelCount), signal (std::move (s)), out (size_t (channelCount)) {}

        /** Runs the signal on up to that sample (a whole number of blocks). */
        void runTo (int end)
        {
            juce::AudioBuffer<float> buffer (channels, block);

            for (; done < end; done += block)
            {
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (c, i, signal (c, done + i));

                guard.process (buffer, channels, block, rate);

                for (int c = 0; c < channels; ++c)
                    out[size_t (c)].insert (out[size_t (c)].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + block);
            }
        }

        double gain (int sample) const
        {
            int loudest = 0;

            for (int c = 1; c < channels; ++c)
                if (std::abs (signal (c, sample)) > std::abs (signal (loudest, sample)))
                    loudest = c;

            return double (out[size_t (loudest)][size_t (sample)]) / double (signal (loudest, sample));
        }

        double gainDb (int sample) const { return 20.0 * std::log10 (gain (sample)); }

    private:
        EarGuard& guard;
        int channels, done = 0;
        Signal signal;
        std::vector<std::vector<float>> out;
    };

    int samplesOf (double ms) { return int (std::lround (ms * rate / 1000.0)); }

    /** A reduction in dB stepped sample by sample toward its target as the guard's time constants
        say: 1 ms as it deepens, 150 ms as it recovers. */
    struct Reduction
    {
        double dB = 0;

        void step (double target)
        {
            const auto seconds = target < dB ? 0.001 : 0.15;
            dB += (target - dB) * (1.0 - std::exp (-1.0 / (rate * seconds)));
        }
    };

    /** Runs two seconds of the signal in blocks; calls check on every output sample. */
    void run (EarGuard& guard, const Signal& signal, int channels, const std::function<void (float in, float out)>& check)
    {
        juce::AudioBuffer<float> buffer (channels, block);

        for (int start = 0; start < int (2 * rate); start += block)
        {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, signal (c, start + i));

            guard.process (buffer, channels, block, rate);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < block; ++i)
                    check (signal (c, start + i), buffer.getSample (c, i));
        }
    }
}

TEST (EarGuardTest, EveryModeKeepsEveryInputUnderItsCeiling)
{
    for (int mode = 0; mode <= 2; ++mode)
        for (const auto& input : inputs)
        {
            SCOPED_TRACE (std::string ("mode ") + std::to_string (mode) + ", " + input.what);
            EarGuard guard;
            guard.setMode (mode);
            guard.prepare (rate);
            const auto ceiling = float (std::pow (10.0, EarGuard::modeTable[size_t (mode)].ceilingDb / 20.0));
            int failures = 0;

            run (guard, input.signal, 2, [&] (float in, float out)
            {
                if (mode == 0)
                    failures += (std::isnan (in) ? ! std::isnan (out) : out != in) ? 1 : 0;   // idle: untouched
                else
                    failures += (! std::isfinite (out) || std::abs (out) > ceiling * 1.000001f) ? 1 : 0;
            });

            EXPECT_EQ (failures, 0);
        }
}

TEST (EarGuardTest, OffAfterNormalReturnsToTheInputAndThenLeavesTheBufferAlone)
{
    EarGuard guard;
    guard.prepare (rate);
    const Signal loud = [] (int, int i) { return 2.0f * sine (3000.0, i); };
    run (guard, loud, 2, [] (float, float) {});
    ASSERT_FALSE (guard.isIdle());

    guard.setMode (0);
    const Signal moderate = [] (int c, int i) { return 0.5f * sine (c == 0 ? 440.0 : 3000.0, i); };
    int blocksToIdle = 0;

    for (int second = 0; second < 10 && ! guard.isIdle(); ++second)
        run (guard, moderate, 2, [&] (float, float) { blocksToIdle += guard.isIdle() ? 0 : 1; });

    ASSERT_TRUE (guard.isIdle()) << "the reductions and the limiter recover";
    EXPECT_GE (blocksToIdle, int (0.1 * rate)) << "not before the 100 ms ramps end";

    int changed = 0;
    run (guard, moderate, 2, [&] (float in, float out) { changed += out != in ? 1 : 0; });
    EXPECT_EQ (changed, 0);

    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    buffer.setSample (0, 7, nan);
    guard.process (buffer, 2, block, rate);
    EXPECT_TRUE (std::isnan (buffer.getSample (0, 7))) << "an idle guard does not write";
}

// The limiter hears the loudest of all channels, wherever it is: beyond the filtered ones, or in
// the first pair, which the later pairs must not overwrite.
TEST (EarGuardTest, EveryChannelFollowsTheLimiter)
{
    const struct { const char* what; int channels, loud; } cases[] = {
        { "beyond the sixteenth", 18, 16 },
        { "the first of three", 3, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EarGuard guard;
        guard.prepare (rate);
        const auto ceiling = float (std::pow (10.0, EarGuard::modeTable[1].ceilingDb / 20.0));
        float loudest = 0.0f;
        const Signal signal = [&] (int ch, int i) { return ch >= c.loud && ch < c.loud + 2 ? 3.0f * sine (700.0, i) : 0.1f * sine (300.0, i); };
        run (guard, signal, c.channels, [&] (float, float out) { loudest = std::max (loudest, std::abs (out)); });
        EXPECT_LE (loudest, ceiling * 1.000001f);
        EXPECT_GT (loudest, 0.5f * ceiling);
    }
}

// The guard works sample by sample: how the device cuts the signal into blocks changes no output
// bit, through a mode change as well.
TEST (EarGuardTest, TheOutputDoesNotDependOnTheBlockSize)
{
    for (const int channels : { 2, 17 })
        for (const auto& input : inputs)
        {
            SCOPED_TRACE (std::to_string (channels) + " channels, " + input.what);

            // Half a second in blocks of one size (each divides the quarter second where the mode changes),
            // each channel's output in a row of its own.
            const auto runIn = [&] (int size)
            {
                EarGuard guard;
                guard.prepare (rate);
                juce::AudioBuffer<float> buffer (channels, size);
                std::vector<std::vector<float>> out (static_cast<size_t> (channels));

                for (int start = 0; start < 24000; start += size)
                {
                    guard.setMode (start < 12000 ? 1 : 2);

                    for (int c = 0; c < channels; ++c)
                        for (int i = 0; i < size; ++i)
                            buffer.setSample (c, i, input.signal (c % 2, start + i) * (c >= 16 ? 2.0f : 1.0f));

                    guard.process (buffer, channels, size, rate);

                    for (int c = 0; c < channels; ++c)
                        out[size_t (c)].insert (out[size_t (c)].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + size);
                }

                return out;
            };

            // Bit for bit: a channel past the sixteenth passes a NaN through.
            const auto sampleBySample = runIn (1);

            for (const int size : { 30, 48, 96, 500 })
            {
                const auto out = runIn (size);

                for (size_t c = 0; c < out.size(); ++c)
                    EXPECT_EQ (0, std::memcmp (out[c].data(), sampleBySample[c].data(), out[c].size() * sizeof (float)))
                        << "channel " << c << ", blocks of " << size;
            }
        }
}

// Each channel has its filters to itself (the guard runs neighbouring channels side by side): a
// silent channel beside loud ones, whose band the guard cuts, stays exactly silent.
TEST (EarGuardTest, ASilentChannelStaysSilentBesideLoudOnes)
{
    for (const int channels : { 2, 3, 17 })
        for (const int silent : { 0, 1, channels - 1 })
        {
            SCOPED_TRACE (std::to_string (channels) + " channels, channel " + std::to_string (silent) + " silent");
            EarGuard guard;
            guard.prepare (rate);
            const Signal signal = [silent] (int c, int i) { return c == silent ? 0.0f : 4.0f * sine (2900.0 + 50.0 * c, i); };
            juce::AudioBuffer<float> buffer (channels, block);
            int sounding = 0;

            for (int start = 0; start < int (rate); start += block)
            {
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (c, i, signal (c, start + i));

                guard.process (buffer, channels, block, rate);

                for (int i = 0; i < block; ++i)
                    sounding += buffer.getSample (silent, i) != 0.0f ? 1 : 0;
            }

            EXPECT_EQ (sounding, 0);
        }
}

TEST (EarGuardTest, ARateChangeRedesignsWithoutARamp)
{
    EarGuard guard;
    guard.prepare (48000.0);
    juce::AudioBuffer<float> buffer (2, block);
    const auto ceiling = float (std::pow (10.0, EarGuard::modeTable[2].ceilingDb / 20.0));
    guard.setMode (2);

    for (int i = 0; i < block; ++i)
        buffer.setSample (0, i, 1.0f), buffer.setSample (1, i, -1.0f);

    guard.process (buffer, 2, block, 44100.0);
    EXPECT_LE (buffer.getMagnitude (0, block), ceiling * 1.000001f) << "strong mode at once, no ramp from normal";
}

// A click on a quiet level: only the limiter acts, down to the ceiling at once, then back with its
// 120 ms recovery.
TEST (EarGuardTest, TheLimiterRecoversFromAClickOver120Ms)
{
    EarGuard guard;
    guard.prepare (rate);
    const int click = 4800;
    GainCurve curve (guard, 2, [&] (int, int i) { return i == click ? 1.0f : 0.01f; });
    curve.runTo (click + samplesOf (400.0));

    const auto ceiling = std::pow (10.0, -1.0 / 20.0);
    EXPECT_NEAR (curve.gain (click - 1), 1.0, 1e-6);
    EXPECT_NEAR (curve.gain (click), ceiling, 1e-6);

    for (const double ms : { 1.0, 5.0, 50.0, 120.0, 300.0 })
        EXPECT_NEAR (curve.gain (click + samplesOf (ms)), 1.0 - (1.0 - ceiling) * std::exp (-ms / 120.0), 2e-4) << ms << " ms after the click";
}

// A loud low tone the band cut and the limiter leave alone: the loudness measure rises and falls
// with 40 ms, the reduction follows it at once as it deepens and slowly as it recovers.
TEST (EarGuardTest, TheLoudnessReductionDeepensAtOnceAndRecoversSlowly)
{
    // One channel alone finishes each sample's measure as the second of a pair does.
    for (const int channels : { 1, 2 })
    {
        SCOPED_TRACE (std::to_string (channels) + " channels");
        EarGuard guard;
        guard.prepare (rate);
        const int onset = 4800, stop = onset + 48000, period = 240;   // 200 Hz: whole periods, peaks a quarter in
        const auto level = [=] (int i) { return i >= onset && i < stop ? 0.85f : 0.01f; };
        GainCurve curve (guard, channels, [&] (int, int i) { return level (i) * sine (200.0, i); });
        curve.runTo (stop + samplesOf (400.0));

        // The settled reduction tells how loud the tone is; the curve follows from the time constants.
        const auto settledDb = curve.gainDb (stop - period * 3 / 4);
        ASSERT_LT (settledDb, -2.0);
        ASSERT_GT (settledDb, -8.0);

        std::map<int, double> expected;
        Reduction reduction;
        double measure = 0;   // the tone's loudness over its settled loudness

        for (int i = onset; i < stop + samplesOf (400.0); ++i)
        {
            measure += ((i < stop ? 1.0 : 0.0) - measure) * (1.0 - std::exp (-1.0 / (rate * 0.04)));
            reduction.step (std::min (0.0, settledDb - 10.0 * std::log10 (measure + 1e-20)));
            expected[i] = reduction.dB;
        }

        // The measure's start lags the model's by a little, worth up to 0.13 dB where the target is steepest.
        for (const double ms : { 11.25, 21.25, 31.25, 51.25, 101.25 })
            EXPECT_NEAR (curve.gainDb (onset + samplesOf (ms)), expected[onset + samplesOf (ms)], 0.2) << ms << " ms after the onset";

        for (const double ms : { 1.25, 21.25, 51.25, 151.25, 301.25 })
            EXPECT_NEAR (curve.gainDb (stop + samplesOf (ms)), expected[stop + samplesOf (ms)], 0.1) << ms << " ms after the stop";
    }
}

// A steady tone under the band's threshold and the ceiling settles the loudness reduction at the
// tone's loudness over the mode's threshold. The loudness comes from the published K-weighting
// filters at 48 kHz, not from the guard's own design: at 60 Hz its high-pass takes 3 dB, at
// 12 kHz its shelf adds 4.
TEST (EarGuardTest, ASteadyToneSettlesAtItsLoudnessOverTheModesThreshold)
{
    const auto responseDb = [] (double hz, const double (&b)[3], const double (&a)[2])
    {
        const std::complex<double> z = std::polar (1.0, -2.0 * M_PI * hz / rate);
        return 20.0 * std::log10 (std::abs ((b[0] + b[1] * z + b[2] * z * z) / (1.0 + a[0] * z + a[1] * z * z)));
    };
    const auto kWeightingDb = [&] (double hz)
    {
        return responseDb (hz, { 1.53512485958697, -2.69169618940638, 1.19839281085285 }, { -1.69065929318241, 0.73248077421585 })
               + responseDb (hz, { 1.0, -2.0, 1.0 }, { -1.99004745483398, 0.99007225036621 });
    };

    // The slower the tone, the more its measure ripples, and the reduction follows the ripple's
    // loud side at once.
    const struct { int mode; double hz, amplitude, thresholdDb, toleranceDb; } cases[] = {
        { 1, 500.0, 0.6, -10.0, 0.03 },
        { 2, 500.0, 0.3, -16.0, 0.03 },
        { 1, 60.0, 0.85, -10.0, 0.2 },
        { 1, 12000.0, 0.45, -10.0, 0.03 },
        { 1, 700.0, 0.55, -10.0, 0.03 },   // on the shelf's rise, just under the band's threshold
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + std::to_string (c.mode) + ", " + std::to_string (c.hz) + " Hz");
        EarGuard guard;
        guard.setMode (c.mode);
        guard.prepare (rate);
        GainCurve curve (guard, 1, [&] (int, int i) { return float (c.amplitude) * sine (c.hz, i); });
        curve.runTo (samplesOf (1500.0));

        const auto loudness = 10.0 * std::log10 (c.amplitude * c.amplitude / 2.0) + kWeightingDb (c.hz) - 0.691;
        ASSERT_GT (loudness - c.thresholdDb, 1.0);

        // At the tone's peaks, a quarter of each period in.
        const auto period = int (rate / c.hz);

        for (int peak = samplesOf (1300.0) / period * period + period / 4; peak < samplesOf (1500.0); peak += period)
            EXPECT_NEAR (curve.gainDb (peak), c.thresholdDb - loudness, c.toleranceDb) << "sample " << peak;
    }
}

// A tone at the band's centre on fifteen or sixteen channels in steps of phase, so that the
// band's loudest channel holds the tone's peak: the band envelope rises with 5 ms and falls with
// 60 ms, and the cut follows it (deepening 1 ms, recovery 150 ms) by three quarters of the excess
// over -18 dB. Fifteen end on a channel without a neighbour.
TEST (EarGuardTest, TheBandCutFollowsItsDetectorWithTheirTimeConstants)
{
    // The louder tone stays over the threshold long enough after its stop for the detector's
    // release, not only the cut's recovery, to shape the way back.
    for (const int channels : { 15, EarGuard::filteredChannels })
    for (const double loud : { 0.18, 0.3 })
    {
        SCOPED_TRACE (std::to_string (channels) + " channels, tone at " + std::to_string (loud));
        EarGuard guard;
        guard.prepare (rate);
        const int onset = 4800, stop = onset + 24000;
        const auto amplitude = [=] (int i) { return i >= onset && i < stop ? loud : 0.01; };
        const Signal tone = [&] (int c, int i) { return float (amplitude (i) * std::sin (2.0 * M_PI * 3162.0 * i / rate + c * M_PI / channels)); };
        GainCurve curve (guard, channels, tone);
        curve.runTo (stop + samplesOf (400.0));

        std::map<int, double> expected;
        Reduction reduction;
        double envelope = 0;

        for (int i = onset; i < stop + samplesOf (400.0); ++i)
        {
            const auto peak = i < stop ? loud * loud : 0.0;
            envelope += (peak - envelope) * (1.0 - std::exp (-1.0 / (rate * (peak > envelope ? 0.005 : 0.06))));
            const auto over = 10.0 * std::log10 (envelope + 1e-20) + 18.0;
            reduction.step (over > 0 ? -std::min (12.0, 0.75 * over) : 0.0);
            expected[i] = reduction.dB;
        }

        // The detector's start lags the model's by a little, worth about 0.1 dB 5 ms in.
        for (const double ms : { 1.0, 5.0, 10.0, 50.0, 400.0 })
            EXPECT_NEAR (curve.gainDb (onset + samplesOf (ms)), expected[onset + samplesOf (ms)], 0.12) << ms << " ms after the onset";

        for (const double ms : { 5.0, 50.0, 100.0, 150.0, 300.0 })
            EXPECT_NEAR (curve.gainDb (stop + samplesOf (ms)), expected[stop + samplesOf (ms)], 0.1) << ms << " ms after the stop";
    }
}

// A steady level above both ceilings: from normal to strong the ceiling falls from -1 to -4 dB
// in a straight line over 100 ms, and the limiter holds the level on it.
TEST (EarGuardTest, AModeChangeRampsTheCeilingOver100Ms)
{
    EarGuard guard;
    guard.prepare (rate);
    GainCurve curve (guard, 2, [] (int, int) { return 0.95f; });
    const int change = 96000;
    curve.runTo (change);
    ASSERT_NEAR (0.95 * curve.gain (change - 1), std::pow (10.0, -1.0 / 20.0), 1e-5);

    guard.setMode (2);
    curve.runTo (change + samplesOf (200.0));

    for (const double ms : { 10.0, 50.0, 90.0, 100.0, 150.0 })
    {
        const auto ceilingDb = -1.0 - 3.0 * std::min (1.0, ms / 100.0);
        EXPECT_NEAR (20.0 * std::log10 (0.95 * curve.gain (change + samplesOf (ms))), ceilingDb, 0.01) << ms << " ms after the change";
    }
}

} // namespace ravu::engine
