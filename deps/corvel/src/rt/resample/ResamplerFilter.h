#pragma once
// The polyphase windowed-sinc filter of the stereo resampler: 257 phases of 2m taps (Kaiser
// window, beta 7), each phase normalised to unity gain at 0 Hz. Built during configuration,
// never on the audio thread; immutable afterwards and shared read-only by every Resampler of one
// direction.
#include <cstddef>
#include <memory>
#include <vector>

namespace corvel {

class ResamplerFilter
{
public:
    static constexpr std::size_t kPhaseSteps = 256; // phase j stands for a fractional offset j / 256
    static constexpr std::size_t kPhases = kPhaseSteps + 1;

    // ratio = output rate / input rate; null when it is not finite or outside 0.05..20.
    static std::shared_ptr<const ResamplerFilter> build (double ratio);

    static bool acceptsRatio (double ratio);

    std::size_t halfLength() const { return m; }
    std::size_t taps() const { return 2 * m; }
    float coefficient (std::size_t phase, std::size_t tap) const { return coefficients[phase * stride + tap]; }

    // Each phase as `stride` floats (the 2m taps padded with zeros to a multiple of 8), and the
    // difference to the next phase, for interpolating between phases.
    std::size_t paddedTaps() const { return stride; }
    const float* phase (std::size_t j) const { return coefficients.data() + j * stride; }
    const float* phaseDelta (std::size_t j) const { return deltas.data() + j * stride; }

    // At the full cutoff (ratio 1 or above) phase 0 is the single unit tap m - 1, so a whole
    // position at step 1 is the history sample itself.
    bool passesWholeSamples() const { return unitPhaseZero; }

    explicit ResamplerFilter (double ratio);

private:
    std::size_t m;
    std::size_t stride;
    bool unitPhaseZero;
    std::vector<float> coefficients;
    std::vector<float> deltas;
};

} // namespace corvel
