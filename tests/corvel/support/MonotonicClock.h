#pragma once
// The one monotonic clock of the engine's test programs and benchmarks, in whole nanoseconds or
// microseconds (the engine's own unit for "now"). Any thread.
#include <chrono>
#include <cstdint>

namespace corvel::test {

inline std::uint64_t monotonicNanos()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t> (duration_cast<nanoseconds> (steady_clock::now().time_since_epoch()).count());
}

inline std::uint64_t monotonicMicros() { return monotonicNanos() / 1000; }

// Seconds between two readings of monotonicNanos.
inline double secondsBetween (std::uint64_t startNs, std::uint64_t endNs) { return double (endNs - startNs) * 1e-9; }

} // namespace corvel::test
