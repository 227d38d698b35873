// Real-time code: process() allocates, locks and calls the system for nothing.
#include "engine/host/EarGuard.h"

#include <cmath>
#include <cstring>

namespace ravu::engine
{
namespace
{
    constexpr double pi = 3.14159265358979323846;

    double smoothing (double rate, double seconds) noexcept
    {
        return 1.0 - std::exp (-1.0 / (rate * seconds));
    }

    // 10 log10 (p) and 10^(dB/20) through the natural logarithm, which is cheaper per sample.
    constexpr double powerDbPerLog = 4.3429448190325175;    // 10 / ln 10
    constexpr double logPerAmplitudeDb = 0.11512925464970229; // ln 10 / 20
    constexpr double kWeightingOffsetDb = 0.691;                // loudness = K-weighted power in dB - 0.691

    double toDb (double power) noexcept
    {
        return powerDbPerLog * std::log (power + 1e-20);
    }

    double gainOf (double dB) noexcept
    {
        return std::exp (dB * logPerAmplitudeDb);
    }

    // Two channels side by side: each operation works on both at once, in the order a single
    // channel's would, so each channel's result is the one it has alone.
    using Pair = double __attribute__ ((vector_size (2 * sizeof (double))));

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

    /** One sample of a filter through its two delays. */
    template <typename Value, typename Filter>
    Value step (const Filter& f, Value& z1, Value& z2, Value x) noexcept
    {
        const Value y = f.b0 * x + z1;
        z1 = f.b1 * x - f.a1 * y + z2;
        z2 = f.b2 * x - f.a2 * y;
        return y;
    }

    /** Moves a reduction toward its target: fast when it deepens, slow when it recovers, and
        exactly 0 once it is within 0.0001 dB of none. */
    double follow (double reduction, double target, double deepening, double recovery) noexcept
    {
        reduction += (target - reduction) * (reduction > target ? deepening : recovery);
        return reduction > -0.0001 ? 0.0 : reduction;
    }

    /** Runs each step over a chunk's n samples, all in one loop, each step 8 samples behind the
        one before it. A step carries its own state from sample to sample, so that in a loop of
        its own each sample waits for the last; side by side the steps' chains overlap. A step
        may use what the steps before it made of a sample. */
    template <typename... Step>
    void staggered (int n, Step&&... step) noexcept
    {
        constexpr int behind = 8;

        for (int k = 0; k < n + behind * int (sizeof... (step) - 1); ++k)
        {
            int j = k;
            ((j >= 0 && j < n ? step (j) : void(), j -= behind), ...);
        }
    }
}

const std::array<EarGuard::Params, 3> EarGuard::modeTable { {
    { 40.0, 1.0, 0.0, 40.0, 40.0 },
    { -18.0, 4.0, 12.0, -10.0, -1.0 },
    { -26.0, 8.0, 18.0, -16.0, -4.0 },
} };

EarGuard::EarGuard() = default;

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

template <typename Value>
void EarGuard::bandChunk (float* const* data, int c, int from, int n) noexcept
{
    auto z1 = loadAt<Value> (&bandDelays.z1[size_t (c)]), z2 = loadAt<Value> (&bandDelays.z2[size_t (c)]);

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

        const auto y = step (bandPass, z1, z2, x);
        storeAt (stages.bp[c / 2][k], y);

        for (int l = 0; l < widthOf<Value>; ++l)
            stages.peak[k] = std::max (stages.peak[k], lane (y, l) * lane (y, l));
    }

    storeAt (&bandDelays.z1[size_t (c)], z1);
    storeAt (&bandDelays.z2[size_t (c)], z2);
}

template <typename Value>
void EarGuard::weightChunk (float* const* data, int c, int from, int n) noexcept
{
    auto s1 = loadAt<Value> (&shelfDelays.z1[size_t (c)]), s2 = loadAt<Value> (&shelfDelays.z2[size_t (c)]);
    auto h1 = loadAt<Value> (&highPassDelays.z1[size_t (c)]), h2 = loadAt<Value> (&highPassDelays.z2[size_t (c)]);

    for (int k = 0; k < n; ++k)
    {
        Value y {};

        for (int l = 0; l < widthOf<Value>; ++l)
        {
            auto& sample = data[c + l][from + k];
            const auto out = double (sample) - stages.cut[k] * stages.bp[c / 2][k][l];
            sample = float (out);
            setLane (y, l, out);
        }

        const auto weighted = step (highPass, h1, h2, step (shelf, s1, s2, y));

        for (int l = 0; l < widthOf<Value>; ++l)
        {
            stages.peak[k] = std::max (stages.peak[k], lane (weighted, l) * lane (weighted, l));
            stages.absPeak[k] = std::max (stages.absPeak[k], std::abs (lane (y, l)));
        }
    }

    storeAt (&shelfDelays.z1[size_t (c)], s1);
    storeAt (&shelfDelays.z2[size_t (c)], s2);
    storeAt (&highPassDelays.z1[size_t (c)], h1);
    storeAt (&highPassDelays.z2[size_t (c)], h2);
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
        highPass = { 1.0, -2.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0 };
    }

    bandAttack = smoothing (r, 0.005);
    bandRelease = smoothing (r, 0.06);
    loudnessCoefficient = smoothing (r, 0.04);
    deepening = smoothing (r, 0.001);
    recovery = smoothing (r, 0.15);
    limiterRecovery = smoothing (r, 0.12);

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

    // The ceiling and the thresholds (as powers, so that quiet passages need no logarithm)
    // change only while the parameters ramp.
    bool ramping = isRamping();
    double ceiling = 0, bandThresholdPower = 0, loudnessThresholdPower = 0;
    const auto readRamps = [&]
    {
        ceiling = gainOf (ceilingDb.current);
        bandThresholdPower = std::exp (bandThresholdDb.current / powerDbPerLog);
        loudnessThresholdPower = std::exp ((loudnessThresholdDb.current + kWeightingOffsetDb) / powerDbPerLog);
    };
    readRamps();

    // A chunk's samples go through one stage after another, each stage keeping its own state
    // from sample to sample and doing what it did for a sample alone, so that the output is the
    // same bit for bit whatever the block. The stages that follow a level run side by side,
    // each a few samples behind the last, so that their chains and the logarithms and
    // exponentials between them overlap.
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

            s.bandThresholdPower[k] = bandThresholdPower;
            s.bandThresholdDb[k] = bandThresholdDb.current;
            s.bandSlope[k] = 1.0 - 1.0 / std::max (bandRatio.current, 1.0);
            s.maxBandCutDb[k] = maxBandCutDb.current;
            s.loudnessThresholdPower[k] = loudnessThresholdPower;
            s.loudnessThresholdDb[k] = loudnessThresholdDb.current;
            s.ceiling[k] = ceiling;
        }

        // Each stage that filters runs a pair of channels through the chunk at a time, its
        // filters' delays in registers; a sample's peaks are over all channels, in any order.
        std::fill_n (s.peak, n, 0.0);
        int c = 0;

        for (; c + 1 < filtered; c += 2)
            bandChunk<Pair> (data, c, from, n);

        if (c < filtered)
            bandChunk<double> (data, c, from, n);

        staggered (
            n,
            [this, &s, chunkRamps] (int k)
            {
                const auto p = chunkRamps ? k : 0;
                bandEnvelope += (s.peak[k] - bandEnvelope) * (s.peak[k] > bandEnvelope ? bandAttack : bandRelease);
                s.target[k] = 0.0;

                if (bandEnvelope + 1e-20 > s.bandThresholdPower[p])
                    if (const auto over = toDb (bandEnvelope) - s.bandThresholdDb[p]; over > 0)
                        s.target[k] = -std::min (s.maxBandCutDb[p], s.bandSlope[p] * over);
            },
            [this, &s] (int k)
            {
                bandReductionDb = follow (bandReductionDb, s.target[k], deepening, recovery);
                s.cut[k] = bandReductionDb == 0 ? 0.0 : 1.0 - gainOf (bandReductionDb);
            });

        std::fill_n (s.peak, n, 0.0);
        std::fill_n (s.absPeak, n, 0.0);

        for (c = 0; c + 1 < filtered; c += 2)
            weightChunk<Pair> (data, c, from, n);

        if (c < filtered)
            weightChunk<double> (data, c, from, n);

        for (c = filtered; c < channels; ++c)
            for (int k = 0; k < n; ++k)
                s.absPeak[k] = std::max (s.absPeak[k], double (std::abs (data[c][from + k])));

        staggered (
            n,
            [this, &s, chunkRamps] (int k)
            {
                const auto p = chunkRamps ? k : 0;
                loudnessEnvelope += (s.peak[k] - loudnessEnvelope) * loudnessCoefficient;
                s.target[k] = 0.0;

                if (loudnessEnvelope + 1e-20 > s.loudnessThresholdPower[p])
                    if (const auto excess = toDb (loudnessEnvelope) - kWeightingOffsetDb - s.loudnessThresholdDb[p]; excess > 0)
                        s.target[k] = -excess;
            },
            [this, &s] (int k)
            {
                loudnessReductionDb = follow (loudnessReductionDb, s.target[k], deepening, recovery);
                s.gain[k] = loudnessReductionDb == 0 ? 1.0 : gainOf (loudnessReductionDb);
            },
            [this, &s, data, from, channels, chunkRamps] (int k)
            {
                const auto g = s.gain[k], absPeak = s.absPeak[k], ceiling = s.ceiling[chunkRamps ? k : 0];
                const auto need = ceiling < g * absPeak ? ceiling / (g * absPeak) : 1.0;
                limiterGain += (1.0 - limiterGain) * limiterRecovery;
                limiterGain = std::min (limiterGain, need);

                if (limiterGain > 0.99999 && need >= 1)
                    limiterGain = 1;

                const auto total = limiterGain * g;

                if (total < 1)
                    for (int c = 0; c < channels; ++c)
                        data[c][from + k] = float (data[c][from + k] * total);
            });
    }
}

} // namespace ravu::engine
