#pragma once

#include <array>
#include <atomic>

#include <juce_audio_basics/juce_audio_basics.h>

namespace ravu::engine
{

/** Protects the listener's ears at the end of the engine host's block path, in place on the
    device output: a dynamic cut of the harsh band around 3 kHz, a loudness reduction driven by
    a K-weighted measure and a peak limiter under a ceiling. Modes 0 off, 1 normal, 2 strong;
    a mode change ramps the parameters over 100 ms, and off goes idle (the buffer untouched)
    once the reductions have recovered.

    setMode() may be called from any thread; prepare() runs in the host's preparation while the
    audio thread is away; process() belongs to the audio thread and allocates, locks and calls
    the system for nothing. */
class EarGuard
{
public:
    static constexpr int filteredChannels = 16;

    /** The five parameters that a mode sets. */
    struct Params
    {
        double bandThresholdDb, bandRatio, maxBandCutDb, loudnessThresholdDb, ceilingDb;
    };

    /** One row per mode: off, normal, strong. */
    static const std::array<Params, 3> modeTable;

    EarGuard();

    void setMode (int newMode) noexcept { mode.store (juce::jlimit (0, 2, newMode)); }
    int getMode() const noexcept { return mode.load(); }

    /** Designs the filters for the rate and resets; ignored for a rate that is not positive. */
    void prepare (double rate);

    /** Runs over the first min(channels, buffer channels) channels of frames samples; a rate
        other than the designed one redesigns first. */
    void process (juce::AudioBuffer<float>& buffer, int channels, int frames, double rate) noexcept;

    /** True after a block in off mode that found nothing to do and left the buffer alone. */
    bool isIdle() const noexcept { return idle; }

private:
    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };

    /** One filter's last two inputs and outputs for every filtered channel, channel c at [c], so
        that neighbouring channels' delays lie side by side. */
    struct Delays
    {
        std::array<double, filteredChannels> x1 {}, x2 {}, y1 {}, y2 {};
    };

    /** A linear ramp whose last step lands exactly on its target. */
    struct Ramp
    {
        double current = 0, target = 0, step = 0;
        int left = 0, length = 0;

        void jump (double value) noexcept;
        void start (double value) noexcept;
        void advance() noexcept;
    };

    /** A one-pole smoother, its two weights apart so that a step is a multiplication and an
        addition long. */
    struct Smoothing
    {
        double keep = 1, take = 0;

        static Smoothing over (double rate, double seconds) noexcept;
        double step (double from, double toward) const noexcept { return from * keep + toward * take; }
    };

    std::atomic<int> mode { 1 };
    double sampleRate = 0;
    int appliedMode = -1;
    bool idle = true;

    /** The K-weighting's high-pass, whose numerator 1 - 2/z + 1/z^2 is fixed: its coefficients
        take no register in the loop. */
    struct HighPass
    {
        static constexpr double b0 = 1, b1 = -2, b2 = 1;
        double a1 = 0, a2 = 0;
    };

    Biquad bandPass, shelf;
    HighPass highPass;
    Delays bandDelays, shelfDelays, highPassDelays;
    Smoothing bandAttack, bandRelease, loudnessSmoothing, deepening, recovery, limiterRecovery;

    double bandEnvelope = 0, loudnessEnvelope = 0, bandReductionDb = 0, loudnessReductionDb = 0, limiterGain = 1;
    Ramp bandThresholdDb, bandRatio, maxBandCutDb, loudnessThresholdDb, ceilingDb;

    /** The ceiling as a gain and the thresholds as powers (so that quiet passages need no
        logarithm), read from the ramps when a mode is applied and at each of their steps. */
    struct Levels
    {
        double ceiling = 1, bandThresholdPower = 0, loudnessThresholdPower = 0;
    };
    Levels levels;

    static constexpr int chunk = 128;
    static_assert (chunk % 2 == 0, "a pair of samples from the last of an odd count stays inside");

    /** What one stage of process() hands the next for each sample of a chunk, sample k at [k]:
        the band-passed samples of channels c and c + 1 side by side at bp[c / 2][k], and the
        parameters, at [0] for every sample of a chunk in which none ramps. A chunk touches only
        what its channels and ramps need, and a stage writes over what it reads (an envelope over
        its peaks, gains over their reductions), so that little of the cache goes to it. The
        stages that work two samples at a time may write one past the chunk's last sample. */
    struct Stages
    {
        double bp[filteredChannels / 2][chunk][2];
        double bandThresholdPower[chunk], bandThresholdDb[chunk], bandSlope[chunk], maxBandCutDb[chunk];
        double loudnessThresholdPower[chunk], loudnessThresholdDb[chunk], ceiling[chunk];
        double peak[chunk], levelDb[chunk], cut[chunk], gain[chunk], absPeak[chunk];
    };
    Stages stages;

    /** The band filter of Value's width of channels from channel c over a chunk's n samples from
        sample from: sanitises the input, keeps the filtered samples and takes the largest square
        of each sample into its peak; the last channels turn each peak into the detector's level. */
    template <typename Value, bool last>
    void bandChunk (float* const* data, int c, int from, int n) noexcept;
    /** The band cut and the K-weighting filters of the same channels and samples: writes the cut
        output and takes each sample's largest K-weighted square and largest magnitude; the last
        channels turn each square into the smoothed loudness. A chunk without cutting leaves the
        samples alone. */
    template <typename Value, bool cutting, bool last>
    void weightChunk (float* const* data, int c, int from, int n) noexcept;
    /** Calls run.operator()<Value, last> (c) over the first filtered channels, two at a time and
        the odd one alone, with last set for the call that ends them. */
    template <typename Run>
    static void byPairs (int filtered, Run&& run) noexcept;
    void design (double rate) noexcept;
    void reset() noexcept;
    void applyMode (int m) noexcept;
    void readRamps() noexcept;
    bool isRamping() const noexcept;
    std::array<Ramp*, 5> ramps() noexcept;

    JUCE_DECLARE_NON_COPYABLE (EarGuard)
};

} // namespace ravu::engine
