/*
 * Computes a table of low-pass taps for evenly spaced fractional read positions, and the
 * differences between neighbouring rows. The ratio sets the cutoff and the filter length, which in
 * turn fix the row layout. build() checks the ratio; the constructor relies on that check and does
 * all the work, so that readers only index finished rows.
 */
#include "rt/resample/ResamplerFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvel {
namespace {

constexpr double kKaiserBeta = 7.0;

// Modified Bessel function of the first kind, order 0, by its power series.
double besselI0 (double x)
{
    const double quarterSquare = x * x / 4.0;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 199; ++k)
    {
        term = term * quarterSquare / (double (k) * double (k));
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

} // namespace

bool ResamplerFilter::acceptsRatio (double ratio)
{
    return std::isfinite (ratio) && ratio >= 0.05 && ratio <= 20.0;
}

std::shared_ptr<const ResamplerFilter> ResamplerFilter::build (double ratio)
{
    if (! acceptsRatio (ratio))
        return nullptr;
    return std::make_shared<const ResamplerFilter> (ratio);
}

ResamplerFilter::ResamplerFilter (double ratio)
{
    const double cutoff = std::min (ratio, 1.0);
    // A lower cutoff stretches the sinc, so the length grows with it: ratio 0.5 gives m = 32,
    // ratio 1 or more gives 16.
    m = static_cast<std::size_t> (std::ceil (16.0 / cutoff));
    unitPhaseZero = cutoff == 1.0;
    const std::size_t tapCount = 2 * m;
    stride = (tapCount + 7) / 8 * 8;
    coefficients.assign (kPhases * stride, 0.0f);
    deltas.assign (kPhases * stride, 0.0f);

    const double i0Beta = besselI0 (kKaiserBeta);
    std::vector<double> row (tapCount);
    for (std::size_t j = 0; j < kPhases; ++j)
    {
        double sum = 0.0;
        for (std::size_t k = 0; k < tapCount; ++k)
        {
            // Distance in input samples from tap k to the read position. It is zero at tap m - 1
            // for phase 0 and at tap m for the last phase.
            const double t = double (j) / double (kPhaseSteps) + double (m) - 1.0 - double (k);
            const double u = t / double (m);
            const double window = std::abs (u) < 1.0 ? besselI0 (kKaiserBeta * std::sqrt (1.0 - u * u)) / i0Beta : 0.0;
            const double y = t * cutoff;
            // The full-cutoff sinc is exactly zero at the other whole samples, not sin's rounding of it.
            const bool zeroCrossing = unitPhaseZero && j == 0 && k != m - 1;
            const double sinc = std::abs (y) < 1e-12 ? cutoff
                              : zeroCrossing     ? 0.0
                                                 : cutoff * std::sin (std::numbers::pi * y) / (std::numbers::pi * y);
            row[k] = window * sinc;
            sum += row[k];
        }
        for (std::size_t k = 0; k < tapCount; ++k)
            coefficients[j * stride + k] = static_cast<float> (row[k] / sum);
    }
    // The last row has no successor and keeps zero deltas; it serves as the upper neighbour of
    // phase 255.
    for (std::size_t j = 0; j + 1 < kPhases; ++j)
        for (std::size_t k = 0; k < tapCount; ++k)
            deltas[j * stride + k] = coefficients[(j + 1) * stride + k] - coefficients[j * stride + k];
}

} // namespace corvel
