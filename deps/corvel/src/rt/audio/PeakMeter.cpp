// Audio-thread code: no allocation, lock or system call.
#include "rt/audio/PeakMeter.h"

#include <cmath>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace corvel {
namespace {

// Raises left and right to the largest magnitude of n pairs; a not-a-number sample never wins.
void peakOf (const float* pairs, std::size_t n, float& left, float& right)
{
    std::size_t k = 0;
#if defined(__x86_64__) || defined(_M_X64)
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF));
    // Two running peaks, so that a maximum need not wait for the one before it. The running peak
    // goes second in each maximum, which keeps it when the sample is NaN.
    __m128 peak = _mm_setr_ps (left, right, left, right), other = peak;
    for (; k + 4 <= n; k += 4)
    {
        peak = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (pairs + 2 * k), magnitude), peak);
        other = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (pairs + 2 * k + 4), magnitude), other);
    }
    if (k + 2 <= n)
    {
        peak = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (pairs + 2 * k), magnitude), peak);
        k += 2;
    }
    peak = _mm_max_ps (peak, other);
    float lanes[4];
    _mm_storeu_ps (lanes, peak);
    left = std::max (lanes[0], lanes[2]);
    right = std::max (lanes[1], lanes[3]);
#endif
    for (; k < n; ++k)
    {
        left = std::max (left, std::fabs (pairs[2 * k]));
        right = std::max (right, std::fabs (pairs[2 * k + 1]));
    }
}

} // namespace

void PeakMeter::add (const float* pairs, std::size_t n)
{
    while (n > 0)
    {
        const std::size_t part = std::min<std::size_t> (n, window - counted);
        peakOf (pairs, part, runLeft, runRight);
        advance (part);
        pairs += 2 * part;
        n -= part;
    }
}

} // namespace corvel
