// Audio-thread code: no allocation, lock or system call.
#include "rt/audio/BlockProcessor.h"

#include "packet/FrameDecoder.h"
#include "rt/PairKernels.h"
#include "rt/audio/PanLaw.h"

#include <algorithm>
#include <cstring>

namespace corvel {
namespace {

// These two limits bound the work of one piece. Whatever is left stays in its ring for the next
// piece.
constexpr int kMaxCommands = 64;
constexpr int kMaxReceivedFrames = 1024;
// A quarter of a 2.5 ms frame, in microseconds.
constexpr std::int64_t kLateBlockUs = 625;

// Multiplies n pairs by the ramp, sample by sample while it runs; a gain that rests at 1 leaves
// them as they are without a pass over them.
void applyRamp (Ramp& ramp, float* pairs, std::size_t n)
{
    // A resting ramp is not stepped, so its value holds for the whole piece. While it runs, both
    // samples of a pair get the same gain, which keeps the stereo balance.
    if (! ramp.running())
    {
        if (ramp.value() != 1.0f)
            scaleValues (pairs, 2 * n, ramp.value());
        return;
    }
    for (std::size_t k = 0; k < n; ++k)
    {
        const float g = ramp.next();
        pairs[2 * k] *= g;
        pairs[2 * k + 1] *= g;
    }
}

void bumpMix (AudioState& s, MixCounter c, std::uint64_t n = 1) { bump (s.mix->counter (c), n); }

} // namespace

// Rounds up to whole frames, then clamps to the jitter buffer's depth range. 512 samples at 44100
// Hz are 24576000 / 5292000 = 4.64 frames, so 5; 64 samples at 48000 Hz need 1 and are raised to
// 2. The rate must not be zero.
int BlockProcessor::blockFloor (std::size_t n, std::uint32_t rate)
{
    const std::uint64_t scaled = std::uint64_t (n) * 48000u;
    const std::uint64_t per = std::uint64_t (rate) * kFrameSamples;
    return int (std::clamp<std::uint64_t> ((scaled + per - 1) / per, JitterBuffer::kMinDepth, JitterBuffer::kMaxDepth));
}

// Runs one piece from queues to output. Commands are taken before received frames, so a slot
// opened in this piece can already accept frames of its new generation. The send signal is
// finished before the output mix starts, and the meters are published last so that they include
// this piece.
void BlockProcessor::processPiece (AudioState& s, const AudioPiece& piece)
{
    bumpMix (s, MixCounter::processCalls);
    const std::size_t n = piece.frames;
    // A longer piece would overrun the scratch buffers. A refused piece gets silence on up to two
    // outputs and leaves the rings, ramps and block tracking as they were.
    if (piece.inputCount > 2 || (piece.outputCount != 1 && piece.outputCount != 2) || n > s.maxBlock)
    {
        for (std::uint32_t c = 0; c < std::min<std::uint32_t> (piece.outputCount, 2); ++c)
            if (piece.outputs[c] != nullptr)
                std::fill_n (piece.outputs[c], n, 0.0f);
        bumpMix (s, MixCounter::rejectedCalls);
        return;
    }

    trackDeviceBlock (s, n);
    // Called once for each accepted piece, because the call also moves the expected start time on.
    const bool late = startsLate (s, piece);
    takeControlCommands (s);
    takeReceivedFrames (s);

    s.sendGain.setTarget (s.sendGainTarget());
    s.fileGain.setTarget (s.fileGainTarget());
    s.selfMonitorGain.setTarget (s.selfMonitorGainTarget());
    s.selfMonitorPan.setTarget (s.selfMonitorPanTarget());
    s.masterGain.setTarget (s.masterGainTarget());

    conditionInput (s, piece);
    // The first pointer alone decides, so a caller that passes a file must set both channels.
    const bool withFile = piece.file[0] != nullptr;
    if (withFile)
        conditionFile (s, piece);

    updateSendState (s);
    // While muted, nothing is framed or encoded, but the meter still receives the piece's length
    // as silence so that its reading does not freeze.
    if (s.sendState == AudioState::SendState::muted)
        s.sendMeter.addSilence (n);
    else
    {
        float* send = s.send.data();
        const float* cond = s.conditioned.data();
        const float* file = s.file.data();
        for (std::size_t i = 0; i < 2 * n; ++i)
            send[i] = withFile ? cond[i] + file[i] : cond[i];
        // The fade covers the input and the file together, since muting stops the whole send
        // signal.
        applyRamp (s.sendFade, send, n);
        s.sendMeter.add (send, n);
        frameSendSignal (s, n);

        // The fade ended inside this piece. A partly filled frame is padded with silence and sent
        // so that the tail of the fade is not cut: with 50 pairs collected, 70 zero pairs follow.
        // Only then does the state become muted.
        if (s.sendState == AudioState::SendState::fading && ! s.sendFade.running())
        {
            if (s.accumulated > 0)
            {
                std::fill (s.accumulator + 2 * s.accumulated, s.accumulator + kFrameValues, 0.0f);
                emitFrame (s);
            }
            s.accumulated = 0;
            if (s.input != nullptr)
                s.input->reset();
            s.sendState = AudioState::SendState::muted;
        }
    }

    float* mix = s.mixBuffer.data();
    // Needed because mixSelfMonitor may return without writing, and the slots mix into this
    // buffer.
    std::fill_n (mix, 2 * n, 0.0f);
    // Has to come before the slots and the file, because it assigns its samples instead of adding
    // them.
    mixSelfMonitor (s, piece.inputCount == 2, n);
    for (std::size_t i = 0; i < kSlotCount; ++i)
        if (s.slots[i]->status() != SlotPlayout::Status::free)
            s.slots[i]->playInto (mix, s.slotOutput.data(), n, late, s.mix->slots[i], piece.startUs);
    if (withFile)
    {
        const float* file = s.file.data();
        // Taken from the file buffer, not the send signal, so the file stays audible locally while
        // sending is muted.
        for (std::size_t i = 0; i < 2 * n; ++i)
            mix[i] += file[i];
    }
    writeOutput (s, piece);
    publish (s);
}

// Follows the largest piece seen and keeps each slot's floor in step with it. A larger piece takes
// effect at once, while a smaller size must hold for 10 s without a piece of the old size. At
// 48000 Hz, going from 512 to 256 samples takes 1875 pieces and then lowers the floor from 5
// frames to 3.
void BlockProcessor::trackDeviceBlock (AudioState& s, std::size_t n)
{
    const auto block = std::uint32_t (n);
    const auto restartPeriod = [&s] {
        s.periodLargest = 0;
        s.periodSamples = 0;
    };
    if (block > s.largestBlock)
    {
        s.largestBlock = block;
        restartPeriod();
        const int f = blockFloor (n, s.rate);
        for (auto& slot : s.slots)
            slot->raiseFloor (f);
        relaxedStore (s.mix->largestBlock, block);
    }
    else if (block == s.largestBlock)
        restartPeriod();
    else
    {
        // Remembers the largest of the smaller pieces, so that after the period the floor falls to
        // what they need and no further.
        s.periodLargest = std::max (s.periodLargest, block);
        s.periodSamples += block;
        if (s.periodSamples >= s.periodLength)
        {
            const bool changed = s.periodLargest != s.largestBlock;
            s.largestBlock = s.periodLargest;
            restartPeriod();
            const int f = blockFloor (s.largestBlock, s.rate);
            for (auto& slot : s.slots)
                slot->lowerFloor (f);
            if (changed)
                relaxedStore (s.mix->largestBlock, s.largestBlock);
        }
    }
}

// With 10000 us pieces, one expected at 1010000 that starts at 1014000 has a gap of 4000: late,
// and 4000 behind. The next, back on schedule at 1020000, is 4000 before the expected 1024000; it
// still counts as late and brings the lateness to 0. One at 1030000 is then on time.
bool BlockProcessor::startsLate (AudioState& s, const AudioPiece& piece)
{
    // Without a time for this piece or the previous end there is nothing to compare, so tracking
    // starts afresh.
    if (piece.startUs == 0 || s.paceUs == 0)
    {
        s.paceUs = piece.startUs == 0 ? 0 : piece.startUs + std::uint64_t (piece.frames) * 1000000u / s.rate;
        s.behindUs = 0;
        return false;
    }
    // How far this piece began from the previous one's end: later than a quarter frame is a late
    // block; earlier, a catch-up block, still behind while the lateness it catches up on lasts.
    const auto gap = std::int64_t (piece.startUs) - std::int64_t (s.paceUs);
    const bool catchUp = gap < -kLateBlockUs;
    const bool late = gap > kLateBlockUs || (catchUp && s.behindUs > kLateBlockUs);
    // Lateness adds up over successive late pieces, shrinks with early ones but not below zero,
    // and is dropped by a piece within the tolerance.
    s.behindUs = gap > kLateBlockUs ? s.behindUs + gap : catchUp ? std::max<std::int64_t> (0, s.behindUs + gap) : 0;
    // Counted from this piece's actual start, so the fraction lost in the division does not build
    // up over many pieces.
    s.paceUs = piece.startUs + std::uint64_t (piece.frames) * 1000000u / s.rate;
    return late;
}

void BlockProcessor::takeControlCommands (AudioState& s)
{
    for (int taken = 0; taken < kMaxCommands; ++taken)
    {
        const ControlCommand* c = s.controlIn.front();
        if (c == nullptr)
            return;
        // An index out of range gives null; the command is then skipped but still released, or it
        // would block the queue.
        SlotPlayout* slot = c->slot < kSlotCount ? s.slots[c->slot].get() : nullptr;
        switch (c->kind)
        {
            case ControlKind::open:
                if (slot != nullptr)
                    slot->open (c->generation, c->latencyFrames, c->bufferMode, s.mix->slots[c->slot]);
                break;
            case ControlKind::close:
                if (slot != nullptr)
                    slot->close (c->generation);
                break;
            case ControlKind::bufferMode:
                if (slot != nullptr)
                    slot->setMode (c->bufferMode);
                break;
            case ControlKind::sendFormat:
                // A repeat of the current format is ignored, which leaves a running Opus encoder's
                // state alone. A real change keeps the sequence and the collected samples; those
                // are stored as pairs in either format, so the next frame simply goes to the other
                // encoder.
                if ((c->channels == 1 || c->channels == 2) && ((c->opus != 0) != s.sendOpus || c->channels != s.sendChannels))
                {
                    s.sendOpus = c->opus != 0;
                    s.sendChannels = c->channels;
                    if (s.sendOpus)
                        s.currentEncoder().reset();
                }
                break;
        }
        // The entry is read in place, so it is released only after its last use.
        s.controlIn.release();
    }
}

void BlockProcessor::takeReceivedFrames (AudioState& s)
{
    for (int taken = 0; taken < kMaxReceivedFrames; ++taken)
    {
        const ReceivedFrame* f = s.receiveIn.front();
        if (f == nullptr)
            return;
        SlotPlayout* slot = f->slot < kSlotCount ? s.slots[f->slot].get() : nullptr;
        // The generation tells apart successive uses of the same slot: a frame queued for an
        // earlier use is counted as stale and does not reach the present one.
        if (slot == nullptr || ! slot->isActive() || slot->generation() != f->generation)
            bumpMix (s, MixCounter::staleFrames);
        else if (! FrameDecoder::payloadFits (f->format != 0, f->channels, f->payload, f->length)
                 || slot->offer (f->sequence, f->format != 0, f->channels, f->payload, f->length, f->newStream != 0, f->receivedUs)
                        == SlotPlayout::Offer::invalidLength)
            bumpMix (s, MixCounter::invalidPayload);
        s.receiveIn.release();
    }
}

void BlockProcessor::conditionInput (AudioState& s, const AudioPiece& piece)
{
    const std::size_t n = piece.frames;
    float* cond = s.conditioned.data();
    // Without an input the buffer is cleared, yet the gain ramp and meter below still run. A
    // single input is copied to both channels, so everything after this works on pairs.
    if (piece.inputCount == 0)
        std::fill_n (cond, 2 * n, 0.0f);
    else
        interleaveFinitePairs (piece.inputs[0], piece.inputCount == 2 ? piece.inputs[1] : piece.inputs[0], cond, n);
    applyRamp (s.sendGain, cond, n);
    s.inputMeter.add (cond, n);
}

void BlockProcessor::conditionFile (AudioState& s, const AudioPiece& piece)
{
    const std::size_t n = piece.frames;
    float* file = s.file.data();
    interleaveFinitePairs (piece.file[0], piece.file[1], file, n);
    // This ramp advances only in pieces that carry a file.
    applyRamp (s.fileGain, file, n);
}

// Turns the mute switch into state changes. Muting starts a fade, and processPiece completes the
// step to muted once the fade has ended. Unmuting during the fade turns it round within the same
// stream; unmuting after it begins a new one.
void BlockProcessor::updateSendState (AudioState& s)
{
    using State = AudioState::SendState;
    const bool muted = relaxedLoad (s.mix->sendMuted) != 0;
    if (muted && s.sendState == State::sending)
    {
        s.sendState = State::fading;
        s.sendFade.setTarget (0.0f);
    }
    else if (! muted && s.sendState == State::fading)
    {
        s.sendState = State::sending;
        s.sendFade.setTarget (1.0f);
    }
    else if (! muted && s.sendState == State::muted)
    {
        s.sendState = State::sending;
        // Sequence, collected samples, resampler and Opus encoder all start over together, so
        // nothing from before the mute leaks into the new stream.
        s.newStream = true;
        s.sequence = 0;
        s.accumulated = 0;
        if (s.input != nullptr)
            s.input->reset();
        if (s.sendOpus)
            s.currentEncoder().reset();
        s.sendFade.startFrom (0.0f, 1.0f);
    }
    // Keeps a sending state from resting at zero gain, where it would go on framing silence.
    if (s.sendState == State::sending && ! s.sendFade.running() && s.sendFade.value() == 0.0f)
        s.sendFade.setTarget (1.0f);
}

// Brings the send signal to 48000 Hz and cuts it into frames. What does not fill a frame stays in
// the accumulator for the next piece.
void BlockProcessor::frameSendSignal (AudioState& s, std::size_t n)
{
    if (s.input == nullptr)
    {
        collect (s, s.send.data(), n);
        return;
    }
    s.input->push (s.send.data(), n);
    for (;;)
    {
        const std::size_t wanted = kFrameSamples - s.accumulated;
        const std::size_t got = s.input->run (s.accumulator + 2 * s.accumulated, wanted, s.inputStep);
        s.accumulated += got;
        if (s.accumulated == kFrameSamples)
            emitFrame (s);
        // Fewer pairs than asked for means the pushed input is used up. A full result may leave
        // more, so the loop goes on with an empty accumulator.
        if (got < wanted)
            return;
    }
}

// Splits the pairs at frame borders. With 100 already collected and 480 new, it takes 20, then 120
// three times, emits four frames and keeps 100.
void BlockProcessor::collect (AudioState& s, const float* pairs, std::size_t n)
{
    while (n > 0)
    {
        const std::size_t part = std::min (n, kFrameSamples - s.accumulated);
        std::memcpy (s.accumulator + 2 * s.accumulated, pairs, part * 2 * sizeof (float));
        s.accumulated += part;
        pairs += 2 * part;
        n -= part;
        if (s.accumulated == kFrameSamples)
            emitFrame (s);
    }
}

// Encodes the full accumulator straight into a ring entry, or into the spare when the ring is
// full. Encoding even then keeps a stateful encoder in step with the signal.
void BlockProcessor::emitFrame (AudioState& s)
{
    SentFrame* entry = s.sendOut.claim();
    SentFrame* target = entry != nullptr ? entry : &s.spare;
    const auto outcome = s.currentEncoder().encode (s.accumulator, target->payload, kMaxFramePayload);
    if (! outcome.ok())
        bumpMix (s, MixCounter::encodeFailures);
    else if (entry == nullptr)
        bumpMix (s, MixCounter::sendRingFull);
    else
    {
        entry->sequence = s.sequence;
        entry->length = static_cast<std::uint16_t> (outcome.length);
        entry->format = s.sendOpus ? 1 : 0;
        entry->channels = static_cast<std::uint8_t> (s.sendChannels);
        entry->flags = s.newStream ? kSentFrameNewStream : 0;
        // Comes after every field is written, since publishing hands the entry to the consumer.
        s.sendOut.publish();
        bumpMix (s, MixCounter::framesSent);
        // Cleared only once a frame is published, so if the first frame of a stream is lost, the
        // next one still carries the mark.
        s.newStream = false;
    }
    // Counts failed and dropped frames too, so they show up as gaps in the sequence instead of
    // shifting later frames in time.
    ++s.sequence;
    s.accumulated = 0;
}

void BlockProcessor::mixSelfMonitor (AudioState& s, bool stereoInput, std::size_t n)
{
    Ramp& gain = s.selfMonitorGain;
    Ramp& pan = s.selfMonitorPan;
    if (! gain.running() && gain.value() == 0.0f)
        return;
    float* mix = s.mixBuffer.data();
    const float* cond = s.conditioned.data();
    // With both ramps at rest one pan placement serves the whole piece; otherwise it is worked out
    // again for each pair.
    if (! gain.running() && ! pan.running())
    {
        const auto p = PanPlacement::place (stereoInput, pan.value());
        const float g = gain.value();
        for (std::size_t k = 0; k < n; ++k)
        {
            const float l = cond[2 * k] * g, r = cond[2 * k + 1] * g;
            mix[2 * k] = p.leftOf (l, r);
            mix[2 * k + 1] = p.rightOf (l, r);
        }
        return;
    }
    for (std::size_t k = 0; k < n; ++k)
    {
        const float g = gain.next();
        const auto p = PanPlacement::place (stereoInput, pan.next());
        const float l = cond[2 * k] * g, r = cond[2 * k + 1] * g;
        mix[2 * k] = p.leftOf (l, r);
        mix[2 * k + 1] = p.rightOf (l, r);
    }
}

void BlockProcessor::writeOutput (AudioState& s, const AudioPiece& piece)
{
    const std::size_t n = piece.frames;
    float* mix = s.mixBuffer.data();
    applyRamp (s.masterGain, mix, n);
    // Runs after the master gain and before any mono down-mix, so the count refers to single
    // values of the stereo mix.
    const std::uint64_t over = finiteCountingOver (mix, 2 * n);
    if (piece.outputCount == 2)
        deinterleavePairs (mix, piece.outputs[0], piece.outputs[1], n);
    else
        for (std::size_t k = 0; k < n; ++k)
            piece.outputs[0][k] = (mix[2 * k] + mix[2 * k + 1]) * 0.5f;
    if (over > 0)
        bumpMix (s, MixCounter::overRange, over);
}

// Each value is stored on its own with relaxed order, so a reader may see levels from two
// different pieces side by side.
void BlockProcessor::publish (AudioState& s)
{
    relaxedStore (s.mix->inputLevelLeft, s.inputMeter.left());
    relaxedStore (s.mix->inputLevelRight, s.inputMeter.right());
    relaxedStore (s.mix->sendLevelLeft, s.sendMeter.left());
    relaxedStore (s.mix->sendLevelRight, s.sendMeter.right());
    for (std::size_t i = 0; i < kSlotCount; ++i)
        if (s.slots[i]->status() != SlotPlayout::Status::free)
            s.slots[i]->publish (s.mix->slots[i]);
}

} // namespace corvel
