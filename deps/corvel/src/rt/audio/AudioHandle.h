#pragma once
// The engine's audio handle: the audio state plus the caller-side scratch into which every piece
// of a device block is copied before processing (so outputs may share memory with inputs).
// build and prepare allocate and run before or between process calls; process belongs to the
// audio thread and never allocates, locks or calls the system.
#include "rt/audio/SetupError.h"
#include "rt/audio/AudioSettings.h"
#include "rt/audio/AudioState.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvel {

class AudioHandle
{
public:
    static SetupResult<std::unique_ptr<AudioHandle>> build (const AudioSettings& settings);

    // New device rate and block limit; on error the previous configuration stays in force.
    SetupStatus prepare (std::uint32_t sampleRate, std::uint32_t maxBlock);

    // One device block: 0..2 inputs, an optional file pair (left, right), 1..2 outputs.
    // Bad arguments leave silence in every usable output and count the call as rejected.
    // startUs: the block's start on the caller's monotonic clock in microseconds, 0 for none.
    void process (const float* const* inputs, std::uint32_t inputCount, const float* const* filePair,
                  float* const* outputs, std::uint32_t outputCount, std::uint32_t frames, std::uint64_t startUs);

    AudioState& state() { return *audio; }
    const std::shared_ptr<MixBlock>& mixBlock() const { return audio->mix; }
    std::uint32_t blockLimit() const { return limit; }

private:
    explicit AudioHandle (std::unique_ptr<AudioState> s);
    void reject();

    std::unique_ptr<AudioState> audio;
    std::vector<float> scratch; // four channels of blockLimit samples: inputs, then the file pair
    std::uint32_t limit = 0;
};

} // namespace corvel
