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

    /** One sample of a filter for the channels from c, through its delays there. */
    template <typename Value, typename Filter, typename Delays>
    Value runAt (const Filter& f, Delays& d, int c, Value x) noexcept
    {
        auto z1 = loadAt<Value> (&d.z1[size_t (c)]), z2 = loadAt<Value> (&d.z2[size_t (c)]);
        const Value y = f.b0 * x + z1;
        z1 = f.b1 * x - f.a1 * y + z2;
        z2 = f.b2 * x - f.a2 * y;
        storeAt (&d.z1[size_t (c)], z1);
        storeAt (&d.z2[size_t (c)], z2);
        return y;
    }

    /** Moves a reduction toward its target: fast when it deepens, slow when it recovers. */
    double follow (double reduction, double target, double deepening, double recovery) noexcept
    {
        return reduction + (target - reduction) * (reduction > target ? deepening : recovery);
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
void EarGuard::bandAt (float* const* data, int c, int i, double* bp, double& peak) noexcept
{
    Value x {};

    for (int k = 0; k < widthOf<Value>; ++k)
    {
        auto& sample = data[c + k][i];

        if (! std::isfinite (sample))
            sample = 0.0f;

        setLane (x, k, double (sample));
    }

    storeAt (&bp[c], runAt (bandPass, bandDelays, c, x));

    for (int k = 0; k < widthOf<Value>; ++k)
        peak = std::max (peak, bp[c + k] * bp[c + k]);
}

template <typename Value>
void EarGuard::weightAt (float* const* data, int c, int i, const double* bp, double cut, double& kPeak, double& absPeak) noexcept
{
    Value y {};

    for (int k = 0; k < widthOf<Value>; ++k)
    {
        const auto out = double (data[c + k][i]) - cut * bp[c + k];
        data[c + k][i] = float (out);
        setLane (y, k, out);
    }

    const auto weighted = runAt (highPass, highPassDelays, c, runAt (shelf, shelfDelays, c, y));

    for (int k = 0; k < widthOf<Value>; ++k)
    {
        kPeak = std::max (kPeak, lane (weighted, k) * lane (weighted, k));
        absPeak = std::max (absPeak, std::abs (lane (y, k)));
    }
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
    double bp[filteredChannels];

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

    for (int i = 0; i < frames; ++i)
    {
        if (ramping)
        {
            for (auto* ramp : ramps())
                ramp->advance();

            ramping = isRamping();
            readRamps();
        }

        const auto ratio = std::max (bandRatio.current, 1.0);
        double bandPeak = 0;

        int c = 0;

        for (; c + 1 < filtered; c += 2)
            bandAt<Pair> (data, c, i, bp, bandPeak);

        if (c < filtered)
            bandAt<double> (data, c, i, bp, bandPeak);

        bandEnvelope += (bandPeak - bandEnvelope) * (bandPeak > bandEnvelope ? bandAttack : bandRelease);
        auto bandTarget = 0.0;

        if (bandEnvelope + 1e-20 > bandThresholdPower)
            if (const auto over = toDb (bandEnvelope) - bandThresholdDb.current; over > 0)
                bandTarget = -std::min (maxBandCutDb.current, (1.0 - 1.0 / ratio) * over);

        bandReductionDb = follow (bandReductionDb, bandTarget, deepening, recovery);
        double cut = 0;

        if (bandReductionDb > -0.0001)
            bandReductionDb = 0;
        else
            cut = 1.0 - gainOf (bandReductionDb);

        double kPeak = 0, absPeak = 0;

        for (c = 0; c + 1 < filtered; c += 2)
            weightAt<Pair> (data, c, i, bp, cut, kPeak, absPeak);

        if (c < filtered)
            weightAt<double> (data, c, i, bp, cut, kPeak, absPeak);

        for (c = filtered; c < channels; ++c)
            absPeak = std::max (absPeak, double (std::abs (data[c][i])));

        loudnessEnvelope += (kPeak - loudnessEnvelope) * loudnessCoefficient;
        auto loudnessTarget = 0.0;

        if (loudnessEnvelope + 1e-20 > loudnessThresholdPower)
            if (const auto excess = toDb (loudnessEnvelope) - kWeightingOffsetDb - loudnessThresholdDb.current; excess > 0)
                loudnessTarget = -excess;

        loudnessReductionDb = follow (loudnessReductionDb, loudnessTarget, deepening, recovery);
        double g = 1;

        if (loudnessReductionDb > -0.0001)
            loudnessReductionDb = 0;
        else
            g = gainOf (loudnessReductionDb);

        const auto need = ceiling < g * absPeak ? ceiling / (g * absPeak) : 1.0;
        limiterGain += (1.0 - limiterGain) * limiterRecovery;
        limiterGain = std::min (limiterGain, need);

        if (limiterGain > 0.99999 && need >= 1)
            limiterGain = 1;

        const auto total = limiterGain * g;

        if (total < 1)
            for (int c = 0; c < channels; ++c)
                data[c][i] = float (data[c][i] * total);
    }
}

} // namespace ravu::engine
