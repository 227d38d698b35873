#include "engine/host/PairMath.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace ravu::engine::pairmath
{
namespace
{
    // Every value of the range at a constant ratio, plus the range's ends.
    std::vector<double> spread (double from, double to, int count)
    {
        std::vector<double> values;

        for (int i = 0; i <= count; ++i)
            values.push_back (from * std::pow (to / from, double (i) / count));

        return values;
    }

    // The distance from the library's result in units of its last place.
    double ulps (double got, double want)
    {
        return std::abs (got - want) / (std::nextafter (std::abs (want), INFINITY) - std::abs (want));
    }

    template <typename Function>
    double worstUlps (const std::vector<double>& inputs, Function pairFunction, double (*library) (double))
    {
        double worst = 0;

        // Each value beside a different one in both lanes, so that a lane reading the other shows.
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const auto other = inputs[(i * 7 + 3) % inputs.size()];
            const Pair got = pairFunction (Pair { inputs[i], other }), swapped = pairFunction (Pair { other, inputs[i] });
            worst = std::max ({ worst, ulps (got[0], library (inputs[i])), ulps (swapped[1], library (inputs[i])),
                                ulps (got[1], library (other)) });
        }

        return worst;
    }
}

TEST (PairMathTest, LogarithmIsWithinTenUnitsInTheLastPlace)
{
    auto inputs = spread (1e-20, 1e78, 200000);

    // Around the series' ends, where the exponent steps, and the smallest and largest normals.
    for (const double x : { 1.0, M_SQRT1_2, M_SQRT2, 0.5, 2.0, DBL_MIN, DBL_MAX, 1e-20 })
        for (const double near : { std::nextafter (x, 0.0), x, std::nextafter (x, INFINITY) })
            if (std::isfinite (near) && std::isnormal (near))
                inputs.push_back (near);

    EXPECT_LE (worstUlps (inputs, [] (Pair x) { return logOf (x); }, std::log), 10.0);
}

TEST (PairMathTest, ExponentialIsWithinAFewUnitsInTheLastPlace)
{
    std::vector<double> inputs;

    for (const auto x : spread (1e-12, 700.0, 100000))
        inputs.insert (inputs.end(), { x, -x });

    for (const double x : { 0.0, M_LN2 / 2, -M_LN2 / 2, M_LN2, -M_LN2, 709.0 })
        for (const double near : { std::nextafter (x, -INFINITY), x, std::nextafter (x, INFINITY) })
            inputs.push_back (near);

    EXPECT_LE (worstUlps (inputs, [] (Pair x) { return expOf (x); }, std::exp), 4.0);
    EXPECT_EQ (expOf (Pair { 0.0, -0.0 })[0], 1.0);   // no reduction is a gain of exactly 1
    EXPECT_EQ (expOf (Pair { 0.0, -0.0 })[1], 1.0);
    EXPECT_EQ (expOf (Pair { -1e6, -700.0 })[0], expOf (Pair { -1e6, -700.0 })[1]);
    EXPECT_GT (expOf (Pair { -1e6, 0 })[0], 0.0);
}

} // namespace ravu::engine::pairmath
