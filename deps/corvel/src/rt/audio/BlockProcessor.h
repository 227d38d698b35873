#pragma once
// The audio thread's work for one piece of a device block (at most max block samples): takes the
// control commands and received frames queued for the audio thread, frames the local input into
// 2.5 ms frames for the send ring, plays every peer slot and mixes the output, then publishes
// meters and slot records into the mix block. Real-time: no allocation, lock or system call.
#include "rt/audio/AudioState.h"

#include <cstddef>
#include <cstdint>

namespace corvel {

struct AudioPiece
{
    const float* inputs[2] {};
    std::uint32_t inputCount = 0;
    const float* file[2] {}; // both null when there is no file player
    float* outputs[2] {};
    std::uint32_t outputCount = 0;
    std::size_t frames = 0;
    std::uint64_t startUs = 0; // on the caller's monotonic clock, 0 for none
};

class BlockProcessor
{
public:
    static void processPiece (AudioState& state, const AudioPiece& piece);

    // Whether the piece began late on the caller's clock: late for the previous piece's end, or
    // early while the device catches up on such a block. Always false without a clock.
    static bool startsLate (AudioState& state, const AudioPiece& piece);

    // Block floor for a device block of n samples at rate R: ceil(n x 48000 / (R x 120)), 2..64.
    static int blockFloor (std::size_t n, std::uint32_t rate);

private:
    static void trackDeviceBlock (AudioState& s, std::size_t n);
    static void takeControlCommands (AudioState& s);
    static void takeReceivedFrames (AudioState& s);
    static void conditionInput (AudioState& s, const AudioPiece& piece);
    static void conditionFile (AudioState& s, const AudioPiece& piece);
    static void updateSendState (AudioState& s);
    static void frameSendSignal (AudioState& s, std::size_t n);
    static void collect (AudioState& s, const float* pairs, std::size_t n);
    static void emitFrame (AudioState& s);
    static void mixSelfMonitor (AudioState& s, bool stereoInput, std::size_t n);
    static void writeOutput (AudioState& s, const AudioPiece& piece);
    static void publish (AudioState& s);
};

} // namespace corvel
