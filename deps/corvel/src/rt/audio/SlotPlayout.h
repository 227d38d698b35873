#pragma once
// One peer slot on the audio thread: turns the frames that arrive for the slot into a continuous
// stream at the device rate. Chooses and adapts the jitter depth, reacts to late, duplicate and
// far-ahead frames, conceals missing frames, skips a standing surplus (whole frames, and a part of
// one down to a margin for the arrivals' jitter) and corrects a clock drift shown by the arrivals;
// then mixes the stream with the slot's gain, pan and fade. A peer on the device's clock is played
// at step 1, and so is one on a drifting clock between the crossings of its arrivals over the
// blocks' starts: before a slow peer's crossing the queue gains the block that the crossing takes,
// after a fast peer's it drains the block that it brings, each a tenth of a percent slower or
// faster. A drift too fast for that is played at the peer's rate, keeping the queue that the
// turning phase takes back.
// setUp and reconfigure allocate (configuration only); every other member runs on the audio
// thread without allocating, locking or calling the system.
#include "jitter/JitterBuffer.h"
#include "packet/FrameDecoder.h"
#include "rt/audio/DriftEstimate.h"
#include "rt/audio/MixBlock.h"
#include "rt/audio/PeakMeter.h"
#include "rt/audio/Ramp.h"
#include "rt/resample/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace corvel {

// What every slot shares for one device configuration.
struct PlayoutSetup
{
    std::shared_ptr<const ResamplerFilter> filter; // 48000 Hz to the device rate
    std::size_t historyPairs = 0;
    double nominalStep = 1.0;          // 48000 / device rate
    std::size_t pullLimit = 0;         // frames a slot may pull per chunk
    std::uint32_t rampSamples = 1;     // 10 ms
    std::uint32_t meterWindow = 1;     // 25 ms
};

class SlotPlayout
{
public:
    enum class Status : std::uint8_t { free = 0, active = 1, closing = 2 };

    enum class Offer { taken, invalidLength };

    // A fresh, free slot: creates its decoder (the only step that can fail); its ramps rest at
    // the record's gain and pan.
    std::optional<CodecError> setUp (const PlayoutSetup& setup, int latencyFrames, const MixSlot& record);

    // Carries the slot over to a new device configuration: jitter buffer emptied, playback
    // restarted, a block floor above 2 returned to 2, ramps resting at their targets.
    void reconfigure (const PlayoutSetup& setup, const MixSlot& record);

    void open (std::uint32_t generation, int latencyFrames, BufferMode bufferMode, MixSlot& record);
    void close (std::uint32_t generation);
    void setMode (BufferMode bufferMode);
    void raiseFloor (int blockFloor);
    void lowerFloor (int blockFloor);

    // receivedUs: when the frame was received, on the clock of playInto's startUs; 0 for none.
    Offer offer (std::uint64_t sequence, bool opus, std::uint8_t channels, const std::uint8_t* payload,
                 std::size_t length, bool newStream, std::uint64_t receivedUs = 0);

    // Plays n device samples and adds them to `mix` (interleaved pairs) with the slot's gain,
    // pan and fade; `scratch` holds n pairs. A closing slot whose fade ends becomes free and
    // writes its final record. lateBlock: the block began late on the caller's clock, so a frame
    // it has to conceal and that comes late after all does not deepen the playout. startUs: when
    // the block began on a monotonic clock, 0 for none.
    void playInto (float* mix, float* scratch, std::size_t n, bool lateBlock, MixSlot& record, std::uint64_t startUs = 0);

    void publish (MixSlot& record) const;

    Status status() const { return state; }
    bool isActive() const { return state == Status::active; }
    std::uint32_t generation() const { return gen; }
    BufferMode bufferMode() const { return mode; }
    int depth() const { return depthFrames; }
    int blockFloor() const { return floor; }
    int effectiveFloor() const { return effFloor; }
    int depthBeforeReduction() const { return savedDepth; }
    double driftFactor() const { return drift; }
    // The drift the arrivals show: peer frames per device frame, less 1; 0 while none is found.
    double peerDrift() const { return clock.drift(); }
    // Frames waiting for playout (resampler history and jitter buffer), never below 0.
    double queuedFrames() const;
    const JitterBuffer& buffer() const { return jitter; }

    struct Counters
    {
        std::uint64_t decoded = 0, concealed = 0, late = 0, duplicate = 0, decodeFailures = 0, resyncs = 0;
        std::uint32_t increases = 0, reductions = 0, skips = 0;
    };
    const Counters& counters() const { return count; }

private:
    int modeMinimum() const { return mode == BufferMode::fixed ? JitterBuffer::kMinDepth : floor; }
    void applyTargetDepth();
    void emptyBuffer();
    // A new peer or device configuration: no drift found and no correction under way.
    void restartDrift();
    void resynchronise();
    // `lateBy`: how many frames the play position had passed the late frame when it came.
    void latenessReaction (std::uint64_t lateBy);
    void holdForPhase (std::uint64_t t);
    // Forgets a depth held for the arrivals' phase: the blocks or the mode changed.
    void releasePhaseHold();
    // Opens a late run, or tells whether the open one has lasted long enough to resynchronise.
    bool lateRunEnds();
    void pullFrame();
    void reduceDepth();
    // Drops what stands above the depth; returns how many pairs of the frame just produced play.
    std::size_t skipSurplus();
    // Trims `pairs` off the frame just produced, crossfading; returns the pairs that play.
    std::size_t trimFrame (std::size_t pairs);
    // Forgets every measure of the surplus over the depth (the standing second's and the stretch's,
    // and where the start stood), for a new start.
    void restartSurplus();
    // Starts the standing second's measures afresh.
    void restartSecond();
    // Takes the standing second that ends into where the start stood, over its first seconds.
    void noteStart();
    void restartPart();
    // After a skip or trim of `frames`: while the clocks drift, what the stretch measured is lower
    // by as much and the stretch goes on, for the part of the turn it has seen; else it restarts.
    void lowerPart (double frames);
    // Skips up to k frames of the jitter buffer with a fade; false when nothing was skipped.
    bool skipFrames (double k);
    void noteSpare();
    // Notes the queue over the depth at the start of a block that brought a new frame: less that
    // frame, the queue is how long the frame waits to play, at the same point for every block size.
    void noteStanding();
    double currentStep() const { return nominalStep * drift; }
    // Played at a drifting peer's rate, the arrivals' phase to the blocks turns, which moves the
    // queue at the blocks' starts by up to a block's frames over a turn.
    bool turning() const { return clock.drift() != 0.0 && ! stepOne; }
    // What a stretch of `frames` showed to spare is spare but for what the rest of a turn may still
    // take back, or, played at step 1, for what was gained for a coming crossing.
    double turnAllowance (double frames) const
    {
        if (! turning())
            return gained;
        return std::max (0.0, blockFrames - frames * std::abs (clock.drift()));
    }
    // How many frames a turn takes: lateness in it may come back before it ends.
    double turnFrames() const { return turning() ? blockFrames / std::abs (clock.drift()) : 0.0; }
    // Notes when the newest frame before a block arrived, against the block's start, and chooses
    // between step 1 with corrections at the crossings and the peer's rate.
    void noteWait (std::uint64_t startUs);
    // The playout's rate for the block that starts at startUs, less 1.
    double correction (std::uint64_t startUs);

    Status state = Status::free;
    std::uint32_t gen = 0;
    BufferMode mode = BufferMode::fixed;
    int depthFrames = JitterBuffer::kMinDepth;
    int floor = JitterBuffer::kMinDepth;
    int effFloor = JitterBuffer::kMinDepth;
    int savedDepth = 0; // depth before the last reduction, 0 for none
    // Arrivals at the edge of the blocks slip across it now and then, each slip a frame late by
    // less than a block: reductions that such slips undid in a row, and the depth held for them
    // until heldUntil (0 for none; kept after the hold ends, until a long calm, so that one
    // slip holds it again).
    std::uint32_t edgeUndos = 0;
    int heldDepth = 0;
    std::uint64_t heldUntil = 0;

    JitterBuffer jitter;
    FrameDecoder decoder;
    Resampler resampler;
    double nominalStep = 1.0;
    std::size_t pullLimit = 0;
    double drift = 1.0;
    DriftEstimate clock;
    static constexpr double kNoSpareYet = 1.0e9;
    double deviceFrames = 0.0; // device samples played, in 48000 Hz frames
    double blockFrames = 0.0;  // the last block's, likewise
    // What the queue still has to gain for a turn, by playing slower, since the drift was found or
    // playback started while it lasts.
    double owedFrames = 0.0;
    // Played at step 1 while a drift is found: what was gained and is held for a slow peer's coming
    // crossing, and what is still to drain of a surplus.
    bool stepOne = false;
    bool turned = false; // the last block played at the peer's rate
    double gained = 0.0, draining = 0.0;
    // Since when (device frames) a slow peer's crossing has been near, -1 for not near, and when
    // the last one passed, -1 for none; whether the waits stayed near for longer than a turn, so
    // that the crossings cannot be told.
    double nearFrom = -1.0, passedAt = -1.0;
    bool phaseBlind = false;
    // How long the newest frame before a block waited for its start (microseconds), the least of
    // this second and of the one before; the arrival still to note.
    static constexpr double kNoWaitYet = 1.0e12;
    double waitLeast = kNoWaitYet, waitEarlier = kNoWaitYet, waitSecond = 0.0;
    std::uint64_t newestArrival = 0;
    // How far the second's waits spread, as phases of the block around its first one (so that
    // waits on both sides of a block's start lie close), and that spread smoothed over seconds.
    bool phaseSeen = false;
    double phaseOrigin = 0.0, phaseLeast = 0.0, phaseMost = 0.0, spread = kNoWaitYet;

    bool armed = false;
    std::uint64_t lastReaction = 0;
    std::uint64_t reactedFrom = 0; // the play position at the last reaction
    bool lateRunOpen = false;
    std::uint64_t lateRunStart = 0;
    std::uint64_t consumed = 0;
    bool inLateBlock = false; // the block being played began late on the caller's clock
    std::uint64_t lastDepthChange = 0;
    // The fewest frames waiting beyond the one taken since the last depth change or reaction.
    double leastSpare = kNoSpareYet;
    // The most frames of the depth a take needed (the depth less the frames it found to spare),
    // in this stretch of two seconds and in the two before it.
    static constexpr double kNoNeedYet = -1.0e9;
    double recentNeed = kNoNeedYet, earlierNeed = kNoNeedYet, earliestNeed = kNoNeedYet;

    double smoothedSurplus = 0.0;
    double runSum = 0.0;
    std::uint32_t runLength = 0;
    // The least surplus at the starts of the second's blocks that brought a frame, and the fewest
    // frames a take of the second found beyond its own.
    static constexpr double kNoSurplusYet = 1.0e9;
    double standingLeast = kNoSurplusYet;
    double standingSpare = kNoSpareYet;
    std::uint32_t standingRun = 0;
    std::uint64_t standingHighest = 0; // the highest sequence stored when the last block began
    // The least of those surpluses over the seconds since the last lateness, concealment, depth
    // change or skip, and the least a block found beyond its own samples in that time.
    double partLeast = kNoSurplusYet, partSlack = kNoSpareYet, partSpare = kNoSpareYet;
    std::uint32_t partSeconds = 0;
    // Where the stream's first standing seconds stood against the depth when all of them stood
    // below it and nothing was concealed (0 otherwise): the phase of the arrivals to the blocks let
    // the start play that tightly, so a surplus is measured from there and a stall leaves none above
    // it. The highest of those seconds' least surpluses, so that one jittery second does not count.
    double startStanding = 0.0, startHighest = -kNoSurplusYet;
    std::uint32_t startSeconds = 0;
    std::uint64_t startConcealed = 0;

    Ramp gain, pan, fade;
    PeakMeter meter;
    Counters count;
    std::uint8_t lastChannels = 0;
    std::uint8_t lastFormat = 2;

    float frame[kFrameValues] {};
};

} // namespace corvel
