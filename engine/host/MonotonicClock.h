#pragma once

#include <chrono>
#include <cstdint>

namespace ravu::engine
{

/** Microseconds of the steady clock: the one time base of every call into the sound engine
    that takes a time. Any thread; real-time safe. */
inline uint64_t monotonicMicros() noexcept
{
    using namespace std::chrono;
    return uint64_t (duration_cast<microseconds> (steady_clock::now().time_since_epoch()).count());
}

} // namespace ravu::engine
