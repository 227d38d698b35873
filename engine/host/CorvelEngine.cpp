// process() is real-time code: it allocates nothing, takes no lock and makes no system call but
// the send thread's wake-up and, in the first block after a start, the transport's look at how
// the thread is scheduled. The sessions, the mix settings and the meters, devices and file
// player are in files of their own beside this one.
#include "engine/host/CorvelEngineParts.h"

#include "engine/host/MonotonicClock.h"

#include <cmath>
#include <thread>

namespace ravu::engine
{
namespace
{
    constexpr int pollMs = 20;   // settings on their way to the engine, no oftener than a screen shows them
    constexpr uint32_t slowTickMs = 1000;
    constexpr int smallestScratch = 64;
    constexpr float frameMs = 2.5f;
    constexpr int64_t ownBlocksWindowUs = 500000;

    float peakOf (const float* samples, int count) noexcept
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, count);
        return std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
    }
}
using namespace hostparts;

//==============================================================================
void CorvelEngine::Meter::update (float peak, int count, int hold) noexcept
{
    if (peak >= held || age >= hold)
    {
        held = peak;
        age = 0;
    }
    else
    {
        age += count;
    }

    level.store (held);
}

void CorvelEngine::Meter::reset() noexcept
{
    level.store (0.0f);
    held = 0.0f;
    age = 0;
}

//==============================================================================
CorvelEngine::CorvelEngine (Options&& o) : options (std::move (o))
{
    scratch.clear();
    transport.addListener (this);
    transport.start (options.udpPort);
    ensureOfflineSession();
    pollWhileNeeded();
}

CorvelEngine::~CorvelEngine()
{
    stopTimer();

    if (registeredManager != nullptr)
        registeredManager->removeChangeListener (this);

    transport.removeListener (this);
    transport.stop();
    filePlayer.close();

    const std::lock_guard lock (sessionMutex);
    withdrawFromAudioThread (activeSession.get());
    activeSession.reset();
}

void CorvelEngine::withdrawFromAudioThread (Session* session) noexcept
{
    audioSession.store (nullptr);

    if (session != nullptr)
        while (audioSessionInUse.load() == session)
            std::this_thread::yield();
}

//==============================================================================
void CorvelEngine::prepare (double rate, int block)
{
    const std::lock_guard lock (sessionMutex);
    sampleRate.store (rate);
    maxBlock.store (block);

    // The audio thread is kept away while what it uses is resized.
    auto* session = activeSession.get();
    withdrawFromAudioThread (session);

    const auto scratchSize = juce::jlimit (smallestScratch, largestBlockSize, block);

    if (scratch.getNumSamples() != scratchSize || scratch.getNumChannels() != 2)
    {
        scratch.setSize (2, scratchSize);
        scratch.clear();
    }

    if (session != nullptr
        && corvel_audio_prepare (session->handles.audio, uint32_t (juce::jlimit (double (CORVEL_RATE_MIN), double (CORVEL_RATE_MAX), rate)),
                                 uint32_t (juce::jlimit (1, largestBlockSize, block))) == CORVEL_OK)
        session->blockLimit = juce::jlimit (1, largestBlockSize, block);

    filePlayer.prepare (rate, block);
    earGuard.prepare (rate);

    for (auto* meters : { &outputMeters, &fileMeters })
        for (auto& meter : *meters)
            meter.reset();

    lastCallbackUs.store (0);
    lastBlockFrames.store (0);
    audioSession.store (session);
    refreshDeviceLatencies();

    startTimer (pollMs); // the device's blocks follow
}

void CorvelEngine::process (juce::AudioBuffer<float>& buffer, int numInputChannels, int numOutputChannels) noexcept
{
    const auto n = buffer.getNumSamples();

    const auto blockStartUs = monotonicMicros();

    {   // callback statistics
        const auto now = int64_t (blockStartUs);
        const auto previous = lastCallbackUs.exchange (now);

        if (previous == 0)
            transport.noteAudioThread();

        if (previous > 0 && now - previous > longestGapUs.load())
            longestGapUs.store (now - previous);

        callbacks.fetch_add (1);

        if (n < smallestBlock.load())
            smallestBlock.store (n);

        if (n > largestBlock.load())
            largestBlock.store (n);

        frames.fetch_add (n);
        lastBlockFrames.store (n);
    }

    auto* session = audioSession.load();

    for (;;)
    {
        audioSessionInUse.store (session);
        auto* again = audioSession.load();

        if (again == session)
            break;

        session = again;
    }

    // A buffer may carry more channels than the device plays: those past its outputs are inputs.
    const auto outputs = std::min ({ 2, buffer.getNumChannels(), numOutputChannels });

    if (session == nullptr || outputs <= 0 || n <= 0)
    {
        audioSessionInUse.store (nullptr);

        if (! buffer.hasBeenCleared())
            buffer.clear();

        return;
    }

    const float* inputPointers[2] {};
    uint32_t inputs = 0;
    const auto count = inputCount.load();
    const auto available = std::min (buffer.getNumChannels(), numInputChannels);
    // A choice that this device cannot hold is sent from its first inputs, as the audio page
    // shows it, not as silence; the choice stays for a device that has those inputs.
    const auto chosen = firstInput.load();
    const auto first = chosen + count <= available ? chosen : 0;

    for (int ch = first; ch < first + count && inputs < 2; ++ch)
        if (ch < available)
            inputPointers[inputs++] = buffer.getReadPointer (ch);

    float* outputPointers[2] { buffer.getWritePointer (0), outputs > 1 ? buffer.getWritePointer (1) : nullptr };
    float* filePair[2] { scratch.getWritePointer (0), scratch.getWritePointer (1) };
    const auto rate = sampleRate.load() > 0 ? sampleRate.load() : fallbackRate;
    const auto fileGainNow = fileGainLinear.load();
    float filePeaks[2] {};

    for (int offset = 0; offset < n;)
    {
        const auto piece = std::min ({ n - offset, scratch.getNumSamples(), session->blockLimit });
        const bool fileSound = filePlayer.read (filePair[0], filePair[1], piece);

        if (fileSound)
            for (int c = 0; c < 2; ++c)
                if (const auto peak = peakOf (filePair[c], piece) * fileGainNow; std::isfinite (peak))
                    filePeaks[c] = std::max (filePeaks[c], peak);

        const float* in[2] { inputPointers[0] != nullptr ? inputPointers[0] + offset : nullptr,
                             inputPointers[1] != nullptr ? inputPointers[1] + offset : nullptr };
        float* out[2] { outputPointers[0] + offset, outputPointers[1] != nullptr ? outputPointers[1] + offset : nullptr };
        const float* const files[2] { filePair[0], filePair[1] };
        const auto pieceStartUs = blockStartUs + uint64_t (double (offset) * 1.0e6 / rate);
        corvel_audio_process_at (session->handles.audio, in, inputs, fileSound ? files : nullptr, out, uint32_t (outputs),
                                 uint32_t (piece), pieceStartUs);
        offset += piece;
    }

    // Only a room's session has frames for the send thread (at home nobody takes them), and a
    // block that handed it none leaves it asleep: its replies and periodic control wake it anyway.
    if (const auto sent = corvel_audio_frames_sent (session->handles.audio); session->online && sent != session->framesWoken)
    {
        session->framesWoken = sent;
        transport.wake();
    }

    for (int ch = outputs; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, n);

    earGuard.process (buffer, outputs, n, rate);

    const auto hold = int (rate * 25.0 / 1000.0);

    for (int c = 0; c < 2; ++c)
    {
        outputMeters[size_t (c)].update (c < outputs ? peakOf (buffer.getReadPointer (c), n) : 0.0f, n, hold);
        fileMeters[size_t (c)].update (filePeaks[c], n, hold);
    }

    // Everything above uses state that prepare() resizes, so the session is held until here.
    audioSessionInUse.store (nullptr);
}

//==============================================================================
void CorvelEngine::timerCallback()
{
    const juce::ScopeGuard pollFollows { [this] { pollWhileNeeded(); } };
    auto* c = control();

    if (c == nullptr)
        return;

    if (latenciesChanged.exchange (false))
        (void) corvel_control_set_device_latency (c, inputLatency.load(), outputLatency.load());

    for (auto& [name, entry] : peerSettings)
        if (entry.bufferModePending)
            applyBufferMode (name, entry);

    for (CorvelEvent event {}; corvel_control_poll_event (c, &event) == 1; event = {})
    {
    }

    const auto now = juce::Time::getMillisecondCounter();

    // Due within a poll, so that a timer at the slow period itself never skips one.
    if (now - lastSlowTickMs + uint32_t (pollMs) < slowTickMs)
        return;

    lastSlowTickMs = now;
    slowTick();
}

void CorvelEngine::pollWhileNeeded()
{
    // With settings on their way there is something to hand over at once; in a room, or with
    // the device's blocks coming (in the last second), only the slow tick's look at the peers
    // and the device (the transport wakes itself for the server's news); otherwise the engine
    // has nothing to say.
    const auto sinceCallbackUs = int64_t (monotonicMicros()) - lastCallbackUs.load();
    bool urgent = options.plugin || latenciesChanged.load();
    const bool inRoom = isSessionOnline() || ! transport.peers().empty();
    const bool blocksComing = lastCallbackUs.load() > 0 && sinceCallbackUs < int64_t (slowTickMs) * 1000;

    for (const auto& entry : peerSettings)
        urgent = urgent || entry.second.bufferModePending;

    const auto period = urgent ? pollMs : int (slowTickMs);

    if (! urgent && ! inRoom && ! blocksComing)
        stopTimer();
    else if (getTimerInterval() != period)
        startTimer (period);
}

void CorvelEngine::slowTick()
{
    refreshDeviceLatencies();
    const auto now = monotonicMicros();

    for (const auto& peer : transport.peers())
    {
        CorvelPeerInfo info {};

        if (peer.slot >= 0 && corvel_control_peer_info (control(), uint32_t (peer.slot), now, &info) == 1
            && info.jitter_buffer_ms > 0)
            peerSettings[peer.name].latencyFrames = int (std::lround (info.jitter_buffer_ms / frameMs));
    }
}

void CorvelEngine::refreshDeviceLatencies()
{
    const auto rate = sampleRate.load();

    if (options.plugin || ! options.deviceManager || rate <= 0)
        return;

    auto* device = openDevice();

    if (device == nullptr)
        return;

    const auto inputMs = float (device->getInputLatencyInSamples() * 1000.0 / rate);
    const auto outputMs = float (device->getOutputLatencyInSamples() * 1000.0 / rate);

    if (std::abs (inputMs - inputLatency.load()) > 0.001f || std::abs (outputMs - outputLatency.load()) > 0.001f)
    {
        inputLatency.store (std::max (0.0f, inputMs));
        outputLatency.store (std::max (0.0f, outputMs));
        latenciesChanged.store (true);
    }
}

CorvelEngine::CallbackStats CorvelEngine::takeCallbackStats()
{
    CallbackStats stats;
    stats.callbacks = callbacks.exchange (0);
    stats.frames = frames.exchange (0);
    const auto smallest = smallestBlock.exchange (std::numeric_limits<int>::max());
    const auto largest = largestBlock.exchange (0);
    stats.maxGapMs = float (longestGapUs.exchange (0)) / 1000.0f;

    if (stats.callbacks > 0 && smallest != std::numeric_limits<int>::max())
    {
        stats.minFrames = smallest;
        stats.maxFrames = largest;
    }

    return stats;
}

float CorvelEngine::blockDurationMs()
{
    const auto block = lastBlockFrames.load();
    const auto rate = sampleRate.load();
    return block > 0 && rate > 0 ? float (block * 1000.0 / rate) : 0.0f;
}

//==============================================================================
void CorvelEngine::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void CorvelEngine::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

bool CorvelEngine::connectServer (const juce::String& host, int port, const juce::String& userName, const juce::String& password)
{
    return transport.connectServer (host, port, userName, password);
}

void CorvelEngine::disconnectServer()
{
    transport.disconnectServer();
    ensureOfflineSession();
}

bool CorvelEngine::isServerConnected() { return transport.isServerConnected(); }
juce::String CorvelEngine::serverUserName() { return transport.userName(); }
juce::String CorvelEngine::currentGroup() { return transport.currentGroup(); }

bool CorvelEngine::joinGroup (const juce::String& group, const juce::String& password)
{
    const auto user = transport.userName();

    if (group.isEmpty() || user.isEmpty())
        return false;

    const bool sameSession = activeSession != nullptr && activeSession->online && activeSession->room == group
                             && activeSession->secret == password && activeSession->peer == user;

    // A member joining its own group again keeps the session the room plays on: the server
    // refuses another password and takes the same one as a second membership.
    if (! sameSession && transport.currentGroup() != group)
        installSession (createSession (true, group, password, user));

    return transport.joinGroup (group, password);
}

void CorvelEngine::leaveGroup (const juce::String& group)
{
    transport.leaveGroup (group);

    if (activeSession != nullptr && activeSession->online && activeSession->room == group)
        ensureOfflineSession();
}

void CorvelEngine::setAllowedPeers (const juce::StringArray& names, bool restrict)
{
    transport.setAllowedPeers (names, restrict);
}

void CorvelEngine::closePeer (const juce::String& name)
{
    transport.closePeer (name);
}

bool CorvelEngine::blocksComing (uint64_t nowUs) const noexcept
{
    // A few blocks of the device's own size at least, for a device whose blocks are that long.
    const auto rate = sampleRate.load();
    const auto blockUs = rate > 0 ? int64_t (lastBlockFrames.load() * 1.0e6 / rate) : 0;
    const auto lastBlockUs = lastCallbackUs.load();
    return lastBlockUs > 0 && int64_t (nowUs) - lastBlockUs < std::max (ownBlocksWindowUs, 3 * blockUs);
}

std::vector<CorvelEngine::PeerStatus> CorvelEngine::peers()
{
    std::vector<PeerStatus> result;
    auto* c = control();

    if (c == nullptr)
        return result;

    const auto now = monotonicMicros();
    // Arriving frames are taken in by this side's own blocks: while none come, a peer's count
    // stands still however well it sends.
    const bool ownBlocksComing = blocksComing (now);

    for (const auto& peer : transport.peers())
    {
        CorvelPeerInfo info {};

        if (peer.slot < 0 || corvel_control_peer_info (c, uint32_t (peer.slot), now, &info) != 1)
            continue;

        // Expected to arrive while the peer says it sends and this side wants it and takes it in,
        // whether or not it came lately: audio that stops then shows as an interruption.
        const auto settings = peerSettings.find (peer.name);
        const bool audible = settings == peerSettings.end() || settings->second.audible;

        PeerStatus status;
        status.name = peer.name;
        status.connected = info.peer_hears_us != 0;
        status.peerSending = info.peer_sends != 0 && audible && ownBlocksComing;
        status.sendActive = info.sending != 0;
        status.packetsReceived = info.audio_accepted;
        status.packetsDropped = info.frames_concealed;
        status.packetsSent = info.audio_sent;
        status.pingMs = info.ping_ms;
        status.roundtripMs = info.round_trip_ms;
        status.jitterBufferMs = info.jitter_buffer_ms;
        status.queueMs = info.queue_ms;
        status.bufferFloorMs = info.buffer_floor_ms;
        status.channels = info.peer_channels;
        status.latencyValid = info.report_present != 0;
        status.peerInputMs = info.peer_input_latency_ms;
        status.roundtripPartAMs = info.peer_output_latency_ms;
        status.roundtripPartBMs = info.peer_playout_delay_ms;
        status.frameCount = info.frames_decoded;
        status.lateCount = info.late_frames;
        status.pingSampleMs = info.last_ping_ms;
        result.push_back (status);
    }

    return result;
}

//==============================================================================
void CorvelEngine::serverConnected (bool ok, const juce::String& error)
{
    listeners.call ([&] (Listener& l) { l.serverConnected (ok, error); });
}

void CorvelEngine::serverDisconnected (bool requested, const juce::String& reason)
{
    listeners.call ([&] (Listener& l) { l.serverDisconnected (requested, reason); });
}

void CorvelEngine::groupJoined (bool ok, const juce::String& group, const juce::String& error)
{
    if (! ok && activeSession != nullptr && activeSession->online && activeSession->room == group
        && transport.currentGroup() != group)
        ensureOfflineSession();

    listeners.call ([&] (Listener& l) { l.groupJoined (ok, group, error); });
}

void CorvelEngine::groupLeft (const juce::String& group)
{
    listeners.call ([&] (Listener& l) { l.groupLeft (group); });
}

void CorvelEngine::peerJoined (const juce::String& peer)
{
    listeners.call ([&] (Listener& l) { l.peerJoined (peer); });
}

void CorvelEngine::peerJoinFailed (const juce::String& peer)
{
    listeners.call ([&] (Listener& l) { l.peerJoinFailed (peer); });
}

void CorvelEngine::peerLeft (const juce::String& peer)
{
    listeners.call ([&] (Listener& l) { l.peerLeft (peer); });
}

void CorvelEngine::peerSlotChanged (const juce::String& peer, int slot, uint32_t)
{
    if (slot < 0)
    {
        if (const auto found = peerSettings.find (peer); found != peerSettings.end())
            found->second.bufferModePending = false;

        return;
    }

    auto& entry = peerSettings[peer];
    entry.appliedBufferMode = entry.hasBufferMode ? entry.bufferMode : defaultBufferMode;
    entry.bufferModePending = false;
    applyPeerMix (peer);
}

} // namespace ravu::engine
