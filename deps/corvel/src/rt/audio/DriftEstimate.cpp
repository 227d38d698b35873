// Audio-thread code: no allocation, lock or system call.
#include "rt/audio/DriftEstimate.h"

#include "rt/buffer/RingRecords.h"

#include <algorithm>
#include <cmath>

namespace corvel {
namespace {

// The lag's own noise, in frames: untimed, the arrival pattern of the peer's blocks against the
// device's; timed, how much the least network and wake-up delays of a second may vary.
constexpr double kNoise = 1.0;
constexpr double kTimedNoise = 0.25;
// A drift of at most 0.2 % moves the lag by 0.8 frames a second; a stall moves it at once.
constexpr double kJump = 3.0;
// Each half of the seconds must show the drift on its own: a step of the arrival pattern lies
// in one half, a drift in both.
constexpr std::size_t kLeastSeconds = 20;
// A drift found stays while both halves show it; a minute of seconds that does not ends it.
constexpr std::size_t kClearSeconds = 64;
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
    streaming = secondSeen = arrivalSeen = startSeen = false;
}

void DriftEstimate::start (std::uint64_t sequence, double deviceFrames)
{
    streaming = true;
    firstSequence = sequence;
    firstDevice = deviceFrames;
    firstReceived = firstStart = 0;
    secondEnds = deviceFrames + kSecondFrames;
}

void DriftEstimate::arrived (std::uint64_t sequence, std::uint64_t receivedUs)
{
    if (! streaming || receivedUs == 0 || sequence < firstSequence)
        return;
    if (firstReceived == 0)
        firstReceived = receivedUs;
    const double lag = (double (receivedUs) - double (firstReceived)) / kFrameUs - double (sequence - firstSequence);
    arrivalLeast = arrivalSeen ? std::min (arrivalLeast, lag) : lag;
    arrivalSeen = true;
}

void DriftEstimate::observe (std::uint64_t highest, double deviceFrames, std::uint64_t startUs)
{
    if (! streaming)
        start (highest, deviceFrames);
    if (highest < firstSequence)
    {
        restart();
        return;
    }
    const double played = deviceFrames - firstDevice;
    const double lag = played - double (highest - firstSequence);
    secondLeast = secondSeen ? std::min (secondLeast, lag) : lag;
    secondSeen = true;
    if (startUs != 0)
    {
        if (firstStart == 0)
            firstStart = startUs;
        const double behind = (double (startUs) - double (firstStart)) / kFrameUs - played;
        startLeast = startSeen ? std::min (startLeast, behind) : behind;
        startSeen = true;
    }
    if (deviceFrames >= secondEnds)
    {
        endSecond();
        secondEnds += kSecondFrames;
    }
}

void DriftEstimate::endSecond()
{
    const bool timed = arrivalSeen && startSeen;
    const double least = timed ? arrivalLeast - startLeast : secondLeast;
    secondSeen = arrivalSeen = startSeen = false;
    if (count > 0 && (timed != timedLags || std::abs (least - lags[(first + count - 1) % kSeconds]) > kJump))
        count = first = 0;
    timedLags = timed;
    if (count == kSeconds)
        first = (first + 1) % kSeconds;
    else
        ++count;
    lags[(first + count - 1) % kSeconds] = least;
    if (count < kLeastSeconds)
        return;

    const std::size_t half = count / 2;
    const double whole = slope (0, count), early = slope (0, half), late = slope (count - half, count);
    // Once found, the drift needs to show half as much to stay, so that noise at the edge of
    // finding it does not switch it on and off.
    const double noise = (timed ? kTimedNoise : kNoise) * (estimate != 0.0 ? 0.5 : 1.0);
    const auto shows = [half, noise] (double s) { return std::abs (s * double (half - 1)) > noise; };
    if (shows (early) && shows (late) && (early > 0.0) == (late > 0.0))
        estimate = std::clamp (-whole / kSecondFrames, -kDriftLimit, kDriftLimit);
    else if (count >= kClearSeconds)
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
