// process is audio-thread code: no allocation, lock or system call.
#include "rt/audio/AudioHandle.h"

#include "rt/audio/BlockProcessor.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace corvel {

// The members are initialised in their declared order, audio first, so the others can read
// maxBlock from it after s has been moved from.
AudioHandle::AudioHandle (std::unique_ptr<AudioState> s)
    : audio (std::move (s)), scratch (4 * std::size_t (audio->maxBlock)), limit (audio->maxBlock)
{
}

SetupResult<std::unique_ptr<AudioHandle>> AudioHandle::build (const AudioSettings& settings)
{
    auto built = AudioState::build (settings);
    if (! built.ok())
        return built.error();
    // The constructor is private, which rules out std::make_unique here.
    return std::unique_ptr<AudioHandle> (new AudioHandle (built.take()));
}

SetupStatus AudioHandle::prepare (std::uint32_t sampleRate, std::uint32_t maxBlock)
{
    // Configured first: on an error the scratch and the limit still match the configuration that
    // stays in force.
    if (auto error = audio->configure (sampleRate, maxBlock))
        return error;
    scratch.assign (4 * std::size_t (maxBlock), 0.0f);
    limit = maxBlock;
    return std::nullopt;
}

void AudioHandle::reject()
{
    bump (audio->mix->counter (MixCounter::processCalls));
    bump (audio->mix->counter (MixCounter::rejectedCalls));
}

void AudioHandle::process (const float* const* inputs, std::uint32_t inputCount, const float* const* filePair,
                           float* const* outputs, std::uint32_t outputCount, std::uint32_t frames, std::uint64_t startUs)
{
    if (outputs == nullptr)
        return;
    if (outputCount != 1 && outputCount != 2)
    {
        reject();
        return;
    }

    // The order matters: pointers are read from inputs only once the array is known to exist and
    // the count to be at most 2.
    bool bad = inputCount > 2 || (inputs == nullptr && inputCount != 0);
    for (std::uint32_t c = 0; c < outputCount; ++c)
        bad = bad || outputs[c] == nullptr;
    for (std::uint32_t c = 0; ! bad && c < inputCount; ++c)
        bad = inputs[c] == nullptr;
    bad = bad || (filePair != nullptr && (filePair[0] == nullptr || filePair[1] == nullptr));
    if (! bad && outputCount == 2 && frames > 0)
    {
        // Two ranges overlap when each starts before the other ends: with outputs 64 samples
        // apart, 64 frames pass and 128 are rejected. std::less gives a defined order even for
        // pointers into unrelated buffers.
        const std::less<const float*> before;
        bad = before (outputs[0], outputs[1] + frames) && before (outputs[1], outputs[0] + frames);
    }
    if (bad)
    {
        for (std::uint32_t c = 0; c < outputCount; ++c)
            if (outputs[c] != nullptr)
                std::fill_n (outputs[c], frames, 0.0f);
        reject();
        return;
    }
    // A valid call without samples: not rejected, and nothing is processed.
    if (frames == 0)
        return;

    // Four adjacent stretches of limit samples each: two inputs, then file left and right.
    float* const in[2] = { scratch.data(), scratch.data() + limit };
    float* const file[2] = { scratch.data() + 2 * std::size_t (limit), scratch.data() + 3 * std::size_t (limit) };
    for (std::uint32_t done = 0; done < frames;)
    {
        // A block beyond the limit is split so that each piece fits the scratch: 1000 frames with
        // a limit of 512 become 512 and 488.
        const std::uint32_t n = std::min (limit, frames - done);
        AudioPiece piece;
        piece.inputCount = inputCount;
        for (std::uint32_t c = 0; c < inputCount; ++c)
        {
            std::memcpy (in[c], inputs[c] + done, n * sizeof (float));
            piece.inputs[c] = in[c];
        }
        if (filePair != nullptr)
            for (int c = 0; c < 2; ++c)
            {
                std::memcpy (file[c], filePair[c] + done, n * sizeof (float));
                piece.file[c] = file[c];
            }
        piece.outputCount = outputCount;
        for (std::uint32_t c = 0; c < outputCount; ++c)
            piece.outputs[c] = outputs[c] + done;
        piece.frames = n;
        // Each piece gets its own start: 480 frames in at 48000 Hz adds 10000 us. 0 stays 0, as it
        // means no clock. Multiplying in 64 bits before dividing keeps the fraction of a second.
        piece.startUs = startUs == 0 ? 0 : startUs + std::uint64_t (done) * 1000000u / audio->rate;
        BlockProcessor::processPiece (*audio, piece);
        done += n;
    }
}

} // namespace corvel
