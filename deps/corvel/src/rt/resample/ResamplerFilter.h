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
    float coefficient (std::size_t phase, std::size_t tap) const { return pairTable[(phase * 2 * m + tap) * 2]; }

    // Phase `phase` with every coefficient doubled (c0 c0 c1 c1 ...), so that one pass over
    // 4m floats filters interleaved left/right pairs.
    const float* pairPhase (std::size_t phase) const { return pairTable.data() + phase * 4 * m; }

    explicit ResamplerFilter (double ratio);

private:
    std::size_t m;
    std::vector<float> pairTable;
};

} // namespace corvel
