// process() is real-time code: it allocates nothing, takes no lock and makes no system call but
// the send thread's wake-up.
#include "engine/host/CorvelEngine.h"

#include "engine/host/AudioDeviceSetup.h"
#include "engine/host/MonotonicClock.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"
#include "core/model/Rules.h"

#include <cmath>
#include <thread>

namespace ravu::engine
{
namespace
{
    // The interface's buffer modes are the sound engine's: 0 its default, 1 the alternative,
    // 2 a fixed depth for a host that wants the least delay and takes concealment instead.
    static_assert (CORVEL_BUFFER_ADAPTIVE == 0u && CORVEL_BUFFER_GROW_ONLY == 1u && CORVEL_BUFFER_FIXED == 2u);

    constexpr int pollMs = 20;
    constexpr uint32_t slowTickMs = 1000;
    constexpr int initialScratch = 4096;
    constexpr int smallestScratch = 64;
    constexpr int largestBlockSize = 16384;
    constexpr double fallbackRate = 48000.0;
    constexpr int fallbackBlock = 2048;
    // The least depth, which slots open with unless the peer's last session taught another.
    constexpr uint32_t sessionLatencyFrames = 2;
    constexpr uint32_t sessionBitrate = 128000;
    constexpr float frameMs = 2.5f;
    const char* const offlineRoom = "ravu-local";

    /** A level in dB as the engine's linear factor: 0 at or below the floor, at most the ceiling. */
    struct GainRange
    {
        float floorDb, ceiling;

        float linear (float dB) const noexcept
        {
            if (! (dB > floorDb))
                return 0.0f;

            return juce::jlimit (0.0f, ceiling, std::pow (10.0f, dB / 20.0f));
        }
    };

    constexpr GainRange sendRange { -60.0f, 4.0f }, selfMonitorRange { -60.0f, 4.0f }, masterRange { -100.0f, 2.0f },
                        fileRange { -60.0f, 4.0f }, peerRange { -60.0f, 4.0f };

    float panFactor (int pan) noexcept
    {
        return juce::jlimit (-1.0f, 1.0f, float (pan) / 100.0f);
    }

    uint32_t bufferModeOf (int mode) noexcept
    {
        return mode == 2 ? CORVEL_BUFFER_FIXED : mode != 0 ? CORVEL_BUFFER_GROW_ONLY : CORVEL_BUFFER_ADAPTIVE;
    }

    /** Channel 0 or 1 of a pair, or the larger for any other index; never below 0. */
    float pick (float left, float right, int channel) noexcept
    {
        const auto level = channel == 0 ? left : channel == 1 ? right : std::max (left, right);
        return std::max (0.0f, level);
    }

    using core::text::utf8;

    float peakOf (const float* samples, int count) noexcept
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, count);
        return std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
    }
}

/** One engine instance: its handles and the three texts it was derived from. */
struct CorvelEngine::Session
{
    CorvelHandles handles {};
    bool online = false;
    juce::String room, secret, peer;
    int blockLimit = 0;   // the largest piece the engine was prepared for

    ~Session() { corvel_engine_destroy (&handles); }
};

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

bool CorvelEngine::installSession (const juce::String& room, const juce::String& secret, const juce::String& peer)
{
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

//==============================================================================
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

    if (corvel_derive_session (roomBytes.data(), roomBytes.size(), secretBytes.data(), secretBytes.size(),
                               peerBytes.data(), peerBytes.size(), config.key, &config.room_id, &config.peer_id) != CORVEL_OK)
        return {};

    const auto rate = sampleRate.load();
    const auto block = maxBlock.load();
    config.version = CORVEL_CONFIG_VERSION;
    config.sample_rate = uint32_t (rate > 0 ? juce::jlimit (8000.0, 384000.0, rate) : fallbackRate);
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
    transport.detachEngine();

    auto old = std::move (activeSession);
    activeSession = std::move (session);
    audioSession.exchange (activeSession.get());

    if (old != nullptr)
        while (audioSessionInUse.load() == old.get())
            std::this_thread::yield();

    const auto& h = activeSession->handles;
    transport.attachEngine (h.receive, h.send, h.control, [this] (const juce::String& peer) { return openParamsFor (peer); });
    old.reset();
    pollWhileNeeded();
}

void CorvelEngine::ensureOfflineSession()
{
    if (activeSession != nullptr && ! activeSession->online)
        return;

    const auto user = transport.userName();
    installSession (createSession (false, offlineRoom, juce::Uuid().toString(), user.isNotEmpty() ? user : "local"));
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
        && corvel_audio_prepare (session->handles.audio, uint32_t (juce::jlimit (8000.0, 384000.0, rate)),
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

void CorvelEngine::process (juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept
{
    const auto n = buffer.getNumSamples();

    const auto blockStartUs = monotonicMicros();

    {   // callback statistics
        const auto now = int64_t (blockStartUs);
        const auto previous = lastCallbackUs.exchange (now);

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

    const auto outputs = std::min (2, buffer.getNumChannels());

    if (session == nullptr || outputs <= 0 || n <= 0)
    {
        audioSessionInUse.store (nullptr);

        if (! buffer.hasBeenCleared())
            buffer.clear();

        return;
    }

    const float* inputPointers[2] {};
    uint32_t inputs = 0;
    const auto first = firstInput.load();
    const auto count = inputCount.load();

    for (int ch = first; ch < first + count && inputs < 2; ++ch)
        if (ch < buffer.getNumChannels() && ch < numInputChannels)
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

    // Only a room's session has frames for the send thread; at home nobody takes them.
    if (session->online)
        transport.wake();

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
    // In a room or with settings on their way there is something to hand over at once; with the
    // device's blocks coming (in the last second) and no room, only the slow tick's look at the
    // device; otherwise the engine has nothing to say.
    const auto sinceCallbackUs = int64_t (monotonicMicros()) - lastCallbackUs.load();
    bool urgent = options.plugin || isSessionOnline() || latenciesChanged.load() || ! transport.peers().empty();
    const bool blocksComing = lastCallbackUs.load() > 0 && sinceCallbackUs < int64_t (slowTickMs) * 1000;

    for (const auto& entry : peerSettings)
        urgent = urgent || entry.second.bufferModePending;

    const auto period = urgent ? pollMs : int (slowTickMs);

    if (! urgent && ! blocksComing)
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

std::vector<CorvelEngine::PeerStatus> CorvelEngine::peers()
{
    std::vector<PeerStatus> result;
    auto* c = control();

    if (c == nullptr)
        return result;

    const auto now = monotonicMicros();

    for (const auto& peer : transport.peers())
    {
        CorvelPeerInfo info {};

        if (peer.slot < 0 || corvel_control_peer_info (c, uint32_t (peer.slot), now, &info) != 1)
            continue;

        PeerStatus status;
        status.name = peer.name;
        status.connected = info.peer_hears_us != 0;
        status.peerSending = info.receiving != 0;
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

//==============================================================================
void CorvelEngine::applySettings()
{
    applySettingsTo (control());
}

void CorvelEngine::applySettingsTo (CorvelControl* c)
{
    if (c == nullptr)
        return;

    // The results are ignored: a refused value stays stored and goes to the next session.
    (void) corvel_control_set_send_format (c, CORVEL_FORMAT_PCM16, uint32_t (juce::jlimit (1, 2, inputCount.load())));
    (void) corvel_control_set_send_gain (c, sendRange.linear (sendGainDb));
    (void) corvel_control_set_send_muted (c, sendMuted ? 1 : 0);
    (void) corvel_control_set_self_monitor (c, selfMonitor && ! monitorMuted ? 1 : 0);
    (void) corvel_control_set_self_monitor_gain (c, selfMonitorRange.linear (selfMonitorGainDb));
    (void) corvel_control_set_self_monitor_pan (c, panFactor (selfMonitorPan));
    (void) corvel_control_set_master_gain (c, masterRange.linear (masterVolumeDb));
    (void) corvel_control_set_monitor_muted (c, monitorMuted ? 1 : 0);
    (void) corvel_control_set_file_gain (c, fileRange.linear (fileGain));
    (void) corvel_control_set_device_latency (c, inputLatency.load(), outputLatency.load());
}

void CorvelEngine::setSendMuted (bool muted)
{
    sendMuted = muted;

    if (auto* c = control())
        (void) corvel_control_set_send_muted (c, muted ? 1 : 0);
}

void CorvelEngine::setSendGainDb (float dB)
{
    sendGainDb = dB;

    if (auto* c = control())
        (void) corvel_control_set_send_gain (c, sendRange.linear (dB));
}

void CorvelEngine::setSelfMonitor (bool on)
{
    selfMonitor = on;
    applySettingsTo (control());
}

void CorvelEngine::setSelfMonitorGainDb (float dB)
{
    selfMonitorGainDb = dB;

    if (auto* c = control())
        (void) corvel_control_set_self_monitor_gain (c, selfMonitorRange.linear (dB));
}

void CorvelEngine::setSelfMonitorPan (int pan)
{
    selfMonitorPan = juce::jlimit (-100, 100, pan);

    if (auto* c = control())
        (void) corvel_control_set_self_monitor_pan (c, panFactor (selfMonitorPan));
}

void CorvelEngine::setEarGuardMode (int mode)
{
    earGuard.setMode (mode);
}

void CorvelEngine::setMasterVolumeDb (float dB)
{
    masterVolumeDb = dB;

    if (auto* c = control())
        (void) corvel_control_set_master_gain (c, masterRange.linear (dB));
}

void CorvelEngine::setMonitorMuted (bool muted)
{
    monitorMuted = muted;
    applySettingsTo (control());
}

//==============================================================================
void CorvelEngine::applyPeerMix (const juce::String& name)
{
    const auto slot = transport.slotOf (name);
    auto* c = control();

    if (c == nullptr || slot < 0)
        return;

    const auto& entry = peerSettings[name];
    (void) corvel_control_set_slot_audible (c, uint32_t (slot), entry.audible ? 1 : 0);
    (void) corvel_control_set_slot_gain (c, uint32_t (slot), peerRange.linear (entry.gainDb));
    (void) corvel_control_set_slot_pan (c, uint32_t (slot), panFactor (entry.pan));
}

void CorvelEngine::setPeerAudible (const juce::String& name, bool audible)
{
    peerSettings[name].audible = audible;
    applyPeerMix (name);
}

void CorvelEngine::setPeerGainDb (const juce::String& name, float dB)
{
    peerSettings[name].gainDb = dB;
    applyPeerMix (name);
}

void CorvelEngine::setPeerPan (const juce::String& name, int pan)
{
    peerSettings[name].pan = juce::jlimit (-100, 100, pan);
    applyPeerMix (name);
}

void CorvelEngine::setPeerBufferMode (const juce::String& name, int mode)
{
    auto& entry = peerSettings[name];
    entry.hasBufferMode = true;
    entry.bufferMode = mode;
    applyBufferMode (name, entry);
    applyPeerMix (name);
}

void CorvelEngine::applyBufferMode (const juce::String& name, PeerSettings& entry)
{
    const auto slot = transport.slotOf (name);
    auto* c = control();

    if (c == nullptr || slot < 0 || entry.bufferMode == entry.appliedBufferMode)
    {
        entry.bufferModePending = false;
        return;
    }

    const auto result = corvel_control_set_slot_buffer_mode (c, uint32_t (slot), bufferModeOf (entry.bufferMode));

    if (result == CORVEL_OK)
    {
        entry.appliedBufferMode = entry.bufferMode;
        entry.bufferModePending = false;
    }
    else if (result == CORVEL_EBUSY)
    {
        if (! entry.bufferModePending)
            core::AppLog::write ("engine", utf8 ("버퍼 모드를 미룸 (엔진 대기열이 참, ") + name + utf8 (", 칸 ")
                                               + juce::String (slot) + utf8 ("): 다시 보낸다"));

        entry.bufferModePending = true;
    }
    else
    {
        entry.bufferModePending = false;
    }
}

Transport::OpenParams CorvelEngine::openParamsFor (const juce::String& name) const
{
    Transport::OpenParams params;
    const auto found = peerSettings.find (name);
    params.latencyFrames = found != peerSettings.end() ? juce::jlimit (2, 64, found->second.latencyFrames) : int (sessionLatencyFrames);
    const auto mode = found != peerSettings.end() && found->second.hasBufferMode ? found->second.bufferMode : defaultBufferMode;
    params.bufferMode = int (bufferModeOf (mode));
    return params;
}

float CorvelEngine::peerLevel (const juce::String& name, int channel)
{
    const auto slot = transport.slotOf (name);
    CorvelMeters meters {};

    if (slot < 0 || slot >= CORVEL_SLOTS || ! readMeters (meters))
        return 0.0f;

    return pick (meters.slot[slot][0], meters.slot[slot][1], channel);
}

//==============================================================================
bool CorvelEngine::readMeters (CorvelMeters& meters) const
{
    auto* c = control();
    return c != nullptr && corvel_control_meters (c, &meters) == CORVEL_OK;
}

float CorvelEngine::inputLevel (int channel)
{
    CorvelMeters meters {};

    if (! readMeters (meters))
        return 0.0f;

    const float levels[2] { meters.input_left, meters.input_right };
    const auto count = juce::jlimit (1, 2, inputCount.load());
    return count == 1 ? std::max (0.0f, levels[0]) : pick (levels[0], levels[1], channel);
}

float CorvelEngine::sendLevel (int channel)
{
    CorvelMeters meters {};

    if (sendMuted || ! readMeters (meters))
        return 0.0f;

    const auto count = juce::jlimit (1, 2, inputCount.load());
    return count == 1 ? std::max (0.0f, meters.send_left) : pick (meters.send_left, meters.send_right, channel);
}

float CorvelEngine::outputLevel (int channel)
{
    return pick (outputMeters[0].level.load(), outputMeters[1].level.load(), channel);
}

float CorvelEngine::filePlayerLevel (int channel)
{
    return pick (fileMeters[0].level.load(), fileMeters[1].level.load(), channel);
}

//==============================================================================
juce::AudioIODevice* CorvelEngine::openDevice() const
{
    auto* manager = options.deviceManager ? options.deviceManager() : nullptr;
    return manager != nullptr ? manager->getCurrentAudioDevice() : nullptr;
}

void CorvelEngine::setInputChannels (int first, int count)
{
    count = juce::jlimit (1, 2, count);
    first = options.plugin ? 0 : std::max (0, first);
    firstInput.store (first);
    inputCount.store (count);

    if (auto* c = control())
        (void) corvel_control_set_send_format (c, CORVEL_FORMAT_PCM16, uint32_t (count));

    reconfigure();
}

bool CorvelEngine::reconfigure()
{
    if (options.plugin || ! options.deviceManager)
        return false;

    auto* manager = options.deviceManager();

    if (manager != registeredManager)
    {
        if (registeredManager != nullptr)
            registeredManager->removeChangeListener (this);

        registeredManager = manager;

        if (manager == nullptr)
            return false;

        manager->addChangeListener (this);
    }

    auto* device = manager != nullptr ? manager->getCurrentAudioDevice() : nullptr;

    if (device == nullptr || device->getActiveInputChannels().isZero())
        return false;

    const auto n = std::min (firstInput.load() + inputCount.load(), device->getInputChannelNames().size());

    if (n <= 0)
        return false;

    const auto active = device->getActiveInputChannels();
    bool allOn = true;

    for (int ch = 0; ch < n; ++ch)
        allOn = allOn && active[ch];

    if (allOn)
        return false;

    auto setup = manager->getAudioDeviceSetup();
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.inputChannels.setRange (0, n, true);
    const auto error = manager->setAudioDeviceSetup (setup, true);

    auto line = utf8 ("입력 채널 ") + juce::String (n) + utf8 ("개를 켬 (고른 입력 ") + inputChannelsLabel() + ")";

    if (error.isNotEmpty())
        line << ": " << error;

    core::AppLog::write ("audio", line + utf8 (" → ") + core::audiosetup::describeOpenDevice (*manager));
    return error.isEmpty();
}

void CorvelEngine::changeListenerCallback (juce::ChangeBroadcaster*)
{
    reconfigure();
}

int CorvelEngine::activeInputChannelCount()
{
    if (options.plugin || ! options.deviceManager)
        return inputCount.load();

    auto* device = openDevice();
    return device == nullptr || device->getActiveInputChannels().isZero() ? 0 : inputCount.load();
}

bool CorvelEngine::isInputAvailable()
{
    if (options.plugin || ! options.deviceManager)
        return true;

    auto* device = openDevice();
    return device != nullptr && ! device->getActiveInputChannels().isZero() && device->getCurrentSampleRate() > 0;
}

juce::String CorvelEngine::inputChannelsLabel()
{
    const auto count = inputCount.load();

    if (options.plugin)
        return juce::String (count) + " (bus)";

    const auto first = firstInput.load();
    return count == 1 ? juce::String (first + 1) : juce::String (first + 1) + "-" + juce::String (first + count);
}

juce::String CorvelEngine::deviceDescription()
{
    if (options.plugin)
        return "plugin";

    if (auto* device = openDevice())
        return device->getTypeName() + " / " + device->getName() + " / " + juce::String (juce::roundToInt (device->getCurrentSampleRate()))
               + " Hz / " + juce::String (device->getCurrentBufferSizeSamples());

    return "unknown";
}

CorvelEngine::DeviceInfo CorvelEngine::deviceInfo()
{
    DeviceInfo info;
    info.maxBlock = maxBlock.load();

    if (options.plugin)
    {
        info.typeName = "plugin";
        info.inputDevice = info.outputDevice = "DAW";
        info.sampleRate = sampleRate.load();
        info.bufferSize = maxBlock.load();
        return info;
    }

    auto* manager = options.deviceManager ? options.deviceManager() : nullptr;

    if (manager == nullptr)
        return info;

    auto* device = manager->getCurrentAudioDevice();

    if (device == nullptr)
    {
        info.typeName = manager->getCurrentAudioDeviceType();
        return info;
    }

    const auto setup = manager->getAudioDeviceSetup();
    info.typeName = device->getTypeName();
    info.sampleRate = device->getCurrentSampleRate();
    info.bufferSize = device->getCurrentBufferSizeSamples();
    info.outputDevice = setup.outputDeviceName.isNotEmpty() ? setup.outputDeviceName : device->getName();

    if (! device->getActiveInputChannels().isZero())
        info.inputDevice = setup.inputDeviceName.isNotEmpty() ? setup.inputDeviceName : device->getName();

    return info;
}

//==============================================================================
bool CorvelEngine::loadFile (const juce::File& file)
{
    return filePlayer.open (file);
}

void CorvelEngine::closeFile()
{
    filePlayer.close();
}

juce::String CorvelEngine::fileName()
{
    return core::rules::composeHangul (filePlayer.fileName());
}

void CorvelEngine::setFilePlaying (bool playing)
{
    filePlayer.setPlaying (playing);
}

void CorvelEngine::seekFile (double seconds)
{
    filePlayer.seek (seconds);
}

void CorvelEngine::setFileGainDb (float dB)
{
    fileGain = juce::jlimit (-30.0f, 10.0f, dB);
    const auto linear = std::min (4.0f, std::pow (10.0f, fileGain / 20.0f));
    fileGainLinear.store (linear);

    if (auto* c = control())
        (void) corvel_control_set_file_gain (c, linear);
}

} // namespace ravu::engine
