#pragma once
// How much faster a peer's clock runs than the device's, from when its frames arrive: once a
// second the least lag of the peer's frames behind the device's time; the drift is the slope of
// those lags. Where the frames carry their receive time and the blocks their start, both on one
// monotonic clock, the lag is timed to the microsecond: the least of the second's arrivals less
// the least of its block starts, each against its own samples, so neither the network's nor the
// thread's wake-up delay enters it. Without times it is the newest frame stored at each block's
// start, which the arrival pattern of the blocks moves by up to a frame without any drift (and a
// peer with the same block size shows no drift at all until its arrivals cross a block's start).
// The estimate stays 0 until each half of twenty seconds or more has moved the lag by more than
// its noise the same way. A lag that jumps by more than a drift could move it in a second (a
// device or a peer that lost time) starts the count of seconds again; where the frames were
// stamped as they came, the smaller steps of either side (short xruns) are taken out. Stamps that
// show only the block that took a frame move in steps of a block as the clocks drift: there the
// steps are the drift. Audio thread; fixed storage.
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

    // Each frame offered: its sequence and when it was received (microseconds, 0 for none).
    void arrived (std::uint64_t sequence, std::uint64_t receivedUs);

    // Once per device chunk, before it plays: the newest sequence stored, the device frames (at
    // 48000 Hz) played so far and when the chunk began (microseconds, 0 for none).
    void observe (std::uint64_t highest, double deviceFrames, std::uint64_t startUs);

    // Peer frames per device frame, less 1; 0 while the clocks agree within the lag's noise.
    double drift() const { return estimate; }

private:
    // A side's usual move in a second and the least move beyond it that is a step.
    struct Moves { double usual, step; };
    enum class LagKind { untimed, byBlock, stamped };

    void start (std::uint64_t sequence, double deviceFrames);
    void endSecond();
    Moves usualMoves (const double* side);
    void takeSteps();
    double slope (std::size_t from, std::size_t to) const;

    // Long enough for a drift of a few parts per million to move a timed lag past its noise.
    static constexpr std::size_t kSeconds = 256;
    // The seconds' lags (timed and stamped as the frames came: with the sides' steps taken out),
    // and of the timed, each side's least.
    double lags[kSeconds] {}, arrivals[kSeconds] {}, starts[kSeconds] {};
    double moves[kSeconds] {}; // a side's moves, sorted in part
    std::size_t count = 0, first = 0;
    LagKind lagKind = LagKind::untimed;
    double lastLeast = 0.0;

    bool streaming = false;
    std::uint64_t firstSequence = 0, firstReceived = 0, firstStart = 0;
    double firstDevice = 0.0, secondEnds = 0.0;
    // The second's least lags: untimed, of the arrivals against the sequence and of the block
    // starts against the device frames.
    double secondLeast = 0.0, arrivalLeast = 0.0, startLeast = 0.0;
    bool secondSeen = false, arrivalSeen = false, startSeen = false;
    // The earliest stamp of the frames offered since the last block; whether the second had one
    // stamped before the start of the block that took it.
    std::uint64_t earliestArrival = 0;
    bool stampedOnArrival = false;
    double estimate = 0.0;
};

} // namespace corvel
