/*
 * Finds the curve parameter t whose x matches the input, by Newton steps and then bisection if
 * needed, and returns y at that t. On motionCurve, ease (0.2) solves to t = 0.5 and yields 0.5.
 */
#include "ui/toolkit/CubicBezier.h"

#include <cmath>

namespace ravu::ui
{

double CubicBezier::ease (double x) const noexcept
{
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;

    constexpr double tolerance = 1e-7;
    double t = x;
    bool solved = false;
    for (int step = 0; step < 8; ++step)
    {
        const double error = sampleX (t) - x;
        if (std::abs (error) < tolerance)
        {
            solved = true;
            break;
        }
        const double slope = slopeX (t);
        if (std::abs (slope) < 1e-6)
            break;
        t -= error / slope;
    }

    // Newton stalls on flat stretches and may leave [0, 1]; bisection always converges.
    if (! solved)
    {
        double lo = 0.0, hi = 1.0;
        t = x;
        for (int round = 0; round < 60; ++round)
        {
            const double at = sampleX (t);
            if (std::abs (at - x) < tolerance)
                break;
            // Halving relies on x rising with t, which holds while both control points have x
            // within 0 to 1.
            if (x > at)
                lo = t;
            else
                hi = t;
            t = (lo + hi) * 0.5;
        }
    }
    return sampleY (t);
}

} // namespace ravu::ui
