#pragma once

#include <chrono>
#include <cstdlib>

namespace ravu::test
{

/** How many times longer than on an idle machine the tests that drive a display or a program
    may wait: RAVU_TEST_TIME_FACTOR, a number of at least 1 (1 when unset). The limits it scales
    are already set with room for a machine loaded several times over. */
inline double timeFactor()
{
    const char* text = std::getenv ("RAVU_TEST_TIME_FACTOR");
    const double factor = text != nullptr ? std::atof (text) : 1.0;
    return factor > 1.0 ? factor : 1.0;
}

/** The limit, in milliseconds, scaled by the factor. */
inline int scaledMs (int ms) { return (int) (ms * timeFactor()); }

/** A deadline that far from now on the monotonic clock, scaled by the factor. */
inline std::chrono::steady_clock::time_point deadlineIn (std::chrono::milliseconds limit)
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds (scaledMs ((int) limit.count()));
}

} // namespace ravu::test
