#pragma once
// Sliding replay window over 64-bit sequence numbers (a control instance's or an audio stream's):
// `next` is one above the highest accepted number, bit k of `bits` means (next - 1 - k) was
// accepted. Numbers 64 or more below the highest are refused as too old.
#include <cstdint>

namespace corvel {

struct ReplayWindow
{
    static constexpr std::uint64_t kSpan = 64; // numbers the bits can remember, the highest included

    std::uint64_t next = 0;
    std::uint64_t bits = 0;

    // A window that has accepted `first` (below 2^64 - 1) and nothing else.
    static constexpr ReplayWindow holding (std::uint64_t first) { return { first + 1, 1 }; }

    // Accepts `s` into a copy of this window; false (window unchanged) for a replay, a number
    // too old to judge, or 2^64 - 1.
    bool accept (std::uint64_t s, ReplayWindow& updated) const
    {
        if (s == UINT64_MAX)
            return false;
        updated = *this;
        if (s >= next)
        {
            const auto ahead = s - next;
            updated.bits = ahead < kSpan - 1 ? (bits << (ahead + 1)) | 1u : 1u;
            updated.next = s + 1;
            return true;
        }
        const auto k = next - 1 - s;
        if (k >= kSpan || (bits >> k & 1u) != 0)
            return false;
        updated.bits |= std::uint64_t (1) << k;
        return true;
    }
};

} // namespace corvel
