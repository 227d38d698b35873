#pragma once
// One engine instance: the four handles of a room (audio, receive, send, control) built at once
// with the shared blocks and the six rings through which they talk, and the send side's seeded
// random generator. Construction runs on the caller's thread and is the only place besides
// audio reconfiguration that allocates; afterwards each handle belongs to one thread, and the
// shared objects live until the last handle that refers to them is dropped, in any order.
#include <cstdint>
#include <memory>

#include "ControlHandle.h"
#include "rt/audio/SetupError.h"
#include "net/Receiver.h"
#include "net/Sender.h"
#include "rt/audio/AudioHandle.h"

namespace corvel {

struct EngineParameters
{
    std::uint8_t key[kKeyBytes] {};
    std::uint64_t roomId = 0;
    std::uint64_t ownPeerId = 0;
    std::uint64_t maxBlock = 0;
    std::uint64_t latencyFrames = 0;
    std::uint32_t deviceRate = 0;
    std::uint32_t bitrate = 0;
    bool sendOpus = false;
    std::uint8_t sendChannels = 1;
};

struct EngineInstance
{
    // The audio side's set-up error, or the whole instance. A failing system random source ends
    // the process: no instance ever runs with an unseeded generator.
    static SetupResult<EngineInstance> construct (const EngineParameters& parameters);

    std::unique_ptr<AudioHandle> audio;
    std::unique_ptr<Receiver> receive;
    std::unique_ptr<Sender> send;
    std::unique_ptr<ControlHandle> control;
};

} // namespace corvel
