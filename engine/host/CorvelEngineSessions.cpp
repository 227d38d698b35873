/*
 * Creates engine sessions and swaps them while the audio thread keeps running. An online session
 * comes from three given texts, an offline one from a fixed room and a random secret; both are
 * built completely before the current one is touched. The swap then detaches the transport, lets
 * sounding peers fade, publishes the new pointer, waits until the old session is out of use and
 * attaches the transport again. The old engine is destroyed last.
 */
#include "engine/host/CorvelEngineParts.h"

#include "engine/host/MonotonicClock.h"

#include <thread>

namespace ravu::engine
{
namespace
{
    constexpr int fallbackBlock = 2048;
    constexpr uint32_t sessionBitrate = 128000;
    const char* const offlineRoom = "ravu-local";
    constexpr double slotFadeSeconds = 0.01;   // the sound engine's ramps
}
using namespace hostparts;

bool CorvelEngine::installSession (const juce::String& room, const juce::String& secret, const juce::String& peer)
{
    // Built before anything is swapped, so that a failure returns false with the present session
    // still running.
    auto session = createSession (true, room, secret, peer);

    if (session == nullptr)
        return false;

    installSession (std::move (session));
    return true;
}

const CorvelHandles* CorvelEngine::sessionHandles() const noexcept
{
    return activeSession != nullptr ? &activeSession->handles : nullptr;
}

bool CorvelEngine::isSessionOnline() const noexcept
{
    return activeSession != nullptr && activeSession->online;
}

CorvelControl* CorvelEngine::control() const noexcept
{
    return activeSession != nullptr ? activeSession->handles.control : nullptr;
}

std::unique_ptr<CorvelEngine::Session> CorvelEngine::createSession (bool online, const juce::String& room,
                                                                   const juce::String& secret, const juce::String& peer)
{
    auto session = std::make_unique<Session>();
    session->online = online;
    session->room = room;
    session->secret = secret;
    session->peer = peer;

    CorvelConfig config {};
    const auto roomBytes = room.toStdString(), secretBytes = secret.toStdString(), peerBytes = peer.toStdString();

    // The sizes are in UTF-8 bytes, not characters, so every peer must pass the same encoding to
    // derive the same values.
    if (corvel_derive_session (roomBytes.data(), roomBytes.size(), secretBytes.data(), secretBytes.size(),
                               peerBytes.data(), peerBytes.size(), config.key, &config.room_id, &config.peer_id) != CORVEL_OK)
        return {};

    const auto rate = sampleRate.load();
    const auto block = maxBlock.load();
    config.version = CORVEL_CONFIG_VERSION;
    // A rate not yet known (0) becomes 48000; a known one is clamped to the engine's range.
    config.sample_rate = uint32_t (rate > 0 ? juce::jlimit (double (CORVEL_RATE_MIN), double (CORVEL_RATE_MAX), rate) : fallbackRate);
    // An unknown block becomes 2048 and one of 20000 becomes 16384.
    config.max_block = uint32_t (block > 0 ? std::min (block, largestBlockSize) : fallbackBlock);
    config.latency_frames = sessionLatencyFrames;
    config.format = CORVEL_FORMAT_PCM16;
    config.channels = uint32_t (juce::jlimit (1, 2, inputCount.load()));
    config.bitrate = sessionBitrate;

    if (corvel_engine_create (&config, &session->handles) != CORVEL_OK)
        return {};   // the Session's destructor frees whatever was filled

    session->blockLimit = int (config.max_block);
    applySettingsTo (session->handles.control);
    return session;
}

void CorvelEngine::installSession (std::unique_ptr<Session> session)
{
    if (session == nullptr)
        return;

    const std::lock_guard lock (sessionMutex);
    // Asked before the transport detaches, while the meters still show the peers' levels.
    const bool peersHeard = peersSounding();
    transport.detachEngine();

    // The closed slots fade out in the blocks that follow: the old session plays them before it
    // goes, so that leaving a room does not cut the peers off with a click.
    if (peersHeard)
        awaitSlotFades();

    auto old = std::move (activeSession);
    activeSession = std::move (session);
    audioSession.exchange (activeSession.get());

    // The audio thread may still be inside a block with the old pointer; destroying that session
    // before it lets go would free handles in use.
    if (old != nullptr)
        while (audioSessionInUse.load() == old.get())
            std::this_thread::yield();

    const auto& h = activeSession->handles;
    transport.attachEngine (h.receive, h.send, h.control, [this] (const juce::String& peer) { return openParamsFor (peer); });
    old.reset();
    pollWhileNeeded();
}

bool CorvelEngine::peersSounding() const
{
    CorvelMeters meters {};

    if (! readMeters (meters))
        return false;

    for (const auto& slot : meters.slot)
        if (slot[0] > 0.0f || slot[1] > 0.0f)
            return true;

    return false;
}

void CorvelEngine::awaitSlotFades()
{
    // frames is exchanged on this thread only, so it only grows while this waits.
    const auto rate = sampleRate.load() > 0 ? sampleRate.load() : fallbackRate;
    const auto block = std::max (1, lastBlockFrames.load());
    // At 48000 Hz with blocks of 512, this is 480 frames of fade plus 1024 for two blocks, 1504
    // past the present count.
    const auto wanted = frames.load() + int64_t (rate * slotFadeSeconds) + 2 * block;
    // Three blocks' time plus 20 ms, here 52 ms, so that a stalled device cannot hold the caller
    // for more than about 300 ms.
    const auto patienceMs = juce::jlimit (50, 300, int (3 * block * 1000.0 / rate) + 20);
    const auto until = juce::Time::getMillisecondCounter() + uint32_t (patienceMs);

    while (frames.load() < wanted && blocksComing (monotonicMicros()) && juce::Time::getMillisecondCounter() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

void CorvelEngine::ensureOfflineSession()
{
    if (activeSession != nullptr && ! activeSession->online)
        return;

    const auto user = transport.userName();
    // A new Uuid as the secret gives each offline session a key of its own. Should creation fail,
    // installSession ignores the null and keeps what is there.
    installSession (createSession (false, offlineRoom, juce::Uuid().toString(), user.isNotEmpty() ? user : "local"));
}

} // namespace ravu::engine
