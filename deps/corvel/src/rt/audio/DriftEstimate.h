#pragma once
// How much faster a peer's clock runs than the device's, from when its frames arrive: once a
// second the least lag of the newest frame behind the frames the device played; the drift is the
// slope of those lags. Arrival patterns move the lag by up to a frame without any drift, so the
// estimate stays 0 until each half of twenty seconds or more has moved it by more than a frame
// the same way, and a lag that jumps by more than a drift could move it in a second (a device or
// a peer that lost time) starts the count of seconds again. Audio thread; fixed storage.
#include <cstddef>
#include <cstdint>

namespace corvel {

class DriftEstimate
{
public:
    // A new peer: no lags and no drift.
    void reset();
    // A new stream of the same peer: the lags start again, the drift found so far stays.
    void restart();

    // Once per device chunk, before it plays: the newest sequence stored and the device frames
    // (at 48000 Hz) played so far.
    void observe (std::uint64_t highest, double deviceFrames);

    // Peer frames per device frame, less 1; 0 while the clocks agree within the lag's noise.
    double drift() const { return estimate; }

private:
    void endSecond();
    double slope (std::size_t from, std::size_t to) const;

    static constexpr std::size_t kSeconds = 64;
    double lags[kSeconds] {};
    std::size_t count = 0, first = 0;

    bool streaming = false;
    std::uint64_t firstSequence = 0;
    double firstDevice = 0.0, secondEnds = 0.0, secondLeast = 0.0;
    bool secondSeen = false;
    double estimate = 0.0;
};

} // namespace corvel
