#include "engine/host/EarGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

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
        { "bursts after silence", [] (int, int i) { return (i % 9600) < 4800 ? 0.0f : 4.0f * sine (3000.0, i); } },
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

TEST (EarGuardTest, ChannelsBeyondTheSixteenthFollowTheLimiter)
{
    EarGuard guard;
    guard.prepare (rate);
    constexpr int channels = 18;
    const auto ceiling = float (std::pow (10.0, EarGuard::modeTable[1].ceilingDb / 20.0));
    float loudest = 0.0f;
    const Signal signal = [] (int c, int i) { return c >= 16 ? 3.0f * sine (700.0, i) : 0.1f * sine (300.0, i); };
    run (guard, signal, channels, [&] (float, float out) { loudest = std::max (loudest, std::abs (out)); });
    EXPECT_LE (loudest, ceiling * 1.000001f);
    EXPECT_GT (loudest, 0.5f * ceiling);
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

} // namespace ravu::engine
