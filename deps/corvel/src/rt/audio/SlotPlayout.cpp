// Audio-thread code apart from setUp and reconfigure: no allocation, lock or system call.
#include "rt/audio/SlotPlayout.h"

#include "rt/PairKernels.h"
#include "rt/audio/PanLaw.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace corvel {
namespace {

constexpr std::size_t kFramePairs = kFrameSamples;
constexpr int kMaxInsert = 64;
// A catch-up skip fades out the last fade length of the frame just produced.
constexpr std::size_t kFadeOutStart = kFramePairs - FrameDecoder::kFadePairs;

// Lateness, reduction and surplus thresholds, in frames consumed.
constexpr std::uint64_t kReactionHold = 200;
constexpr std::uint64_t kGrowWindow = 800;
constexpr std::uint64_t kCalmFrames = 4000;
// Once calm, the depth steps down as fast as lateness may raise it.
constexpr std::uint64_t kCalmStep = kReactionHold;
// A depth whose last frame no take needed for two seconds is not kept for the calm.
constexpr std::uint64_t kUnneededFrames = 800;
// Four seconds after the last lateness, the depth is what the takes of the last seconds needed.
constexpr std::uint64_t kLatenessPast = 2 * kUnneededFrames;
// A depth that slips at the edge of the blocks showed to be needed is held 30 s: each try below it
// conceals the frames that slip. After a minute without lateness the edge is forgotten.
constexpr std::uint64_t kPhaseHold = 12000;
constexpr std::uint64_t kLateRunFrames = 20;
constexpr double kSurplusLimit = 10.0;
constexpr std::uint32_t kSurplusRun = 100;
constexpr double kSurplusSmoothing = 0.0025;
// A surplus that stood a whole frame above the depth for a second is dropped at once.
constexpr std::uint32_t kStandingRun = 400;
// A part of a frame that stood above the depth for four seconds, as long after the last lateness,
// is trimmed down to a margin for the arrivals' jitter when at least a tenth of a frame would go
// (a quarter of a frame above the least those seconds found, for jitter they did not show: each
// direction of a room keeps it, and half a frame each way kept a room a whole frame above its
// floor); a trim takes at most what leaves room for its crossfade.
constexpr std::uint32_t kPartSeconds = 4;
constexpr double kPartMargin = 0.25;
constexpr double kLeastPart = 0.1;
constexpr std::size_t kMostTrimmed = kFramePairs - FrameDecoder::kFadePairs;
// A peer on the device's clock at the engine's rate is played at step 1: the position is steered
// onto whole samples by at most this much a sample (after a drift ended), then copied.
constexpr double kSteerNudge = 0.00005;
// How much slower a slot plays while its queue gains what a turn of the phase will take back, or
// gains or drains a block at a crossing.
constexpr double kTurnGain = 0.001;
// A slow peer's block is gained ahead of its crossing with these seconds to spare, for the wait's
// jitter and the two seconds the least wait looks back.
constexpr double kCrossingSpareUs = 4.0e6;
// Step 1 starts while the time before a crossing in which a block is gained and held, with the
// spread of the waits, is at most this share of a block, and lasts until it passes the second: a
// faster drift or a wider jitter is played at the peer's rate. After a crossing, the waits must
// come back out of that time for the next crossing to be seen.
constexpr double kStepOneShare = 0.7, kStepOneLeave = 0.85;
constexpr double kSpreadSmoothing = 0.125;
// The standing seconds at a stream's start that tell how tightly it may play.
constexpr std::uint32_t kStartSeconds = 3;

int clampDepth (int d) { return std::clamp (d, JitterBuffer::kMinDepth, JitterBuffer::kMaxDepth); }

float slotGainTarget (const MixSlot& record)
{
    return relaxedLoad (record.audible) != 0 ? relaxedLoad (record.gain) : 0.0f;
}

} // namespace

std::optional<CodecError> SlotPlayout::setUp (const PlayoutSetup& setup, int latencyFrames, const MixSlot& record)
{
    if (auto error = decoder.setUp())
        return error;
    state = Status::free;
    gen = 0;
    mode = BufferMode::fixed;
    depthFrames = clampDepth (latencyFrames);
    floor = effFloor = JitterBuffer::kMinDepth;
    savedDepth = 0;
    count = {};
    resampler.setFilter (setup.filter, setup.historyPairs);
    nominalStep = setup.nominalStep;
    pullLimit = setup.pullLimit;
    restartDrift();
    jitter.clear (depthFrames);
    for (Ramp* r : { &gain, &pan, &fade })
        r->setLength (setup.rampSamples);
    gain.rest (relaxedLoad (record.gain));
    pan.rest (relaxedLoad (record.pan));
    fade.rest (0.0f);
    meter.setWindow (setup.meterWindow);
    return std::nullopt;
}

void SlotPlayout::reconfigure (const PlayoutSetup& setup, const MixSlot& record)
{
    if (state == Status::closing)
        state = Status::free;
    releasePhaseHold();
    if (floor > JitterBuffer::kMinDepth)
    {
        const int d = floor - JitterBuffer::kMinDepth;
        floor = JitterBuffer::kMinDepth;
        effFloor = std::max (effFloor - d, JitterBuffer::kMinDepth);
        if (mode == BufferMode::adaptive)
        {
            depthFrames = std::max (depthFrames - d, effFloor);
            savedDepth = savedDepth - d > depthFrames ? savedDepth - d : 0;
        }
    }
    decoder.reset();
    jitter.clear (clampDepth (depthFrames));
    restartSurplus();
    resampler.setFilter (setup.filter, setup.historyPairs);
    nominalStep = setup.nominalStep;
    pullLimit = setup.pullLimit;
    restartDrift();
    for (Ramp* r : { &gain, &pan, &fade })
        r->setLength (setup.rampSamples);
    gain.rest (slotGainTarget (record));
    pan.rest (relaxedLoad (record.pan));
    fade.rest (state == Status::active ? 1.0f : 0.0f);
    meter.setWindow (setup.meterWindow);
}

void SlotPlayout::open (std::uint32_t generation, int latencyFrames, BufferMode bufferMode, MixSlot& record)
{
    state = Status::active;
    gen = generation;
    mode = bufferMode;
    depthFrames = std::max (std::min (latencyFrames, JitterBuffer::kMaxDepth), modeMinimum());
    effFloor = floor;
    savedDepth = 0;
    jitter.clear (depthFrames);
    decoder.reset();
    resampler.reset();
    restartDrift();
    deviceFrames = 0.0;
    count = {};
    armed = lateRunOpen = false;
    lastReaction = lateRunStart = consumed = lastDepthChange = reactedFrom = 0;
    releasePhaseHold();
    leastSpare = kNoSpareYet;
    recentNeed = earlierNeed = earliestNeed = kNoNeedYet;
    restartSurplus();
    lastChannels = 0;
    lastFormat = 2;
    gain.rest (slotGainTarget (record));
    pan.rest (relaxedLoad (record.pan));
    fade.startFrom (0.0f, 1.0f);
    meter.restart();
    publish (record);
}

void SlotPlayout::close (std::uint32_t generation)
{
    if (state != Status::active || generation != gen)
        return;
    state = Status::closing;
    fade.setTarget (0.0f);
}

void SlotPlayout::setMode (BufferMode bufferMode)
{
    if (bufferMode != mode)
    {
        mode = bufferMode;
        effFloor = floor;
        depthFrames = std::min (std::max (depthFrames, modeMinimum()), JitterBuffer::kMaxDepth);
        savedDepth = 0;
        releasePhaseHold();
    }
    applyTargetDepth();
}

void SlotPlayout::raiseFloor (int blockFloor)
{
    if (floor >= blockFloor)
        return;
    effFloor = std::clamp (effFloor + (blockFloor - floor), blockFloor, JitterBuffer::kMaxDepth);
    floor = blockFloor;
    releasePhaseHold();
    depthFrames = std::max (depthFrames, modeMinimum());
    if (mode != BufferMode::fixed)
        depthFrames = std::max (depthFrames, effFloor);
    depthFrames = std::min (depthFrames, JitterBuffer::kMaxDepth);
    if (savedDepth != 0 && depthFrames >= savedDepth)
        savedDepth = 0;
    if (state == Status::active)
        applyTargetDepth();
}

void SlotPlayout::lowerFloor (int blockFloor)
{
    if (floor <= blockFloor)
        return;
    const int d = floor - blockFloor;
    effFloor = std::max (effFloor - d, blockFloor);
    floor = blockFloor;
    releasePhaseHold();
    if (mode == BufferMode::adaptive)
    {
        depthFrames = std::max (depthFrames - d, effFloor);
        savedDepth = savedDepth > d && savedDepth - d > depthFrames ? savedDepth - d : 0;
    }
    if (state == Status::active)
        applyTargetDepth();
}

double SlotPlayout::queuedFrames() const
{
    const double inHistory = double (resampler.available()) - double (resampler.position()) / 4294967296.0;
    return std::max (0.0, std::max (0.0, inHistory) / double (kFramePairs) + jitter.waitingFrames());
}

void SlotPlayout::applyTargetDepth()
{
    const int d = clampDepth (depthFrames);
    if (d != jitter.target)
        restartPart();
    if (jitter.playing && d > jitter.target)
        jitter.toInsert = std::min (jitter.toInsert + d - jitter.target, kMaxInsert);
    else if (d < jitter.target)
        jitter.toDrop = std::max (jitter.toDrop, queuedFrames() - d);
    jitter.target = d;
}

void SlotPlayout::emptyBuffer()
{
    jitter.clear (depthFrames);
    restartSurplus();
    decoder.reset();
}

void SlotPlayout::restartDrift()
{
    drift = 1.0;
    owedFrames = gained = draining = 0.0;
    stepOne = turned = phaseSeen = phaseBlind = false;
    nearFrom = passedAt = -1.0;
    clock.reset();
    waitLeast = waitEarlier = spread = kNoWaitYet;
    waitSecond = 0.0;
    newestArrival = 0;
}

void SlotPlayout::restartSurplus()
{
    startStanding = 0.0;
    startHighest = -kNoSurplusYet;
    startSeconds = 0;
    startConcealed = count.concealed;
    smoothedSurplus = runSum = 0.0;
    runLength = 0;
    restartSecond();
    restartPart();
}

void SlotPlayout::restartSecond()
{
    standingRun = 0;
    standingLeast = kNoSurplusYet;
    standingSpare = kNoSpareYet;
}

void SlotPlayout::restartPart()
{
    partLeast = kNoSurplusYet;
    partSlack = partSpare = kNoSpareYet;
    partSeconds = 0;
}

void SlotPlayout::lowerPart (double frames)
{
    if (! turning())
    {
        restartPart();
        return;
    }
    if (partLeast < kNoSurplusYet)
        partLeast -= frames;
    for (double* spareMeasure : { &partSlack, &partSpare })
        if (*spareMeasure < kNoSpareYet)
            *spareMeasure -= frames;
}

void SlotPlayout::resynchronise()
{
    ++count.resyncs;
    emptyBuffer();
}

SlotPlayout::Offer SlotPlayout::offer (std::uint64_t sequence, bool opus, std::uint8_t channels,
                                       const std::uint8_t* payload, std::size_t length, bool newStream,
                                       std::uint64_t receivedUs)
{
    if (newStream)
    {
        emptyBuffer();
        clock.restart();
    }
    clock.arrived (sequence, receivedUs);

    // A frame a whole buffer behind the play position: the peer paused and resumed its sequence
    // while concealment ran on; a run of them restarts playback at the peer's position.
    const bool farBehind = jitter.started && sequence < jitter.next && jitter.next - sequence >= JitterBuffer::kEntries;
    bool restart = false;
    // A place concealed in a block that began late was most likely missed while this side was
    // held up, the frame waiting to be received: that is not the network's lateness.
    const auto& place = jitter.entryFor (sequence);
    const bool missedLocally = place.concealedLocally && place.concealedMark == sequence + 1;
    switch (jitter.insert (sequence, opus, channels, payload, length))
    {
        case JitterBuffer::Insert::stored:
            newestArrival = std::max (newestArrival, receivedUs);
            // Only a frame with time to spare ends a late run: one that is due at once is the
            // one in time of a stream that keeps coming late, as small blocks let one through.
            if (sequence > jitter.next)
                lateRunOpen = false;
            break;
        case JitterBuffer::Insert::lateOrDuplicate:
            ++count.duplicate;
            restart = farBehind && lateRunEnds();
            break;
        case JitterBuffer::Insert::invalidLength:
            return Offer::invalidLength;
        case JitterBuffer::Insert::tooFarAhead:
            restart = true;
            break;
        case JitterBuffer::Insert::lateConcealed:
            ++count.late;
            if (! missedLocally)
                latenessReaction (jitter.next - sequence);
            restart = lateRunEnds();
            break;
    }
    if (restart)
    {
        resynchronise();
        return offer (sequence, opus, channels, payload, length, false, receivedUs);
    }
    return Offer::taken;
}

bool SlotPlayout::lateRunEnds()
{
    if (! lateRunOpen)
    {
        lateRunOpen = true;
        lateRunStart = consumed;
        return false;
    }
    return consumed - lateRunStart >= kLateRunFrames;
}

void SlotPlayout::releasePhaseHold()
{
    edgeUndos = 0;
    heldDepth = 0;
    heldUntil = 0;
}

void SlotPlayout::holdForPhase (std::uint64_t t)
{
    edgeUndos = 0;
    heldDepth = depthFrames;
    heldUntil = t + kPhaseHold;
}

void SlotPlayout::latenessReaction (std::uint64_t lateBy)
{
    restartPart();
    const std::uint64_t t = consumed;
    // The frames a stall held back come late together: one reaction. A frame that slipped past
    // its block's start after the last reaction had moved the play position on is not one of
    // them; it shows that the depth still falls short, as arrivals at the edge of the blocks do
    // at a stream's start or as the phase of a drifting clock crosses it, and waiting out the
    // hold would conceal a slip every few blocks.
    const bool slipAfterReaction = jitter.next - lateBy >= reactedFrom && lateBy <= std::uint64_t (floor);
    if (armed && t - lastReaction <= kReactionHold && ! slipAfterReaction)
        return;
    const bool wasArmed = armed;
    const std::uint64_t previous = lastReaction;
    armed = true;
    lastReaction = t;
    reactedFrom = jitter.next;
    leastSpare = kNoSpareYet;

    // Lateness while a depth is held shows that the phase needs more: it grows at once.
    const bool holding = t < heldUntil;
    bool increase = false;
    if (mode == BufferMode::adaptive && savedDepth > depthFrames)
    {
        // A frame that missed its block by less than another block, within a calm of the
        // reduction, at a depth no more than a block above the floor, slipped at the edge; a
        // stall holds frames back longer, or deepens the playout beyond that.
        const bool atEdge = t - lastDepthChange <= kCalmFrames && lateBy <= std::uint64_t (floor) && savedDepth <= 2 * floor;
        edgeUndos = atEdge ? edgeUndos + 1 : 0;
        depthFrames = effFloor = savedDepth;
        if (edgeUndos >= (heldDepth != 0 ? 1u : 2u))
            holdForPhase (t);
        increase = true;
    }
    else if (wasArmed && mode != BufferMode::fixed && (t - previous < kGrowWindow || holding) && depthFrames < JitterBuffer::kMaxDepth)
    {
        // A slip falls short by as many frames as the play position had passed it.
        depthFrames = std::min (depthFrames + int (slipAfterReaction ? lateBy : 1), JitterBuffer::kMaxDepth);
        if (holding)
            holdForPhase (t);
        else
            edgeUndos = 0;
        increase = true;
    }
    if (increase)
    {
        savedDepth = 0;
        ++count.increases;
        applyTargetDepth();
    }
}

void SlotPlayout::reduceDepth()
{
    const std::uint64_t t = consumed;
    if (t % kUnneededFrames == 0)
    {
        earliestNeed = earlierNeed;
        earlierNeed = recentNeed;
        recentNeed = kNoNeedYet;
    }
    if (heldDepth != 0 && (! armed || t - lastReaction > 2 * kPhaseHold))
        releasePhaseHold();
    // A floor raised by lateness after a reduction is learnt, not fixed: it falls back toward the
    // block floor through the same calm as the depth, so a burst of lateness is not kept forever.
    const bool learntFloor = effFloor > floor;
    if (mode != BufferMode::adaptive || (depthFrames <= effFloor && ! learntFloor))
    {
        lastDepthChange = t;
        return;
    }
    // While the clocks drift, a try below the depth waits for a turn without lateness.
    const bool calm = (! armed || double (t - lastReaction) > std::max (double (kCalmFrames), turnFrames()))
                      && t - lastDepthChange > kCalmStep;
    // Every take since the last change or reaction found a frame more than it needed: the
    // lateness that raised the depth has passed.
    const std::uint64_t since = armed ? std::min (t - lastDepthChange, t - lastReaction) : t - lastDepthChange;
    const bool unneeded = leastSpare >= 1.0 + turnAllowance (double (since)) && t - lastDepthChange > kUnneededFrames
                          && (! armed || t - lastReaction > kUnneededFrames);
    // Lateness past: the depth (a learnt floor too) goes at once to the most that a take of the
    // last four to six seconds needed, not a frame every two seconds, so it is back at the floor
    // within seconds of the last stall.
    const double needed = std::max ({ recentNeed, earlierNeed, earliestNeed }) + turnAllowance (double (2 * kUnneededFrames));
    const bool past = (! armed || t - lastReaction > kLatenessPast) && t - lastDepthChange > kUnneededFrames
                      && earliestNeed > kNoNeedYet && needed < double (depthFrames);
    const bool held = t < heldUntil && depthFrames <= heldDepth;
    if (! held && (calm || unneeded || past))
    {
        const int lowered = past ? std::max (int (needed), floor) : depthFrames - 1;
        effFloor = std::min (effFloor, lowered);
        savedDepth = depthFrames;
        depthFrames = lowered;
        lastDepthChange = t;
        leastSpare = kNoSpareYet;
        ++count.reductions;
        applyTargetDepth();
    }
}

void SlotPlayout::noteSpare()
{
    if (jitter.playing && jitter.toInsert == 0)
    {
        leastSpare = std::min (leastSpare, jitter.waitingFrames() - 1.0);
        recentNeed = std::max (recentNeed, double (jitter.target) + 1.0 - jitter.waitingFrames());
        standingSpare = std::min (standingSpare, jitter.waitingFrames() - 1.0);
    }
}

void SlotPlayout::noteStanding()
{
    if (jitter.playing && jitter.toInsert == 0 && jitter.highest != standingHighest)
        standingLeast = std::min (standingLeast, queuedFrames() - double (jitter.target));
    standingHighest = jitter.highest;
}

void SlotPlayout::pullFrame()
{
    ++consumed;
    reduceDepth();

    bool played = jitter.started;
    if (played && ! jitter.playing)
    {
        played = ++jitter.prefill >= jitter.target;
        jitter.playing = played;
        if (played)
            owedFrames = turning() ? turnAllowance (0.0) : 0.0;
    }
    if (! played)
    {
        std::fill (std::begin (frame), std::end (frame), 0.0f);
        resampler.push (frame, kFramePairs);
        return;
    }

    noteSpare();
    if (jitter.toInsert > 0)
    {
        --jitter.toInsert;
        decoder.conceal (frame);
    }
    else
    {
        const std::uint64_t sequence = jitter.next++;
        auto& e = jitter.entryFor (sequence);
        if (e.present && e.sequence == sequence)
        {
            e.present = false;
            if (decoder.decode (e.opus != 0, e.channels, e.payload, e.length, frame))
            {
                ++count.decodeFailures;
                decoder.conceal (frame);
            }
            else
            {
                ++count.decoded;
                lastChannels = e.channels;
                lastFormat = e.opus;
            }
        }
        else
        {
            e.present = false;
            e.concealedMark = sequence + 1;
            e.concealedLocally = inLateBlock;
            ++count.concealed;
            restartPart();
            decoder.conceal (frame);
        }
        resampler.push (frame, skipSurplus());
        return;
    }
    resampler.push (frame, kFramePairs);
}

std::size_t SlotPlayout::skipSurplus()
{
    const double q = queuedFrames();
    const double target = jitter.target;
    if (++standingRun >= kStandingRun)
    {
        // The whole frames by which the queue stood above the depth (or above where a start below
        // it stood) all second are dropped (a burst, a stall or a lower depth), as far as every take
        // of the second had a frame to spare: the playout never drains a surplus by resampling.
        // While the clocks drift, what the stretch's seconds all stood above it, less what the rest
        // of a turn may take back.
        noteStart();
        const double least = standingLeast - startStanding, spare = standingSpare;
        restartSecond();
        partLeast = std::min (partLeast, least);
        partSpare = std::min (partSpare, spare);
        ++partSeconds;
        const double allowance = turnAllowance (double (partSeconds * kStandingRun));
        const double k = turning() ? std::min (std::floor (partLeast - allowance), partSpare - allowance)
                                   : std::min (std::floor (least - allowance), spare - allowance);
        // Played at step 1 while the clocks drift, the block a fast peer's crossing brings (or a
        // gain its crossing did not take) drains unheard; only a stall's surplus is skipped.
        if (k >= 1.0 && ! (stepOne && k <= blockFrames + 1.0) && skipFrames (k))
        {
            jitter.toDrop = 0.0;
            runLength = 0;
            runSum = 0.0;
            draining = 0.0;
            lowerPart (k);
            return kFramePairs;
        }
        if (partSeconds >= kPartSeconds && (! armed || consumed - lastReaction > kLatenessPast))
        {
            const bool measured = partLeast < kNoSurplusYet && partSlack < kNoSpareYet;
            const double part = std::min (partLeast, partSlack) - allowance - kPartMargin;
            if (measured && part >= kLeastPart)
            {
                if (! stepOne)
                {
                    const auto pairs = std::min (std::size_t (part * double (kFramePairs)), kMostTrimmed);
                    lowerPart (double (pairs) / double (kFramePairs));
                    return trimFrame (pairs);
                }
                if (draining == 0.0)
                    draining = part;
            }
            // While the queue turns with the phase, the stretch goes on: over a turn it sees all
            // that the turn takes back.
            if (! turning())
                restartPart();
        }
    }

    jitter.toDrop = std::min (jitter.toDrop, std::max (q - target, 0.0));
    const double s = q - target - jitter.toDrop;
    if (s <= kSurplusLimit)
    {
        runLength = 0;
        runSum = 0.0;
        smoothedSurplus += kSurplusSmoothing * (s - smoothedSurplus);
        return kFramePairs;
    }
    runSum += s;
    if (++runLength < kSurplusRun)
        return kFramePairs;

    const double k = std::floor (runSum / double (kSurplusRun) - smoothedSurplus);
    runLength = 0;
    runSum = 0.0;
    if (skipFrames (k))
        restartPart();
    return kFramePairs;
}

void SlotPlayout::noteStart()
{
    if (startSeconds >= kStartSeconds)
        return;
    if (standingLeast >= kNoSurplusYet || count.concealed != startConcealed)
    {
        startSeconds = kStartSeconds; // a start that concealed or stood nowhere sets no level
        return;
    }
    startHighest = std::max (startHighest, standingLeast);
    if (++startSeconds == kStartSeconds)
        startStanding = std::min (0.0, startHighest);
}

std::size_t SlotPlayout::trimFrame (std::size_t pairs)
{
    // The frame's start, which goes on from the last one, crossfades into the frame `pairs` on.
    const std::size_t kept = kFramePairs - pairs;
    for (std::size_t i = 0; i < kept; ++i)
    {
        const float g = i < FrameDecoder::kFadePairs ? float (i + 1) / float (FrameDecoder::kFadePairs + 1) : 1.0f;
        for (std::size_t c = 0; c < 2; ++c)
            frame[2 * i + c] = (1.0f - g) * frame[2 * i + c] + g * frame[2 * (i + pairs) + c];
    }
    ++count.skips;
    return kept;
}

bool SlotPlayout::skipFrames (double k)
{
    if (! jitter.playing || k < 1.0 || jitter.next >= jitter.highest)
        return false;

    const std::uint64_t end = jitter.next + std::min<std::uint64_t> (std::uint64_t (k), jitter.highest - jitter.next);
    for (std::uint64_t sequence = jitter.next; sequence < end; ++sequence)
        jitter.entryFor (sequence).present = false;
    jitter.next = end;
    for (std::size_t i = 0; i < FrameDecoder::kFadePairs; ++i)
    {
        const float g = 1.0f - float (i + 1) / float (FrameDecoder::kFadePairs);
        frame[2 * (kFadeOutStart + i)] *= g;
        frame[2 * (kFadeOutStart + i) + 1] *= g;
    }
    decoder.reset();
    ++count.skips;
    return true;
}

void SlotPlayout::playInto (float* mix, float* scratch, std::size_t n, bool lateBlock, MixSlot& record, std::uint64_t startUs)
{
    inLateBlock = lateBlock;
    if (jitter.started)
        clock.observe (jitter.highest, deviceFrames, startUs);
    blockFrames = double (n) * nominalStep / double (kFramePairs);
    deviceFrames += blockFrames;
    drift = 1.0 + correction (startUs);
    noteStanding();
    const bool unit = nominalStep == 1.0 && drift == 1.0;
    const double fastest = unit ? 1.0 + kSteerNudge : currentStep();
    for (std::size_t pulled = 0; pulled < pullLimit && resampler.producible (fastest) < n
                                 && resampler.freeRoom() >= kFramePairs; ++pulled)
        pullFrame();
    // What this block could have played beyond its own samples: a trim must leave it room.
    partSlack = std::min (partSlack, (double (resampler.producible (fastest)) - double (n)) / double (kFramePairs)
                                         + std::max (0.0, jitter.waitingFrames()));
    const std::size_t produced = unit ? resampler.runSteered (scratch, n, kSteerNudge) : resampler.run (scratch, n, currentStep());
    std::fill (scratch + 2 * produced, scratch + 2 * n, 0.0f);

    gain.setTarget (slotGainTarget (record));
    pan.setTarget (relaxedLoad (record.pan));
    const bool stereo = lastChannels != 1;
    if (! gain.running() && ! pan.running() && ! fade.running())
    {
        const auto p = PanPlacement::place (stereo, pan.value());
        const float g = gain.value() * fade.value();
        placeAndMix (scratch, mix, n, p.leftToLeft * g, p.rightToLeft * g, p.leftToRight * g, p.rightToRight * g);
    }
    else
        for (std::size_t k = 0; k < n; ++k)
        {
            const float g = gain.next() * fade.next();
            const auto p = PanPlacement::place (stereo, pan.next());
            const float l = scratch[2 * k], r = scratch[2 * k + 1];
            scratch[2 * k] = g * p.leftOf (l, r);
            scratch[2 * k + 1] = g * p.rightOf (l, r);
            mix[2 * k] += scratch[2 * k];
            mix[2 * k + 1] += scratch[2 * k + 1];
        }
    meter.add (scratch, n);

    if (state == Status::closing && ! fade.running() && fade.value() == 0.0f)
    {
        state = Status::free;
        meter.restart();
        publish (record);
    }
}

void SlotPlayout::noteWait (std::uint64_t startUs)
{
    if (newestArrival != 0 && startUs != 0)
    {
        const double wait = double (startUs) - double (newestArrival);
        waitLeast = std::min (waitLeast, wait);
        const double phase = phaseSeen ? std::remainder (wait - phaseOrigin, blockFrames * kFrameUs) : 0.0;
        if (! phaseSeen)
            phaseOrigin = wait;
        phaseLeast = phaseSeen ? std::min (phaseLeast, phase) : 0.0;
        phaseMost = phaseSeen ? std::max (phaseMost, phase) : 0.0;
        phaseSeen = true;
    }
    newestArrival = 0;
    if ((waitSecond += blockFrames) >= kSecondFrames)
    {
        waitSecond -= kSecondFrames;
        waitEarlier = waitLeast;
        waitLeast = kNoWaitYet;
        if (phaseSeen)
        {
            const double s = phaseMost - phaseLeast;
            spread = spread >= kNoWaitYet ? s : spread + kSpreadSmoothing * (s - spread);
        }
        phaseSeen = false;
    }
}

double SlotPlayout::correction (std::uint64_t startUs)
{
    const double found = clock.drift();
    const bool wasTurning = turned, wasStepOne = stepOne;
    noteWait (startUs);
    // A slow peer's arrivals come later against the blocks' starts by its drift, a fast peer's
    // earlier: the window is how long before a crossing the block it takes is gained and held.
    const double windowUs = std::abs (found) * (blockFrames / kTurnGain * kFrameUs + kCrossingSpareUs);
    const double limit = (wasStepOne ? kStepOneLeave : kStepOneShare) * blockFrames * kFrameUs;
    // Between crossings the least wait leaves the window for part of every turn; waits that stay
    // in it for a whole turn (times that show only the block a frame came in) show no crossing.
    if (found != 0.0 && nearFrom >= 0.0 && deviceFrames - nearFrom > blockFrames / std::abs (found))
        phaseBlind = true;
    // Blocks shorter than a frame keep the peer's rate: a turn there takes back less than a frame,
    // and rooms at 64 sat closer to their floor that way.
    stepOne = found != 0.0 && blockFrames >= 1.0 && ! phaseBlind && spread < kNoWaitYet && windowUs + spread <= limit;
    if (stepOne != wasStepOne)
    {
        gained = draining = 0.0;
        nearFrom = passedAt = -1.0;
        restartPart();
    }
    turned = turning();
    if (! turned)
        owedFrames = 0.0;
    else if (! wasTurning)
        owedFrames = turnAllowance (0.0);
    if (turned)
    {
        const bool gaining = owedFrames > 0.0;
        // Once gained, the stretch that a surplus is measured over starts with the turn.
        if (gaining && (owedFrames -= blockFrames * kTurnGain) <= 0.0)
            restartPart();
        return found - (gaining ? kTurnGain : 0.0);
    }
    if (! stepOne)
        return 0.0;
    // Once a gain has begun, the crossing has passed only when the least wait is back more than
    // halfway up to where the waits stand after one: around the window's edge it flickers. The
    // next crossing is a turn away, so for a quarter of a turn after one the last late arrivals of
    // its straddle start no gain (the window and the waits' spread take at most 0.7 of a turn).
    // Either way a second block was gained and stood until a surplus drained it.
    const double passedUs = (windowUs + blockFrames * kFrameUs - spread) / 2.0;
    const bool near = found < 0.0 && (passedAt < 0.0 || deviceFrames - passedAt > 0.25 * blockFrames / -found)
                      && std::min (waitLeast, waitEarlier) <= (gained > 0.0 ? passedUs : windowUs);
    if (! near)
        nearFrom = -1.0;
    else if (nearFrom < 0.0)
        nearFrom = deviceFrames;
    if (! near && gained > 0.0)
    {
        gained = 0.0; // the crossing took it, or a surplus is left to drain
        passedAt = deviceFrames;
        restartPart();
    }
    if (near && gained < blockFrames)
    {
        draining = 0.0;
        gained += blockFrames * kTurnGain;
        return -kTurnGain;
    }
    if (draining <= 0.0)
        return 0.0;
    if ((draining -= blockFrames * kTurnGain) <= 0.0)
    {
        draining = 0.0;
        restartPart();
    }
    return kTurnGain;
}

void SlotPlayout::publish (MixSlot& record) const
{
    relaxedStore (record.levelLeft, meter.left());
    relaxedStore (record.levelRight, meter.right());
    relaxedStore (record.framesDecoded, count.decoded);
    relaxedStore (record.framesConcealed, count.concealed);
    relaxedStore (record.lateFrames, count.late);
    relaxedStore (record.duplicateFrames, count.duplicate);
    relaxedStore (record.decodeFailures, count.decodeFailures);
    relaxedStore (record.resyncs, count.resyncs);
    relaxedStore (record.queuedMilliFrames, std::min (std::llround (queuedFrames() * 1000.0), (long long) UINT32_MAX));
    const double ppm = std::round ((drift - 1.0) * 1e6);
    relaxedStore (record.driftPpm, std::clamp (ppm, double (INT32_MIN), double (INT32_MAX)));
    relaxedStore (record.depthIncreases, count.increases);
    relaxedStore (record.depthReductions, count.reductions);
    relaxedStore (record.catchUpSkips, count.skips);
    relaxedStore (record.channels, lastChannels);
    relaxedStore (record.format, lastFormat);
    relaxedStore (record.targetDepth, jitter.target);
    relaxedStore (record.effectiveFloor, effFloor);
}

} // namespace corvel
