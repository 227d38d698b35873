/*
 * Runs one sound-engine session for the network tests. The constructor derives key and ids from
 * room, secret and name and creates the engine; process() then feeds it a sine block by block and
 * measures what comes out.
 */
#include "TestEngine.h"

#include <algorithm>
#include <cmath>

namespace ravu::test
{
namespace
{
    constexpr uint32_t sampleRate = 48000;
}

TestEngine::TestEngine (const std::string& room, const std::string& secret, const std::string& name)
    : input (blockFrames), left (blockFrames), right (blockFrames)
{
    CorvelConfig config {};

    // On failure created stays false, so isValid() has to be asked before the handles are used.
    if (corvel_derive_session (room.data(), room.size(), secret.data(), secret.size(), name.data(), name.size(),
                               config.key, &config.room_id, &config.peer_id) != CORVEL_OK)
        return;

    config.version = CORVEL_CONFIG_VERSION;
    config.sample_rate = sampleRate;
    config.max_block = blockFrames;
    config.latency_frames = 4;
    config.format = CORVEL_FORMAT_PCM16;
    config.channels = 1;
    config.bitrate = 128000;
    // Self-monitoring must be off, or the engine's own tone would count in the peak process()
    // returns.
    created = corvel_engine_create (&config, &handles) == CORVEL_OK
              && corvel_control_set_self_monitor (handles.control, 0) == CORVEL_OK;
}

TestEngine::~TestEngine()
{
    corvel_engine_destroy (&handles);
}

float TestEngine::process (float amplitude)
{
    const auto step = 2.0 * M_PI * 440.0 / sampleRate;

    for (auto& sample : input)
    {
        sample = amplitude * float (std::sin (phase));
        // Keeping the phase between calls joins the blocks without a jump.
        phase = std::fmod (phase + step, 2.0 * M_PI);
    }

    const float* inputs[] = { input.data() };
    float* outputs[] = { left.data(), right.data() };
    corvel_audio_process (handles.audio, inputs, 1, nullptr, outputs, 2, blockFrames);

    float peak = 0.0f;

    for (const auto* channel : { &left, &right })
        for (const auto sample : *channel)
            peak = std::max (peak, std::abs (sample));

    return peak;
}

} // namespace ravu::test
