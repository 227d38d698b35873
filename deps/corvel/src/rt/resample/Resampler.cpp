// Audio-thread code after setFilter: no allocation, lock or system call.
#include "rt/resample/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace corvel {
namespace {

constexpr std::uint64_t kOne = std::uint64_t (1) << 32;

// One output pair: the taps of phase p interpolated towards the next phase by v (p + v d),
// applied to both channels. `taps` is a multiple of 8.
#if defined(__SSE2__) || defined(_M_X64)
inline void filterPair (const float* p, const float* d, float v, const float* l, const float* r, std::size_t taps,
                        float& outLeft, float& outRight)
{
    const __m128 weight = _mm_set1_ps (v);
    __m128 left0 = _mm_setzero_ps(), left1 = _mm_setzero_ps(), right0 = _mm_setzero_ps(), right1 = _mm_setzero_ps();
    for (std::size_t k = 0; k < taps; k += 8)
    {
        const __m128 c0 = _mm_add_ps (_mm_loadu_ps (p + k), _mm_mul_ps (_mm_loadu_ps (d + k), weight));
        const __m128 c1 = _mm_add_ps (_mm_loadu_ps (p + k + 4), _mm_mul_ps (_mm_loadu_ps (d + k + 4), weight));
        left0 = _mm_add_ps (left0, _mm_mul_ps (c0, _mm_loadu_ps (l + k)));
        left1 = _mm_add_ps (left1, _mm_mul_ps (c1, _mm_loadu_ps (l + k + 4)));
        right0 = _mm_add_ps (right0, _mm_mul_ps (c0, _mm_loadu_ps (r + k)));
        right1 = _mm_add_ps (right1, _mm_mul_ps (c1, _mm_loadu_ps (r + k + 4)));
    }
    float lanes[4];
    _mm_storeu_ps (lanes, _mm_add_ps (left0, left1));
    outLeft = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    _mm_storeu_ps (lanes, _mm_add_ps (right0, right1));
    outRight = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}
#else
inline void filterPair (const float* p, const float* d, float v, const float* l, const float* r, std::size_t taps,
                        float& outLeft, float& outRight)
{
    float accL[8] {}, accR[8] {};
    for (std::size_t k = 0; k < taps; k += 8)
        for (std::size_t lane = 0; lane < 8; ++lane)
        {
            const float c = p[k + lane] + d[k + lane] * v;
            accL[lane] += c * l[k + lane];
            accR[lane] += c * r[k + lane];
        }
    outLeft = outRight = 0.0f;
    for (std::size_t lane = 0; lane < 8; ++lane)
    {
        outLeft += accL[lane];
        outRight += accR[lane];
    }
}
#endif

} // namespace

Resampler::Resampler (std::shared_ptr<const ResamplerFilter> filter, std::size_t historyPairs)
{
    setFilter (std::move (filter), historyPairs);
}

void Resampler::setFilter (std::shared_ptr<const ResamplerFilter> filter, std::size_t historyPairs)
{
    shared = std::move (filter);
    capacity = std::max (historyPairs, shared->halfLength());
    // Padded taps read up to a few pairs past the history; they are multiplied by zero.
    const std::size_t slack = shared->paddedTaps() - shared->taps();
    left.assign (capacity + slack, 0.0f);
    right.assign (capacity + slack, 0.0f);
    reset();
}

void Resampler::reset()
{
    const std::size_t lead = shared->halfLength() - 1;
    std::fill_n (left.begin(), lead, 0.0f);
    std::fill_n (right.begin(), lead, 0.0f);
    readOffset = 0;
    availablePairs = lead;
    positionFixed = std::uint64_t (lead) << 32;
}

std::size_t Resampler::push (const float* pairs, std::size_t count)
{
    count = std::min (count, freeRoom());
    if (readOffset + availablePairs + count > capacity)
    {
        std::memmove (left.data(), left.data() + readOffset, availablePairs * sizeof (float));
        std::memmove (right.data(), right.data() + readOffset, availablePairs * sizeof (float));
        readOffset = 0;
    }
    float* l = left.data() + readOffset + availablePairs;
    float* r = right.data() + readOffset + availablePairs;
    for (std::size_t k = 0; k < count; ++k)
    {
        l[k] = pairs[2 * k];
        r[k] = pairs[2 * k + 1];
    }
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
    const ResamplerFilter& filter = *shared;
    const std::size_t m = filter.halfLength();
    const std::size_t taps = filter.paddedTaps();
    std::uint64_t position = positionFixed;

    std::size_t produced = 0;
    for (; produced < wanted; ++produced, position += stepFixed)
    {
        const std::uint64_t i = position >> 32;
        if (i + m >= availablePairs)
            break;
        const auto fraction = static_cast<std::uint32_t> (position);
        const std::size_t j = fraction >> 24;
        const float v = float (fraction & 0xFFFFFFu) * (1.0f / 16777216.0f);
        const std::size_t first = readOffset + std::size_t (i) + 1 - m; // the position never falls below m - 1
        filterPair (filter.phase (j), filter.phaseDelta (j), v, left.data() + first, right.data() + first, taps,
                    out[2 * produced], out[2 * produced + 1]);
    }

    const std::uint64_t end = position >> 32;
    const std::size_t release = end + 1 > m ? std::min<std::size_t> (end + 1 - m, availablePairs) : 0;
    readOffset += release;
    availablePairs -= release;
    positionFixed = position - (std::uint64_t (release) << 32);
    return produced;
}

} // namespace corvel
