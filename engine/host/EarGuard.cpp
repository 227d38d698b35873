// Real-time code: process() allocates, locks and calls the system for nothing.
#include "engine/host/EarGuard.h"
#include "engine/host/PairMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ravu::engine
{
namespace
{
    constexpr double pi = 3.14159265358979323846;

    // 10 log10 (p) and 10^(dB/20) through the natural logarithm, which is cheaper per sample.
    constexpr double powerDbPerLog = 4.3429448190325175;    // 10 / ln 10
    constexpr double logPerAmplitudeDb = 0.11512925464970229; // ln 10 / 20
    constexpr double kWeightingOffsetDb = 0.691;                // loudness = K-weighted power in dB - 0.691

    double gainOf (double dB) noexcept
    {
        return std::exp (dB * logPerAmplitudeDb);
    }

    using pairmath::Pair;

    template <typename Value>
    constexpr int widthOf = int (sizeof (Value) / sizeof (double));

    template <typename Value>
    double lane (const Value& v, int k) noexcept
    {
        if constexpr (widthOf<Value> == 1)
            return v;
        else
            return v[k];
    }

    template <typename Value>
    void setLane (Value& v, int k, double x) noexcept
    {
        if constexpr (widthOf<Value> == 1)
            v = x;
        else
            v[k] = x;
    }

    template <typename Value>
    Value loadAt (const double* from) noexcept
    {
        Value v;
        std::memcpy (&v, from, sizeof v);
        return v;
    }

    template <typename Value>
    void storeAt (double* to, const Value& v) noexcept
    {
        std::memcpy (to, &v, sizeof v);
    }

    /** dB[k] = 10 log10 (power[k] + 1e-20) for each of n powers, two at a time, unless none is
        over its threshold (at [0] for all unless perSample): quiet passages need no logarithm.
        Returns whether any was over. For an odd n, power[n] becomes a copy of power[n - 1]. */
    bool powersInDb (double* power, const double* thresholdPower, bool perSample, double* dB, int n) noexcept
    {
        int k = 0;

        while (k < n && ! (power[k] + 1e-20 > thresholdPower[perSample ? k : 0]))
            ++k;

        if (k == n)
            return false;

        if (n % 2 != 0)
            power[n] = power[n - 1];

        for (k = 0; k < n; k += 2)
            storeAt (dB + k, powerDbPerLog * pairmath::logOf (loadAt<Pair> (power + k) + 1e-20));

        return true;
    }

    /** Turns each of n reductions in dB into its gain, two at a time; when all are 0 dB, without
        an exponential. For an odd n, dB[n] becomes a copy of dB[n - 1]. */
    void toGains (double* dB, int n) noexcept
    {
        if (std::all_of (dB, dB + n, [] (double reduction) { return reduction == 0; }))
        {
            std::fill_n (dB, n, 1.0);
            return;
        }

        if (n % 2 != 0)
            dB[n] = dB[n - 1];

        for (int k = 0; k < n; k += 2)
            storeAt (dB + k, pairmath::expOf (loadAt<Pair> (dB + k) * logPerAmplitudeDb));
    }

    /** A filter's delays of two channels or one, in registers while a chunk runs. */
    template <typename Value>
    struct Taps
    {
        Value x1, x2, y1, y2;
    };

    template <typename Value, typename Delays>
    Taps<Value> loadTaps (const Delays& d, int c) noexcept
    {
        return { loadAt<Value> (&d.x1[size_t (c)]), loadAt<Value> (&d.x2[size_t (c)]),
                 loadAt<Value> (&d.y1[size_t (c)]), loadAt<Value> (&d.y2[size_t (c)]) };
    }

    template <typename Value, typename Delays>
    void storeTaps (Delays& d, int c, const Taps<Value>& t) noexcept
    {
        storeAt (&d.x1[size_t (c)], t.x1);
        storeAt (&d.x2[size_t (c)], t.x2);
        storeAt (&d.y1[size_t (c)], t.y1);
        storeAt (&d.y2[size_t (c)], t.y2);
    }

    /** One sample of a filter, the last output's feedback subtracted last, so that an output
        waits on the one before it for a multiplication and a subtraction only. */
    template <typename Value, typename Filter>
    Value step (const Filter& f, Taps<Value>& t, Value x) noexcept
    {
        const Value y = f.b0 * x + f.b1 * t.x1 + (f.b2 * t.x2 - f.a2 * t.y2) - f.a1 * t.y1;
        t.x2 = t.x1;
        t.x1 = x;
        t.y2 = t.y1;
        t.y1 = y;
        return y;
    }

    /** Moves a reduction toward its target: fast when it deepens, slow when it recovers, and
        exactly 0 once it is within 0.0001 dB of none. Deepening being the faster, the move its
        rule picks is always the lower of the two: a minimum, where a branch on the direction
        was mispredicted on every turn of a loud signal's level. */
    template <typename Smoothing>
    double follow (double reduction, double target, const Smoothing& deepening, const Smoothing& recovery) noexcept
    {
        reduction = std::min (deepening.step (reduction, target), recovery.step (reduction, target));
        return reduction > -0.0001 ? 0.0 : reduction;
    }
}

const std::array<EarGuard::Params, 3> EarGuard::modeTable { {
    { 40.0, 1.0, 0.0, 40.0, 40.0 },
    { -18.0, 4.0, 12.0, -10.0, -1.0 },
    { -26.0, 8.0, 18.0, -16.0, -4.0 },
} };

EarGuard::EarGuard() = default;

EarGuard::Smoothing EarGuard::Smoothing::over (double rate, double seconds) noexcept
{
    const auto keep = std::exp (-1.0 / (rate * seconds));
    return { keep, 1.0 - keep };
}

void EarGuard::Ramp::jump (double value) noexcept
{
    current = target = value;
    step = 0;
    left = 0;
}

void EarGuard::Ramp::start (double value) noexcept
{
    if (value == target)
        return;

    target = value;

    if (length <= 0)
    {
        jump (value);
        return;
    }

    left = length;
    step = (target - current) / length;
}

void EarGuard::Ramp::advance() noexcept
{
    if (left <= 0)
        return;

    current = --left == 0 ? target : current + step;
}

template <typename Value, bool last>
void EarGuard::bandChunk (float* const* data, int c, int from, int n) noexcept
{
    auto taps = loadTaps<Value> (bandDelays, c);
    auto envelope = bandEnvelope;
    const bool first = c == 0;

    for (int k = 0; k < n; ++k)
    {
        Value x {};

        for (int l = 0; l < widthOf<Value>; ++l)
        {
            auto& sample = data[c + l][from + k];

            if (! std::isfinite (sample))
                sample = 0.0f;

            setLane (x, l, double (sample));
        }

        const auto y = step (bandPass, taps, x);
        storeAt (stages.bp[c / 2][k], y);

        auto peak = first ? 0.0 : stages.peak[k];

        for (int l = 0; l < widthOf<Value>; ++l)
            peak = std::max (peak, lane (y, l) * lane (y, l));

        // The last channels complete the sample's peak, and the detector follows it in the same
        // loop, its level waiting on nothing of the filter's. The attack being the faster, the
        // move toward a peak above the level is the higher of the two, and below it the lower.
        if constexpr (last)
        {
            envelope = std::max (bandAttack.step (envelope, peak), bandRelease.step (envelope, peak));
            peak = envelope;
        }

        stages.peak[k] = peak;
    }

    storeTaps (bandDelays, c, taps);

    if constexpr (last)
        bandEnvelope = envelope;
}

template <typename Value, bool cutting, bool last>
void EarGuard::weightChunk (float* const* data, int c, int from, int n) noexcept
{
    auto shelfTaps = loadTaps<Value> (shelfDelays, c), highPassTaps = loadTaps<Value> (highPassDelays, c);
    auto envelope = loudnessEnvelope;
    const bool first = c == 0;

    for (int k = 0; k < n; ++k)
    {
        Value y {};

        for (int l = 0; l < widthOf<Value>; ++l)
        {
            auto& sample = data[c + l][from + k];
            auto out = double (sample);

            // A sample under no cut keeps its value exactly, the sign of a zero too.
            if constexpr (cutting)
            {
                out = stages.cut[k] > 0 ? out - stages.cut[k] * stages.bp[c / 2][k][l] : out;
                sample = float (out);
            }

            setLane (y, l, out);
        }

        const auto weighted = step (highPass, highPassTaps, step (shelf, shelfTaps, y));

        auto peak = first ? 0.0 : stages.peak[k], absPeak = first ? 0.0 : stages.absPeak[k];

        for (int l = 0; l < widthOf<Value>; ++l)
        {
            peak = std::max (peak, lane (weighted, l) * lane (weighted, l));
            absPeak = std::max (absPeak, std::abs (lane (y, l)));
        }

        stages.absPeak[k] = absPeak;

        if constexpr (last)
            peak = envelope = loudnessSmoothing.step (envelope, peak);

        stages.peak[k] = peak;
    }

    storeTaps (shelfDelays, c, shelfTaps);
    storeTaps (highPassDelays, c, highPassTaps);

    if constexpr (last)
        loudnessEnvelope = envelope;
}

template <typename Run>
void EarGuard::byPairs (int filtered, Run&& run) noexcept
{
    int c = 0;

    for (; c + 1 < filtered; c += 2)
        if (c + 2 < filtered)
            run.template operator()<Pair, false> (c);
        else
            run.template operator()<Pair, true> (c);

    if (c < filtered)
        run.template operator()<double, true> (c);
}

std::array<EarGuard::Ramp*, 5> EarGuard::ramps() noexcept
{
    return { &bandThresholdDb, &bandRatio, &maxBandCutDb, &loudnessThresholdDb, &ceilingDb };
}

bool EarGuard::isRamping() const noexcept
{
    for (const auto* r : { &bandThresholdDb, &bandRatio, &maxBandCutDb, &loudnessThresholdDb, &ceilingDb })
        if (r->left > 0)
            return true;

    return false;
}

void EarGuard::prepare (double rate)
{
    if (rate <= 0)
        return;

    design (rate);
    reset();
    appliedMode = -1;
}

void EarGuard::design (double r) noexcept
{
    sampleRate = r;

    {   // band-pass detector, 0 dB peak gain, Q 1.05
        const auto w = 2.0 * pi * std::min (0.45 * r, 3162.0) / r;
        const auto alpha = std::sin (w) / 2.1;
        bandPass = { alpha / (1 + alpha), 0.0, -alpha / (1 + alpha), -2.0 * std::cos (w) / (1 + alpha), (1 - alpha) / (1 + alpha) };
    }

    {   // K-weighting, stage 1: high shelf
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const auto k = std::tan (pi * f0 / r);
        const auto vh = std::pow (10.0, gainDb / 20.0);
        const auto vb = std::pow (vh, 0.4996667741545416);
        const auto a0 = 1 + k / q + k * k;
        shelf = { (vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                  2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0 };
    }

    {   // stage 2: high-pass
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const auto k = std::tan (pi * f0 / r);
        const auto a0 = 1 + k / q + k * k;
        highPass = { 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0 };
    }

    bandAttack = Smoothing::over (r, 0.005);
    bandRelease = Smoothing::over (r, 0.06);
    loudnessSmoothing = Smoothing::over (r, 0.04);
    deepening = Smoothing::over (r, 0.001);
    recovery = Smoothing::over (r, 0.15);
    limiterRecovery = Smoothing::over (r, 0.12);

    for (auto* ramp : ramps())
    {
        ramp->length = int (std::floor (r * 0.1));
        ramp->jump (ramp->target);
    }
}

void EarGuard::reset() noexcept
{
    bandDelays = shelfDelays = highPassDelays = {};
    bandEnvelope = loudnessEnvelope = 0;
    bandReductionDb = loudnessReductionDb = 0;
    limiterGain = 1;
}

void EarGuard::applyMode (int m) noexcept
{
    if (appliedMode == -1 || idle)
        reset();

    const auto& row = modeTable[size_t (juce::jlimit (0, 2, m))];
    const double values[] = { row.bandThresholdDb, row.bandRatio, row.maxBandCutDb, row.loudnessThresholdDb, row.ceilingDb };
    const auto all = ramps();

    for (size_t i = 0; i < all.size(); ++i)
    {
        if (appliedMode == -1)
            all[i]->jump (values[i]);
        else
            all[i]->start (values[i]);
    }

    appliedMode = m;
    readRamps();
}

void EarGuard::readRamps() noexcept
{
    levels = { gainOf (ceilingDb.current), std::exp (bandThresholdDb.current / powerDbPerLog),
               std::exp ((loudnessThresholdDb.current + kWeightingOffsetDb) / powerDbPerLog) };
}

void EarGuard::process (juce::AudioBuffer<float>& buffer, int channels, int frames, double r) noexcept
{
    channels = std::min (buffer.getNumChannels(), channels);

    if (channels <= 0 || frames <= 0)
        return;

    if (r > 0 && r != sampleRate)
    {
        design (r);
        reset();
        appliedMode = -1;
    }

    if (sampleRate <= 0)
        return;

    const auto m = mode.load();

    if (m != appliedMode)
        applyMode (m);

    if (m == 0 && ! isRamping() && bandReductionDb == 0 && loudnessReductionDb == 0 && limiterGain == 1)
    {
        idle = true;
        return;
    }

    idle = false;
    buffer.setNotClear();

    const auto filtered = std::min (channels, filteredChannels);
    float* const* data = buffer.getArrayOfWritePointers();

    bool ramping = isRamping();

    // A chunk's samples go through one stage after another, each stage keeping its own state
    // from sample to sample and doing what it did for a sample alone, so that the output is the
    // same bit for bit whatever the block. A stage that carries a level from sample to sample
    // has a loop of its own with nothing else to wait on, or shares the loop of the filters it
    // follows, beside their own chains; the logarithms and exponentials between them run two
    // samples at a time in loops of their own, no sample waiting on another, where a call into
    // the maths library would spill every register.
    auto& s = stages;

    for (int from = 0; from < frames; from += chunk)
    {
        const auto n = std::min (chunk, frames - from);
        const bool chunkRamps = ramping;

        for (int k = 0; k < (chunkRamps ? n : 1); ++k)
        {
            if (ramping)
            {
                for (auto* ramp : ramps())
                    ramp->advance();

                ramping = isRamping();
                readRamps();
            }

            s.bandThresholdPower[k] = levels.bandThresholdPower;
            s.bandThresholdDb[k] = bandThresholdDb.current;
            s.bandSlope[k] = 1.0 - 1.0 / std::max (bandRatio.current, 1.0);
            s.maxBandCutDb[k] = maxBandCutDb.current;
            s.loudnessThresholdPower[k] = levels.loudnessThresholdPower;
            s.loudnessThresholdDb[k] = loudnessThresholdDb.current;
            s.ceiling[k] = levels.ceiling;
        }

        // Each stage that filters runs a pair of channels through the chunk at a time, its
        // filters' delays in registers; a sample's peaks are over all channels, in any order,
        // and the first pair starts them. Zeroing them first would be a call to glibc's memset,
        // whose AVX-512 code, in a block that follows the audio thread's sleep, made the whole
        // guard twice as slow.
        byPairs (filtered, [&]<typename Value, bool last> (int c) { bandChunk<Value, last> (data, c, from, n); });

        // With nothing over the band's threshold and no cut left to recover, every sample's cut
        // is 0 dB: the chunk skips the cut's stages, and its samples keep their values.
        const bool bandCuts = powersInDb (s.peak, s.bandThresholdPower, chunkRamps, s.levelDb, n) || bandReductionDb != 0;

        if (bandCuts)
        {
            // Each sample's target is worked out in the shadow of the reduction's chain.
            for (int k = 0; k < n; ++k)
            {
                const auto p = chunkRamps ? k : 0;
                const auto over = s.peak[k] + 1e-20 > s.bandThresholdPower[p] ? s.levelDb[k] - s.bandThresholdDb[p] : 0.0;
                const auto target = over > 0 ? -std::min (s.maxBandCutDb[p], s.bandSlope[p] * over) : 0.0;
                s.cut[k] = bandReductionDb = follow (bandReductionDb, target, deepening, recovery);
            }

            toGains (s.cut, n);

            for (int k = 0; k < n; ++k)
                s.cut[k] = 1.0 - s.cut[k];
        }

        if (bandCuts)
            byPairs (filtered, [&]<typename Value, bool last> (int c) { weightChunk<Value, true, last> (data, c, from, n); });
        else
            byPairs (filtered, [&]<typename Value, bool last> (int c) { weightChunk<Value, false, last> (data, c, from, n); });

        for (int c = filtered; c < channels; ++c)
            for (int k = 0; k < n; ++k)
                s.absPeak[k] = std::max (s.absPeak[k], double (std::abs (data[c][from + k])));

        // Likewise the loudness: with no reduction, a limiter at rest and no sample over the
        // ceiling, every gain is 1 and the chunk is done.
        if (powersInDb (s.peak, s.loudnessThresholdPower, chunkRamps, s.levelDb, n) || loudnessReductionDb != 0)
        {
            for (int k = 0; k < n; ++k)
            {
                const auto p = chunkRamps ? k : 0;
                const auto excess = s.peak[k] + 1e-20 > s.loudnessThresholdPower[p] ? s.levelDb[k] - kWeightingOffsetDb - s.loudnessThresholdDb[p] : 0.0;
                s.gain[k] = loudnessReductionDb = follow (loudnessReductionDb, excess > 0 ? -excess : 0.0, deepening, recovery);
            }

            toGains (s.gain, n);
        }
        else
        {
            bool overCeiling = false;

            for (int k = 0; k < n; ++k)
                overCeiling |= s.ceiling[chunkRamps ? k : 0] < s.absPeak[k];

            if (limiterGain == 1 && ! overCeiling)
                continue;

            std::fill_n (s.gain, n, 1.0);
        }

        for (int k = 0; k < n; ++k)
        {
            const auto g = s.gain[k], absPeak = s.absPeak[k], ceiling = s.ceiling[chunkRamps ? k : 0];
            const auto need = ceiling < g * absPeak ? ceiling / (g * absPeak) : 1.0;
            const auto recovered = limiterRecovery.step (limiterGain, 1.0);

            // Past the ceiling's need the recovery is not held back, so the comparison with
            // full recovery waits on the step alone.
            limiterGain = need >= 1 && recovered > 0.99999 ? 1.0 : std::min (recovered, need);
            s.gain[k] = limiterGain * g;
        }

        // The total gain goes on each channel in a loop of its own; a sample whose total is 1
        // keeps its value exactly.
        for (int c = 0; c < channels; ++c)
        {
            float* x = data[c] + from;

            for (int k = 0; k < n; ++k)
            {
                const auto scaled = float (x[k] * s.gain[k]);
                x[k] = s.gain[k] < 1 ? scaled : x[k];
            }
        }
    }
}

} // namespace ravu::engine
