/*
 * Turns one set of parameters into the four connected handles of an engine. The audio handle is
 * built first: it is the step that can return an error, and its state holds ring ends that the
 * other three need. The remaining rings are made here, and each of their ends is moved to the one
 * handle that uses it, while the mix and network blocks are shared by pointer.
 */
#include "EngineInstance.h"

#include <algorithm>
#include <climits>
#include <sodium/utils.h>

namespace corvel {

SetupResult<EngineInstance> EngineInstance::construct (const EngineParameters& p)
{
    AudioSettings settings;
    settings.sampleRate = p.deviceRate;
    // Clamped before narrowing, so an oversized 64-bit value stays oversized: 4294967296 becomes
    // 4294967295 instead of wrapping to 0.
    settings.maxBlock = static_cast<std::uint32_t> (std::min<std::uint64_t> (p.maxBlock, UINT32_MAX));
    settings.latencyFrames = static_cast<std::uint32_t> (std::min<std::uint64_t> (p.latencyFrames, UINT32_MAX));
    settings.bitrate = static_cast<std::int32_t> (std::min<std::uint32_t> (p.bitrate, INT32_MAX));
    settings.sendOpus = p.sendOpus;
    settings.sendChannels = p.sendChannels;
    auto built = AudioHandle::build (settings);
    if (! built.ok())
        return built.error();

    EngineInstance e;
    e.audio = built.take();
    // A reference, so the moves below empty the ring ends held in the audio handle itself.
    AudioState& a = e.audio->state();
    auto network = std::make_shared<NetworkBlock>();
    auto receiveCommands = makeRing<SlotCommand> (kReceiveCommandRingEntries);
    auto sendCommands = makeRing<SlotCommand> (kSendCommandRingEntries);
    auto events = makeRing<EventRecord> (kEventRingEntries);

    std::uint8_t seed[ChaCha12Rng::kSeedBytes];
    ChaCha12Rng::systemSeed (seed);
    auto rng = std::make_unique<ChaCha12Rng> (seed);
    // Wipes the stack copy of the seed with a call the compiler may not drop as a dead store.
    sodium_memzero (seed, sizeof seed);

    e.receive = std::make_unique<Receiver> (p.key, p.roomId, p.ownPeerId,
                                            Receiver::Rings { std::move (receiveCommands.consumer),
                                                              std::move (a.receiveProducer),
                                                              std::move (events.producer) },
                                            network);
    e.send = std::make_unique<Sender> (p.key, p.roomId, p.ownPeerId, std::move (rng),
                                       Sender::Format { p.sendOpus, p.sendChannels },
                                       Sender::Rings { std::move (sendCommands.consumer), std::move (a.sendConsumer) },
                                       e.audio->mixBlock(), network);
    ControlWiring wiring;
    wiring.ownPeerId = p.ownPeerId;
    wiring.control = std::move (a.controlProducer);
    wiring.receiveCommands = std::move (receiveCommands.producer);
    wiring.sendCommands = std::move (sendCommands.producer);
    wiring.events = std::move (events.consumer);
    wiring.mix = e.audio->mixBlock();
    wiring.network = network;
    wiring.sendOpus = p.sendOpus;
    wiring.sendChannels = p.sendChannels;
    e.control = std::make_unique<ControlHandle> (std::move (wiring));
    return e;
}

} // namespace corvel
