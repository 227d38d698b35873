// Audio-thread code: no allocation, lock or system call.
#include "rt/audio/DriftEstimate.h"

#include <algorithm>
#include <cmath>

namespace corvel {
namespace {

constexpr double kSecondFrames = 400.0;
// The lag's own noise, in frames: the arrival pattern of the peer's blocks against the device's.
constexpr double kNoise = 1.0;
// A drift of at most 0.2 % moves the lag by 0.8 frames a second; a stall moves it at once.
constexpr double kJump = 3.0;
// Each half of the seconds must show the drift on its own: a step of the arrival pattern lies
// in one half, a drift in both.
constexpr std::size_t kLeastSeconds = 20;
constexpr double kDriftLimit = 0.002;

} // namespace

void DriftEstimate::reset()
{
    restart();
    estimate = 0.0;
}

void DriftEstimate::restart()
{
    count = first = 0;
    streaming = secondSeen = false;
}

void DriftEstimate::observe (std::uint64_t highest, double deviceFrames)
{
    if (! streaming)
    {
        streaming = true;
        firstSequence = highest;
        firstDevice = deviceFrames;
        secondEnds = deviceFrames + kSecondFrames;
    }
    if (highest < firstSequence)
    {
        restart();
        return;
    }
    const double lag = (deviceFrames - firstDevice) - double (highest - firstSequence);
    secondLeast = secondSeen ? std::min (secondLeast, lag) : lag;
    secondSeen = true;
    if (deviceFrames >= secondEnds)
    {
        endSecond();
        secondEnds += kSecondFrames;
    }
}

void DriftEstimate::endSecond()
{
    const double least = secondLeast;
    secondSeen = false;
    if (count > 0 && std::abs (least - lags[(first + count - 1) % kSeconds]) > kJump)
        count = first = 0;
    if (count == kSeconds)
        first = (first + 1) % kSeconds;
    else
        ++count;
    lags[(first + count - 1) % kSeconds] = least;
    if (count < kLeastSeconds)
        return;

    const std::size_t half = count / 2;
    const double whole = slope (0, count), early = slope (0, half), late = slope (count - half, count);
    const auto shows = [half] (double s) { return std::abs (s * double (half - 1)) > kNoise; };
    if (shows (early) && shows (late) && (early > 0.0) == (late > 0.0))
        estimate = std::clamp (-whole / kSecondFrames, -kDriftLimit, kDriftLimit);
    else if (count == kSeconds)
        estimate = 0.0;
}

double DriftEstimate::slope (std::size_t from, std::size_t to) const
{
    // Least squares over the seconds from..to, in frames per second.
    const double n = double (to - from), meanX = (n - 1.0) / 2.0;
    double meanY = 0.0;
    for (std::size_t i = from; i < to; ++i)
        meanY += lags[(first + i) % kSeconds];
    meanY /= n;
    double sxy = 0.0, sxx = 0.0;
    for (std::size_t i = from; i < to; ++i)
    {
        const double dx = double (i - from) - meanX;
        sxy += dx * (lags[(first + i) % kSeconds] - meanY);
        sxx += dx * dx;
    }
    return sxy / sxx;
}

} // namespace corvel
