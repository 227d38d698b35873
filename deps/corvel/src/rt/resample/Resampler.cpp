// Audio-thread code after setFilter: no allocation, lock or system call.
#include "rt/resample/Resampler.h"

#include "rt/PairKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace corvel {
namespace {

// One input sample in 32.32 fixed point: the upper 32 bits of a position are a pair index counted
// from readOffset, the lower 32 the fraction. Position 15.5 is (15 << 32) + 0x80000000.
constexpr std::uint64_t kOne = std::uint64_t (1) << 32;

// Where one output pair is taken: the first history pair under the taps, the phase and the
// weight towards the next phase.
struct Tap
{
    // Counts from the start of the arrays, so readOffset is already in it and a history move would
    // make it stale; taps are therefore filled and used within one filterThrough call.
    std::size_t first;
    std::size_t phase;
    float weight;
};

constexpr std::size_t kBatch = 64;
constexpr std::size_t kStorageHistories = 4;

// Each output pair: the phase's taps moved towards the next phase by the weight (p + w d),
// applied to both channels. The padded tap count is a multiple of 8.
#if defined(__x86_64__) || defined(_M_X64)
inline float sum (__m128 v)
{
    float lanes[4];
    _mm_storeu_ps (lanes, v);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

// Both channels share the interpolated taps c0 and c1, so the interpolation is done once per
// output. The loop loads all padded taps, up to 7 pairs more than the filter has, which the
// arrays' slack must cover.
void filterBatch (const ResamplerFilter& filter, const float* l, const float* r, const Tap* taps, std::size_t count, float* out)
{
    const std::size_t n = filter.paddedTaps();
    for (std::size_t o = 0; o < count; ++o)
    {
        const float* p = filter.phase (taps[o].phase);
        const float* d = filter.phaseDelta (taps[o].phase);
        const float* x = l + taps[o].first;
        const float* y = r + taps[o].first;
        const __m128 w = _mm_set1_ps (taps[o].weight);
        __m128 l0 = _mm_setzero_ps(), l1 = _mm_setzero_ps(), r0 = _mm_setzero_ps(), r1 = _mm_setzero_ps();
        for (std::size_t k = 0; k < n; k += 8)
        {
            const __m128 c0 = _mm_add_ps (_mm_loadu_ps (p + k), _mm_mul_ps (_mm_loadu_ps (d + k), w));
            const __m128 c1 = _mm_add_ps (_mm_loadu_ps (p + k + 4), _mm_mul_ps (_mm_loadu_ps (d + k + 4), w));
            l0 = _mm_add_ps (l0, _mm_mul_ps (c0, _mm_loadu_ps (x + k)));
            l1 = _mm_add_ps (l1, _mm_mul_ps (c1, _mm_loadu_ps (x + k + 4)));
            r0 = _mm_add_ps (r0, _mm_mul_ps (c0, _mm_loadu_ps (y + k)));
            r1 = _mm_add_ps (r1, _mm_mul_ps (c1, _mm_loadu_ps (y + k + 4)));
        }
        out[2 * o] = sum (_mm_add_ps (l0, l1));
        out[2 * o + 1] = sum (_mm_add_ps (r0, r1));
    }
}

#if defined(__GNUC__)
#define CORVEL_WIDE_RESAMPLER 1
// The same with 8-wide fused multiply-adds, for processors that have them.
__attribute__ ((target ("avx2,fma"))) void filterBatchWide (const ResamplerFilter& filter, const float* l, const float* r,
                                                            const Tap* taps, std::size_t count, float* out)
{
    const std::size_t n = filter.paddedTaps();
    for (std::size_t o = 0; o < count; ++o)
    {
        const float* p = filter.phase (taps[o].phase);
        const float* d = filter.phaseDelta (taps[o].phase);
        const float* x = l + taps[o].first;
        const float* y = r + taps[o].first;
        const __m256 w = _mm256_set1_ps (taps[o].weight);
        __m256 accL = _mm256_setzero_ps(), accR = _mm256_setzero_ps();
        for (std::size_t k = 0; k < n; k += 8)
        {
            const __m256 c = _mm256_fmadd_ps (_mm256_loadu_ps (d + k), w, _mm256_loadu_ps (p + k));
            accL = _mm256_fmadd_ps (c, _mm256_loadu_ps (x + k), accL);
            accR = _mm256_fmadd_ps (c, _mm256_loadu_ps (y + k), accR);
        }
        out[2 * o] = sum (_mm_add_ps (_mm256_castps256_ps128 (accL), _mm256_extractf128_ps (accL, 1)));
        out[2 * o + 1] = sum (_mm_add_ps (_mm256_castps256_ps128 (accR), _mm256_extractf128_ps (accR, 1)));
    }
}
#endif
#else
void filterBatch (const ResamplerFilter& filter, const float* l, const float* r, const Tap* taps, std::size_t count, float* out)
{
    const std::size_t n = filter.paddedTaps();
    for (std::size_t o = 0; o < count; ++o)
    {
        const float* p = filter.phase (taps[o].phase);
        const float* d = filter.phaseDelta (taps[o].phase);
        float accL[8] {}, accR[8] {};
        for (std::size_t k = 0; k < n; k += 8)
            for (std::size_t lane = 0; lane < 8; ++lane)
            {
                const float c = p[k + lane] + d[k + lane] * taps[o].weight;
                accL[lane] += c * l[taps[o].first + k + lane];
                accR[lane] += c * r[taps[o].first + k + lane];
            }
        out[2 * o] = out[2 * o + 1] = 0.0f;
        for (std::size_t lane = 0; lane < 8; ++lane)
        {
            out[2 * o] += accL[lane];
            out[2 * o + 1] += accR[lane];
        }
    }
}
#endif

// Both features are required because filterBatchWide is compiled for both; calling it on a
// processor without them would be an illegal instruction.
bool processorHasWideKernel()
{
#if defined(CORVEL_WIDE_RESAMPLER)
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

} // namespace

Resampler::Resampler (std::shared_ptr<const ResamplerFilter> filter, std::size_t historyPairs)
{
    setFilter (std::move (filter), historyPairs);
}

void Resampler::setFilter (std::shared_ptr<const ResamplerFilter> filter, std::size_t historyPairs)
{
    shared = std::move (filter);
    wide = processorHasWideKernel();
    // At least m, so that the m - 1 zeros of reset() fit and freeRoom(), an unsigned difference,
    // does not wrap.
    capacity = std::max (historyPairs, shared->halfLength());
    // Room for several histories, so that the held one moves to the front only every few pushes.
    // Padded taps read up to a few pairs past the history; they are multiplied by zero.
    storage = kStorageHistories * capacity;
    // Keeps the kernels' last load inside the vectors when the history ends at `storage`. At 48
    // kHz to 44.1 kHz the ratio is 0.91875, m is 18, and 36 taps are padded to 40, so the slack is
    // 4.
    const std::size_t slack = shared->paddedTaps() - shared->taps();
    left.assign (storage + slack, 0.0f);
    right.assign (storage + slack, 0.0f);
    reset();
}

// Permission only: true cannot select the wide kernel on a processor without it. setFilter detects
// the processor again, so a refusal has to be repeated after it.
void Resampler::allowWideKernel (bool allowed)
{
    wide = allowed && processorHasWideKernel();
}

// The zeros stand in for the input before the first pair, which the left half of the taps reaches
// into. With m = 16 they fill indices 0 to 14 and the position is 15, where the first pushed pair
// lands, so the first output is centred on that pair.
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
    // Moves the history only when the new pairs would pass the end: with 4000 pairs of storage,
    // 900 held at offset 3050 and 100 more to come, 4050 does not fit. The ranges may overlap,
    // hence memmove. positionFixed is relative to readOffset and stays valid.
    if (readOffset + availablePairs + count > storage)
    {
        std::memmove (left.data(), left.data() + readOffset, availablePairs * sizeof (float));
        std::memmove (right.data(), right.data() + readOffset, availablePairs * sizeof (float));
        readOffset = 0;
    }
    deinterleavePairs (pairs, left.data() + readOffset + availablePairs, right.data() + readOffset + availablePairs, count);
    availablePairs += count;
    return count;
}

// The lower clamp keeps the result above zero, which producible() needs for its division and
// filterThrough for its progress. NaN passes through clamp and has no defined rounding, so it is
// turned away first.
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
    // The 1 is the output at the current position itself. With m = 16, 40 pairs held and position
    // 15.0, the last usable whole position is 23: step 1 gives 8 + 1 = 9 outputs, step 2 gives 4 +
    // 1 = 5 (15, 17, 19, 21, 23).
    return static_cast<std::size_t> (room / fixedStep (step)) + 1;
}

// Only phase 0 is a single unit tap, so the fraction must be exactly zero. A step of exactly kOne
// keeps it there, so one test holds for a whole run.
bool Resampler::copiesThrough (std::uint64_t stepFixed) const
{
    return stepFixed == kOne && (positionFixed & (kOne - 1)) == 0 && shared->passesWholeSamples();
}

std::size_t Resampler::run (float* out, std::size_t wanted, double step)
{
    const std::uint64_t stepFixed = fixedStep (step);
    if (copiesThrough (stepFixed))
        return copyThrough (out, wanted);
    return filterThrough (out, wanted, [stepFixed] (std::uint64_t) { return stepFixed; });
}

std::size_t Resampler::runSteered (float* out, std::size_t wanted, double nudge)
{
    if (copiesThrough (kOne))
        return copyThrough (out, wanted);
    // At least one unit, so that a tiny nudge still moves the fraction towards zero.
    const auto most = std::max<std::uint64_t> (fixedStep (1.0 + nudge) - kOne, 1);
    return filterThrough (out, wanted, [most] (std::uint64_t position)
    {
        const std::uint64_t fraction = position & (kOne - 1);
        if (fraction == 0)
            return kOne;
        // Goes to the nearer whole position, and the min makes the last step land on it exactly.
        // With nudge 0.001 and fraction 0.25 the step is about 0.999, so some 250 outputs reach
        // zero. The rest of that run still goes through the filter at step kOne; a later run can
        // copy.
        return fraction >= kOne / 2 ? kOne + std::min (kOne - fraction, most) : kOne - std::min (fraction, most);
    });
}

std::size_t Resampler::copyThrough (float* out, std::size_t wanted)
{
    const std::size_t m = shared->halfLength();
    const auto i = static_cast<std::size_t> (positionFixed >> 32);
    // Holds back m pairs after the position although a copy does not need them. This gives the
    // same count as the filter path and leaves the next run free to use a fractional step.
    const std::size_t count = i + m < availablePairs ? std::min (wanted, availablePairs - m - i) : 0;
    interleavePairs (left.data() + readOffset + i, right.data() + readOffset + i, out, count);
    releaseBefore (positionFixed + (std::uint64_t (count) << 32));
    return count;
}

// Works in batches: first notes where each output is taken, then lets one kernel call compute
// them. nextStep receives the position of the output just noted, so the step can depend on it.
template <typename NextStep>
std::size_t Resampler::filterThrough (float* out, std::size_t wanted, NextStep nextStep)
{
    const ResamplerFilter& filter = *shared;
    const std::size_t m = filter.halfLength();
    std::uint64_t position = positionFixed;

    std::size_t produced = 0;
    Tap taps[kBatch];
    bool more = true;
    while (more && produced < wanted)
    {
        std::size_t count = 0;
        // The position advances only after an output is noted, so on a break it rests on the first
        // output not produced, where the next run resumes.
        for (; count < kBatch && produced + count < wanted; ++count, position += nextStep (position))
        {
            const std::uint64_t i = position >> 32;
            // The taps cover pairs i + 1 - m to i + m, and the last of them must be held. After a
            // reset, i is m - 1, so the first output needs 2m pairs, zeros included.
            if (i + m >= availablePairs)
            {
                more = false;
                break;
            }
            // The top 8 bits choose the phase, the low 24 the weight: 0.3 is 76.8 phases, so phase
            // 76 with weight 0.8. A 24-bit integer converts to float exactly, which keeps the
            // weight below 1.
            const auto fraction = static_cast<std::uint32_t> (position);
            // The position never falls below m - 1, so the first pair is never before the read offset.
            taps[count] = { readOffset + std::size_t (i) + 1 - m, fraction >> 24, float (fraction & 0xFFFFFFu) * (1.0f / 16777216.0f) };
        }
#if defined(CORVEL_WIDE_RESAMPLER)
        if (wide)
            filterBatchWide (filter, left.data(), right.data(), taps, count, out + 2 * produced);
        else
#endif
            filterBatch (filter, left.data(), right.data(), taps, count, out + 2 * produced);
        produced += count;
    }

    releaseBefore (position);
    return produced;
}

// Drops the pairs before the first one under the taps and rebases the position. With m = 16 and
// position 24.5, 9 pairs go and the position becomes 15.5. A large step may pass all held pairs;
// then the whole history goes and the position keeps the distance still to be skipped.
void Resampler::releaseBefore (std::uint64_t position)
{
    const std::size_t m = shared->halfLength();
    const std::uint64_t end = position >> 32;
    const std::size_t release = end + 1 > m ? std::min<std::size_t> (end + 1 - m, availablePairs) : 0;
    readOffset += release;
    availablePairs -= release;
    positionFixed = position - (std::uint64_t (release) << 32);
}

} // namespace corvel
