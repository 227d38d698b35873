#pragma once

#include <chrono>
#include <cstdint>

namespace jamnet
{

/** Milliseconds of the steady clock: the one time base of the client's deadlines and intervals.
    Any thread. */
inline int64_t monotonicMs() noexcept
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

} // namespace jamnet
