#pragma once
// The natural logarithm and e^x of two doubles at once, inline in SSE2 registers, for the ear
// guard's per-sample levels: a call into the maths library would spill every register of the
// loop around it. Each lane is worked out on its own, so a value's result never depends on the
// value beside it.
#include <cstdint>

namespace ravu::engine::pairmath
{

// Two channels or two samples side by side: each operation works on both at once, in the
// order a single one's would, so each lane's result is the one it has alone.
using Pair = double __attribute__ ((vector_size (2 * sizeof (double))));
using PairBits = std::uint64_t __attribute__ ((vector_size (2 * sizeof (double))));

/** The natural logarithm of two positive normal values, within ten units in the last place:
    x = 2^e z with z in [sqrt 1/2, sqrt 2), and log z = 2 atanh s, s = (z - 1) / (z + 1),
    as its odd series to s^17. */
[[gnu::always_inline]] inline Pair logOf (Pair x) noexcept
{
    // Adding this to the bits moves the exponent's step from z = 1 down to z = sqrt 1/2.
    constexpr std::uint64_t toSqrtHalf = 0x3ff0000000000000 - 0x3fe6a09e667f3bcd;
    constexpr std::uint64_t exponentBits = 0xfff0000000000000, one = 0x3ff0000000000000;

    const auto shifted = (PairBits) x + toSqrtHalf;
    const auto z = (Pair) ((PairBits) x - (shifted & exponentBits) + one);
    const auto e = (Pair) ((shifted >> 52) | 0x4330000000000000) - (0x1p52 + 1023.0);

    const auto f = z - 1.0, s = f / (f + 2.0), w = s * s, w2 = w * w, w4 = w2 * w2;
    const auto series = (1.0 / 3 + w * (1.0 / 5)) + w2 * (1.0 / 7 + w * (1.0 / 9))
                        + w4 * ((1.0 / 11 + w * (1.0 / 13)) + w2 * (1.0 / 15 + w * (1.0 / 17)));
    return e * 0.69314718055994530942 + (s + s) * (1.0 + w * series);
}

/** e^x of two values up to 709, within a few units in the last place (below -700, e^-700):
    x = k ln 2 + r with |r| up to ln 2 / 2, e^r as its Taylor series to r^12 and 2^k written into
    the exponent's bits. */
[[gnu::always_inline]] inline Pair expOf (Pair x) noexcept
{
    constexpr double toInteger = 0x1.8p52, ln2High = 0x1.62e42feep-1, ln2Low = 0x1.a39ef35793c76p-33;

    x = x > -700.0 ? x : -700.0;   // 2^k stays a normal number
    const auto t = x * 1.4426950408889634074 + toInteger;
    const auto k = t - toInteger;
    const auto r = x - k * ln2High - k * ln2Low, r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const auto low = (1.0 + r) + r2 * (1.0 / 2 + r * (1.0 / 6))
                     + r4 * ((1.0 / 24 + r * (1.0 / 120)) + r2 * (1.0 / 720 + r * (1.0 / 5040)));
    const auto high = (1.0 / 40320 + r * (1.0 / 362880)) + r2 * (1.0 / 3628800 + r * (1.0 / 39916800))
                      + r4 * (1.0 / 479001600);
    return (low + r8 * high) * (Pair) (((PairBits) t + 1023) << 52);
}

} // namespace ravu::engine::pairmath
