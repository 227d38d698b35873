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
// A side of a timed lag (the arrivals' least or the starts') that moves in a second by more than
// its noise beyond its usual move has had a step: a peer or the device that lost a little time
// (a short xrun), or a route that changed. Lost time only ever makes a side later, and a drift
// moves it every second: the usual move and the noise are read from the lower quarters of the
// moves, which hold while three seconds in four have no step. The steps are taken out, so that a
// few seconds of short xruns do not read as a drift. The least step is 100 us.
constexpr double kLeastStep = 0.04;
constexpr double kStepNoises = 5.0;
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
    earliestArrival = 0;
    streaming = secondSeen = arrivalSeen = startSeen = stampedOnArrival = false;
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
    earliestArrival = earliestArrival == 0 ? receivedUs : std::min (earliestArrival, receivedUs);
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
        stampedOnArrival = stampedOnArrival || (earliestArrival != 0 && earliestArrival < startUs);
    }
    earliestArrival = 0;
    if (deviceFrames >= secondEnds)
    {
        endSecond();
        secondEnds += kSecondFrames;
    }
}

void DriftEstimate::endSecond()
{
    const bool timed = arrivalSeen && startSeen;
    const auto kind = ! timed ? LagKind::untimed : stampedOnArrival ? LagKind::stamped : LagKind::byBlock;
    const double least = timed ? arrivalLeast - startLeast : secondLeast;
    secondSeen = arrivalSeen = startSeen = stampedOnArrival = false;
    if (count > 0 && (kind != lagKind || std::abs (least - lastLeast) > kJump))
        count = first = 0;
    lagKind = kind;
    lastLeast = least;
    if (count == kSeconds)
        first = (first + 1) % kSeconds;
    else
        ++count;
    const auto newest = (first + count - 1) % kSeconds;
    lags[newest] = least;
    arrivals[newest] = arrivalLeast;
    starts[newest] = startLeast;
    if (count < kLeastSeconds)
        return;
    if (kind == LagKind::stamped)
        takeSteps();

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

DriftEstimate::Moves DriftEstimate::usualMoves (const double* side)
{
    const std::size_t n = count - 1;
    for (std::size_t i = 0; i < n; ++i)
        moves[i] = side[(first + i + 1) % kSeconds] - side[(first + i) % kSeconds];
    // A quarter and a tenth of the way up: 0.674 and 1.282 deviations below the middle of the
    // moves' noise, where steps do not reach.
    const std::size_t quarter = (n - 1) / 4, tenth = (n - 1) / 10;
    std::nth_element (moves, moves + quarter, moves + n);
    std::nth_element (moves, moves + tenth, moves + quarter);
    const double deviation = (moves[quarter] - moves[tenth]) / (1.282 - 0.674);
    return { moves[quarter] + 0.674 * deviation, std::max (kLeastStep, kStepNoises * deviation) };
}

void DriftEstimate::takeSteps()
{
    const Moves a = usualMoves (arrivals), s = usualMoves (starts);
    double takenA = 0.0, takenS = 0.0;
    for (std::size_t i = 1; i < count; ++i)
    {
        const auto at = (first + i) % kSeconds, before = (first + i - 1) % kSeconds;
        if (const double beyond = arrivals[at] - arrivals[before] - a.usual; std::abs (beyond) > a.step)
            takenA += beyond;
        if (const double beyond = starts[at] - starts[before] - s.usual; std::abs (beyond) > s.step)
            takenS += beyond;
        lags[at] = arrivals[at] - takenA - (starts[at] - takenS);
    }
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
