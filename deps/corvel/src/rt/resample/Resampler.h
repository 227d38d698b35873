#pragma once
// One user's stereo resampler over a shared ResamplerFilter: its own history of (left, right)
// pairs and a 32.32 fixed-point read position. The step (input samples per
// output sample) may change on every run, which the slot playout uses for drift correction.
// Configuration (constructor, setFilter) allocates; reset, push and run never do and belong to
// the audio thread.
#include "rt/resample/ResamplerFilter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvel {

class Resampler
{
public:
    Resampler() = default;
    Resampler (std::shared_ptr<const ResamplerFilter> filter, std::size_t historyPairs);

    // Takes a new filter and a history of `historyPairs` pairs, then resets.
    void setFilter (std::shared_ptr<const ResamplerFilter> filter, std::size_t historyPairs);

    // History becomes m - 1 zero pairs; the position points at the last of them.
    void reset();

    // Appends up to freeRoom() pairs (interleaved floats); returns the pairs taken.
    std::size_t push (const float* pairs, std::size_t count);

    // Produces up to `wanted` pairs into `out` at `step` input samples per output sample and
    // releases the history no later output needs. Returns fewer when the history runs out.
    // At step 1 from a whole position, with a filter that passes whole samples, the history
    // is copied straight through: the same output without the filter's work.
    std::size_t run (float* out, std::size_t wanted, double step);

    // As run at step 1, but each output moves the position by at most `nudge` of a sample
    // more or less, towards the nearest whole position, from which on the history is copied.
    std::size_t runSteered (float* out, std::size_t wanted, double nudge);

    std::size_t available() const { return availablePairs; }
    std::size_t freeRoom() const { return capacity - availablePairs; }
    std::uint64_t position() const { return positionFixed; }
    // Pairs that can still be produced at `step` from the history held now.
    std::size_t producible (double step) const;
    const ResamplerFilter* filter() const { return shared.get(); }

    // The 8-wide kernel runs when the processor has it; turning it off keeps the 4-wide one
    // (both give the same output to rounding).
    void allowWideKernel (bool allowed);
    bool usesWideKernel() const { return wide; }

    static std::uint64_t fixedStep (double step);

private:
    template <typename NextStep>
    std::size_t filterThrough (float* out, std::size_t wanted, NextStep nextStep);
    bool copiesThrough (std::uint64_t stepFixed) const;
    std::size_t copyThrough (float* out, std::size_t wanted);
    void releaseBefore (std::uint64_t position);

    std::shared_ptr<const ResamplerFilter> shared;
    std::vector<float> left, right; // the history, one array per channel
    std::size_t capacity = 0;  // pairs held at most
    std::size_t storage = 0;   // pairs the arrays hold before the history moves to their front
    std::size_t readOffset = 0;
    std::size_t availablePairs = 0;
    std::uint64_t positionFixed = 0;
    bool wide = false; // the processor runs the 8-wide filter kernel
};

} // namespace corvel
