// Audio-thread code after setFilter: no allocation, lock or system call.
#include "rt/resample/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvel {
namespace {

constexpr std::uint64_t kOne = std::uint64_t (1) << 32;

// Sum of (p0 + (p1 - p0) v) x h over 4m interleaved floats; lanes 0, 2 are left, 1, 3 right.
inline void filterPair (const float* p0, const float* p1, float v, const float* h, std::size_t count, float& left, float& right)
{
    float acc[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    for (std::size_t x = 0; x < count; x += 4)
        for (std::size_t lane = 0; lane < 4; ++lane)
        {
            const float c = p0[x + lane] + (p1[x + lane] - p0[x + lane]) * v;
            acc[lane] += c * h[x + lane];
        }
    left = acc[0] + acc[2];
    right = acc[1] + acc[3];
}

} // namespace

Resampler::Resampler (std::shared_ptr<const ResamplerFilter> filter, std::size_t historyPairs)
{
    setFilter (std::move (filter), historyPairs);
}

void Resampler::setFilter (std::shared_ptr<const ResamplerFilter> filter, std::size_t historyPairs)
{
    shared = std::move (filter);
    capacity = std::max (historyPairs, shared->halfLength());
    history.assign (capacity * 2, 0.0f);
    reset();
}

void Resampler::reset()
{
    const std::size_t lead = shared->halfLength() - 1;
    std::fill_n (history.begin(), lead * 2, 0.0f);
    readOffset = 0;
    availablePairs = lead;
    positionFixed = std::uint64_t (lead) << 32;
}

std::size_t Resampler::push (const float* pairs, std::size_t count)
{
    count = std::min (count, freeRoom());
    if (readOffset + availablePairs + count > capacity)
    {
        std::memmove (history.data(), history.data() + readOffset * 2, availablePairs * 2 * sizeof (float));
        readOffset = 0;
    }
    std::memcpy (history.data() + (readOffset + availablePairs) * 2, pairs, count * 2 * sizeof (float));
    availablePairs += count;
    return count;
}

std::uint64_t Resampler::fixedStep (double step)
{
    if (! std::isfinite (step))
        return kOne;
    return static_cast<std::uint64_t> (std::llround (std::clamp (step, 0.001, 64.0) * double (kOne)));
}

std::size_t Resampler::producible (double step) const
{
    const std::size_t m = shared->halfLength();
    const std::uint64_t i = positionFixed >> 32;
    if (i + m >= availablePairs)
        return 0;
    // Outputs are possible while the integer position stays at or below available - m - 1.
    const std::uint64_t room = ((std::uint64_t (availablePairs - m - 1) - i) << 32) + (kOne - 1 - (positionFixed & (kOne - 1)));
    return static_cast<std::size_t> (room / fixedStep (step)) + 1;
}

std::size_t Resampler::run (float* out, std::size_t wanted, double step)
{
    const std::uint64_t stepFixed = fixedStep (step);
    const std::size_t m = shared->halfLength();
    const std::size_t span = 4 * m;
    const float* base = history.data() + readOffset * 2;

    std::size_t produced = 0;
    while (produced < wanted)
    {
        const std::uint64_t i = positionFixed >> 32;
        if (i + m >= availablePairs)
            break;
        const auto fraction = static_cast<std::uint32_t> (positionFixed);
        const std::size_t j = fraction >> 24;
        const float v = float (fraction & 0xFFFFFFu) * (1.0f / 16777216.0f);
        filterPair (shared->pairPhase (j), shared->pairPhase (j + 1), v, base + (i + 1 - m) * 2, span,
                    out[2 * produced], out[2 * produced + 1]);
        positionFixed += stepFixed;
        ++produced;
    }

    const std::uint64_t end = positionFixed >> 32;
    const std::size_t release = end + 1 > m ? std::min<std::size_t> (end + 1 - m, availablePairs) : 0;
    readOffset += release;
    availablePairs -= release;
    positionFixed -= std::uint64_t (release) << 32;
    return produced;
}

} // namespace corvel
