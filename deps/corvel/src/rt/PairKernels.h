#pragma once
// Loops over stereo sample pairs (interleaved left, right) that the audio thread runs for every
// slot and block, four floats at a time where the processor has SSE2; the same results as the
// plain loops they stand for. No allocation, lock or system call.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define CORVEL_PAIR_SSE 1
#endif

namespace corvel {

// Not a number and the infinities become 0; every other value stays as it is.
inline float finiteOrZero (float v) { return std::isfinite (v) ? v : 0.0f; }

#if defined(CORVEL_PAIR_SSE)
inline __m128 finiteOrZero (__m128 v)
{
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF));
    return _mm_and_ps (v, _mm_cmple_ps (_mm_and_ps (v, magnitude), _mm_set1_ps (FLT_MAX)));
}
#endif

// pairs[2k] = left[k], pairs[2k + 1] = right[k].
inline void interleavePairs (const float* left, const float* right, float* pairs, std::size_t n)
{
    std::size_t k = 0;
#if defined(CORVEL_PAIR_SSE)
    for (; k + 4 <= n; k += 4)
    {
        const __m128 l = _mm_loadu_ps (left + k), r = _mm_loadu_ps (right + k);
        _mm_storeu_ps (pairs + 2 * k, _mm_unpacklo_ps (l, r));
        _mm_storeu_ps (pairs + 2 * k + 4, _mm_unpackhi_ps (l, r));
    }
#endif
    for (; k < n; ++k)
    {
        pairs[2 * k] = left[k];
        pairs[2 * k + 1] = right[k];
    }
}

// As interleavePairs, each value through finiteOrZero.
inline void interleaveFinitePairs (const float* left, const float* right, float* pairs, std::size_t n)
{
    std::size_t k = 0;
#if defined(CORVEL_PAIR_SSE)
    for (; k + 4 <= n; k += 4)
    {
        const __m128 l = finiteOrZero (_mm_loadu_ps (left + k)), r = finiteOrZero (_mm_loadu_ps (right + k));
        _mm_storeu_ps (pairs + 2 * k, _mm_unpacklo_ps (l, r));
        _mm_storeu_ps (pairs + 2 * k + 4, _mm_unpackhi_ps (l, r));
    }
#endif
    for (; k < n; ++k)
    {
        pairs[2 * k] = finiteOrZero (left[k]);
        pairs[2 * k + 1] = finiteOrZero (right[k]);
    }
}

// Every value through finiteOrZero; returns how many of them then lie beyond -1..1.
inline std::uint64_t finiteCountingOver (float* values, std::size_t count)
{
    std::size_t i = 0;
    std::uint64_t over = 0;
#if defined(CORVEL_PAIR_SSE)
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF)), one = _mm_set1_ps (1.0f);
    // A comparison that holds is -1 in every bit: subtracting it counts one in its lane.
    __m128i lanes = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4)
    {
        const __m128 v = finiteOrZero (_mm_loadu_ps (values + i));
        _mm_storeu_ps (values + i, v);
        lanes = _mm_sub_epi32 (lanes, _mm_castps_si128 (_mm_cmpgt_ps (_mm_and_ps (v, magnitude), one)));
    }
    std::uint32_t counts[4];
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (counts), lanes);
    over = std::uint64_t (counts[0]) + counts[1] + counts[2] + counts[3];
#endif
    for (; i < count; ++i)
    {
        values[i] = finiteOrZero (values[i]);
        over += std::fabs (values[i]) > 1.0f ? 1 : 0;
    }
    return over;
}

// left[k] = pairs[2k], right[k] = pairs[2k + 1].
inline void deinterleavePairs (const float* pairs, float* left, float* right, std::size_t n)
{
    std::size_t k = 0;
#if defined(CORVEL_PAIR_SSE)
    for (; k + 4 <= n; k += 4)
    {
        const __m128 a = _mm_loadu_ps (pairs + 2 * k), b = _mm_loadu_ps (pairs + 2 * k + 4);
        _mm_storeu_ps (left + k, _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (right + k, _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
    }
#endif
    for (; k < n; ++k)
    {
        left[k] = pairs[2 * k];
        right[k] = pairs[2 * k + 1];
    }
}

// Each pair (l, r) becomes (ll l + rl r, lr l + rr r) and is added to the mix as well.
inline void placeAndMix (float* pairs, float* mix, std::size_t n, float ll, float rl, float lr, float rr)
{
    std::size_t k = 0;
#if defined(CORVEL_PAIR_SSE)
    const __m128 fromLeft = _mm_setr_ps (ll, lr, ll, lr), fromRight = _mm_setr_ps (rl, rr, rl, rr);
    for (; k + 2 <= n; k += 2)
    {
        const __m128 v = _mm_loadu_ps (pairs + 2 * k);
        const __m128 l = _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 2, 0, 0));
        const __m128 r = _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 1, 1));
        const __m128 placed = _mm_add_ps (_mm_mul_ps (l, fromLeft), _mm_mul_ps (r, fromRight));
        _mm_storeu_ps (pairs + 2 * k, placed);
        _mm_storeu_ps (mix + 2 * k, _mm_add_ps (_mm_loadu_ps (mix + 2 * k), placed));
    }
#endif
    for (; k < n; ++k)
    {
        const float l = pairs[2 * k], r = pairs[2 * k + 1];
        pairs[2 * k] = ll * l + rl * r;
        pairs[2 * k + 1] = lr * l + rr * r;
        mix[2 * k] += pairs[2 * k];
        mix[2 * k + 1] += pairs[2 * k + 1];
    }
}

// Every value times g.
inline void scaleValues (float* values, std::size_t count, float g)
{
    std::size_t i = 0;
#if defined(CORVEL_PAIR_SSE)
    const __m128 factor = _mm_set1_ps (g);
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (values + i, _mm_mul_ps (_mm_loadu_ps (values + i), factor));
#endif
    for (; i < count; ++i)
        values[i] *= g;
}

} // namespace corvel
