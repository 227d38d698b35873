/*
 * Builds and re-fits everything the audio thread works on. The one-time step checks the settings,
 * then creates the mix block, the rings and the encoders, and ends by calling the reconfiguring
 * step, which derives resampling filters, history sizes and ramp lengths from the device rate and
 * block. That step first builds the filters and any slot that does not exist yet in local
 * variables, and only then commits them to the state. The mix block has to exist before it runs,
 * because slots are set up against its records and the ramps take their starting values from it.
 */
#include "rt/audio/AudioState.h"

#include "corvel.h"

#include <cmath>

namespace corvel {
namespace {

constexpr double kEngineRate = 48000.0;
// What one device block can need at 48000 Hz, with room for a 0.3 % faster peer clock and two
// frames on top of the slot filter's span.
constexpr double kClockMargin = 1.003;
// Two whole frames, 240 samples when a frame holds 120.
constexpr std::size_t kSpareFrameSamples = 2 * kFrameSamples;
// The limits are written out again in configure's error texts, as is the block limit below, so
// they have to change together.
constexpr std::uint32_t kMinRate = CORVEL_RATE_MIN, kMaxRate = CORVEL_RATE_MAX;
constexpr std::uint32_t kMaxBlock = 16384;

std::uint32_t samplesOf (std::uint32_t rate, double milliseconds)
{
    // Rounds to the nearest sample and gives at least 1, so a ramp or meter window never has zero
    // length: 25 ms at 44100 Hz is 1102.5 and becomes 1103.
    return std::max<std::uint32_t> (1, std::uint32_t (std::llround (rate * milliseconds / 1000.0)));
}

} // namespace

SetupResult<std::unique_ptr<AudioState>> AudioState::build (const AudioSettings& settings)
{
    if (settings.latencyFrames < JitterBuffer::kMinDepth || settings.latencyFrames > JitterBuffer::kMaxDepth)
        return SetupError ("latency frames must be 2..64");
    if (settings.sendChannels != 1 && settings.sendChannels != 2)
        return SetupError ("invalid send format");

    auto state = std::make_unique<AudioState>();
    state->settings = settings;
    state->mix = std::make_shared<MixBlock>();

    auto control = makeRing<ControlCommand> (kControlRingEntries);
    auto received = makeRing<ReceivedFrame> (kReceiveRingEntries);
    auto sent = makeRing<SentFrame> (kSendRingEntries);
    state->controlIn = control.consumer;
    state->controlProducer = control.producer;
    state->receiveIn = received.consumer;
    state->receiveProducer = received.producer;
    state->sendOut = sent.producer;
    state->sendConsumer = sent.consumer;

    // The order is the index that currentEncoder() computes, 2 for Opus plus 1 for stereo;
    // reordering it would encode in a format other than the one stamped on the frame.
    const struct { bool opus; unsigned channels; } formats[] = { { false, 1 }, { false, 2 }, { true, 1 }, { true, 2 } };
    for (std::size_t i = 0; i < state->encoders.size(); ++i)
        if (auto error = state->encoders[i].setUp (formats[i].opus, formats[i].channels, settings.bitrate))
            return SetupError::fromCodec (*error);
    state->sendOpus = settings.sendOpus;
    state->sendChannels = settings.sendChannels;
    state->sendFade.rest (1.0f);

    // On failure the half-built state is destroyed with its unique_ptr and the caller gets only
    // the error.
    if (auto error = state->configure (settings.sampleRate, settings.maxBlock))
        return *error;
    return state;
}

SetupStatus AudioState::configure (std::uint32_t newRate, std::uint32_t block)
{
    // This check also keeps a zero rate away from the divisions below.
    if (newRate < kMinRate || newRate > kMaxRate)
        return SetupError ("device rate must be 8000..384000 Hz");
    if (block < 1 || block > kMaxBlock)
        return SetupError ("max block must be 1..16384");

    // Everything that can fail is built aside first, so a failure leaves the old side in force.
    auto slotFilter = ResamplerFilter::build (double (newRate) / kEngineRate);
    // The two filters work in opposite directions: at 96000 Hz the slots' ratio is 2.0 and the
    // input's 0.5. At 48000 Hz a null input filter is the intended result, so the check below
    // treats null as an error only at other rates.
    auto inputFilter = newRate == kEngineRate ? nullptr : ResamplerFilter::build (kEngineRate / double (newRate));
    if (slotFilter == nullptr || (newRate != kEngineRate && inputFilter == nullptr))
        return SetupError ("resampling ratio must be 0.05..20");

    const std::size_t m = slotFilter->halfLength();
    // k counts 48000 Hz samples. A 480-sample block at 48000 Hz gives ceil(481.44) = 482, plus 2m,
    // plus 240; with m = 16 that is 754, so the pull limit becomes 873 / 120 + 2 = 9 frames.
    const std::size_t k = std::size_t (std::ceil (double (block) * (kEngineRate / double (newRate)) * kClockMargin)) + 2 * m
                        + kSpareFrameSamples;
    PlayoutSetup setup;
    setup.filter = slotFilter;
    setup.historyPairs = 2 * k + 4 * m + 16;
    setup.nominalStep = kEngineRate / double (newRate);
    setup.pullLimit = (k + kFrameSamples - 1) / kFrameSamples + 2;
    setup.rampSamples = samplesOf (newRate, 10.0);
    setup.meterWindow = samplesOf (newRate, 25.0);

    // Filled only for slots that do not exist yet, as on the first call. Existing slots are kept
    // and reconfigured in the commit.
    std::array<std::unique_ptr<SlotPlayout>, kSlotCount> fresh;
    for (std::size_t i = 0; i < kSlotCount; ++i)
        if (slots[i] == nullptr)
        {
            fresh[i] = std::make_unique<SlotPlayout>();
            if (auto error = fresh[i]->setUp (setup, int (settings.latencyFrames), mix->slots[i]))
                return SetupError::fromCodec (*error);
        }

    // Commit: nothing below fails.
    for (std::size_t i = 0; i < kSlotCount; ++i)
        if (fresh[i] != nullptr)
            slots[i] = std::move (fresh[i]);
        else
            slots[i]->reconfigure (setup, mix->slots[i]);
    playout = setup;

    if (inputFilter != nullptr)
    {
        const std::size_t mInput = inputFilter->halfLength();
        // The input history scales with the block, since frameSendSignal pushes a whole piece
        // before it draws any output.
        input = std::make_unique<Resampler> (inputFilter, 2 * std::size_t (block) + 4 * mInput + 16);
        inputStep = double (newRate) / kEngineRate;
    }
    else
        input.reset();

    rate = newRate;
    maxBlock = block;

    // A fade that was still running counts as finished, and its partly filled frame is dropped
    // below. A sending side goes on, but as a new stream numbered from 0.
    if (sendState != SendState::sending)
        sendState = SendState::muted;
    newStream = true;
    sequence = 0;
    accumulated = 0;
    if (sendOpus)
        currentEncoder().reset();

    for (Ramp* r : { &sendGain, &fileGain, &selfMonitorGain, &selfMonitorPan, &masterGain, &sendFade })
        r->setLength (setup.rampSamples);
    // The ramps rest at their present targets, so audio resumes at the set gains without sliding
    // from older values.
    sendGain.rest (sendGainTarget());
    fileGain.rest (fileGainTarget());
    selfMonitorGain.rest (selfMonitorGainTarget());
    selfMonitorPan.rest (selfMonitorPanTarget());
    masterGain.rest (masterGainTarget());
    sendFade.rest (sendState == SendState::sending ? 1.0f : 0.0f);
    inputMeter.setWindow (setup.meterWindow);
    sendMeter.setWindow (setup.meterWindow);

    // Sized for exactly one largest block of pairs; processPiece relies on this when it refuses
    // longer pieces.
    for (auto* buffer : { &conditioned, &file, &send, &mixBuffer, &slotOutput })
        buffer->assign (2 * std::size_t (block), 0.0f);

    // Zero makes the first non-empty piece count as a new largest block, which sets the slots'
    // floors for the new rate.
    largestBlock = periodLargest = 0;
    periodSamples = 0;
    periodLength = std::uint64_t (std::llround (double (newRate) * 10.0));
    relaxedStore (mix->deviceRate, newRate);
    relaxedStore (mix->largestBlock, 0u);
    return std::nullopt;
}

} // namespace corvel
