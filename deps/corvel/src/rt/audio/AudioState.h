#pragma once
// Everything the audio thread works with, built by build() and rebuilt by configure() whenever
// the device's rate or block size changes: the mix block and the three rings the audio thread
// meets (control commands in, received frames in, encoded frames out), the encoders, the 16 slot
// playout states, the resamplers and every scratch buffer. These two calls are the only places
// where the audio side allocates; they run before or between process calls, never during one.
// BlockProcessor does the per-block work on this state.
#include "rt/audio/SetupError.h"
#include "rt/audio/SlotPlayout.h"
#include "packet/FrameEncoder.h"
#include "rt/audio/AudioSettings.h"
#include "rt/audio/MixBlock.h"
#include "rt/audio/PeakMeter.h"
#include "rt/audio/Ramp.h"
#include "rt/buffer/RingRecords.h"
#include "rt/buffer/SpscRing.h"
#include "rt/resample/Resampler.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvel {

struct AudioState
{
    enum class SendState : std::uint8_t { sending = 0, fading = 1, muted = 2 };

    // Validates the settings, creates the mix block, the rings and the encoders, then configures.
    static SetupResult<std::unique_ptr<AudioState>> build (const AudioSettings& settings);

    // Reconfigures for a device rate and block. On any error nothing changes.
    SetupStatus configure (std::uint32_t rate, std::uint32_t block);

    FrameEncoder& currentEncoder() { return encoders[(sendOpus ? 2 : 0) + (sendChannels == 2 ? 1 : 0)]; }

    // Effective targets of the parameter ramps as the mix block asks for them now.
    float sendGainTarget() const { return relaxedLoad (mix->sendGain); }
    float fileGainTarget() const { return relaxedLoad (mix->fileGain); }
    float selfMonitorGainTarget() const { return relaxedLoad (mix->selfMonitor) != 0 ? relaxedLoad (mix->selfMonitorGain) : 0.0f; }
    float selfMonitorPanTarget() const { return relaxedLoad (mix->selfMonitorPan); }
    float masterGainTarget() const { return relaxedLoad (mix->monitorMuted) != 0 ? 0.0f : relaxedLoad (mix->masterGain); }

    AudioSettings settings;
    std::shared_ptr<MixBlock> mix;

    // The audio thread's ring ends, and the far ends that engine construction hands to the others.
    RingConsumer<ControlCommand> controlIn;
    RingConsumer<ReceivedFrame> receiveIn;
    RingProducer<SentFrame> sendOut;
    RingProducer<ControlCommand> controlProducer;
    RingProducer<ReceivedFrame> receiveProducer;
    RingConsumer<SentFrame> sendConsumer;

    std::uint32_t rate = 0;
    std::uint32_t maxBlock = 0;
    std::array<std::unique_ptr<SlotPlayout>, kSlotCount> slots;
    PlayoutSetup playout;

    // Device rate to 48000 Hz; absent at 48000 Hz, where the send signal is framed directly.
    std::unique_ptr<Resampler> input;
    double inputStep = 1.0;

    // Stereo scratch of maxBlock pairs each.
    std::vector<float> conditioned, file, send, mixBuffer, slotOutput;

    // Framing and sending.
    float accumulator[2 * kFrameSamples] {};
    std::size_t accumulated = 0;
    std::array<FrameEncoder, 4> encoders; // PCM mono, PCM stereo, Opus mono, Opus stereo
    bool sendOpus = false;
    std::uint32_t sendChannels = 1;
    SendState sendState = SendState::sending;
    bool newStream = true;
    std::uint64_t sequence = 0;
    SentFrame spare; // encodes a frame that finds the send ring full

    Ramp sendGain, fileGain, selfMonitorGain, selfMonitorPan, masterGain, sendFade;
    PeakMeter inputMeter, sendMeter;

    // Device-block tracker.
    std::uint32_t largestBlock = 0;
    std::uint32_t periodLargest = 0;
    std::uint64_t periodSamples = 0;
    std::uint64_t periodLength = 0; // 10 s of device samples

    // Block times on the caller's clock: where the previous piece ended (0 for unknown) and the
    // lateness of the blocks that the device has not yet caught up on.
    std::uint64_t paceUs = 0;
    std::int64_t behindUs = 0;
};

} // namespace corvel
