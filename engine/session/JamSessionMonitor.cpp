/*
 * Runs the jam session's periodic monitor: a 400 ms timer chain drives monitorTick, which takes
 * one snapshot of the engine's peers and passes it to the tracking, latency and statistics steps.
 * Peer tracking runs first, because the check for a fully silent room counts the states it has
 * just set. Latency figures and peer history are updated before the statistics sample, which reads
 * both. Input and output watches turn lasting conditions into paired start and end report events.
 * The rest answers latency queries from a simulated, measured or preview source, in that order.
 */
#include "engine/session/JamSession.h"

#include "core/base/AppLog.h"
#include "core/base/Json.h"
#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"

#include <cmath>

namespace ravu::core
{
namespace
{
// Level in dB with a floor of -100: 1.0 gives 0, 0.001 gives -60, and 0.000001 would be -120 but
// is raised to -100. Zero, negative and NaN inputs fail the comparison and land on the floor too,
// so log10 sees positive values only.
float toDb (float x)
{
    return x > 0.0f ? std::max (20.0f * std::log10 (x), -100.0f) : -100.0f;
}

// One decimal is kept, so 12345 ms becomes "12.3 s".
juce::String durationText (int64_t ms)
{
    return juce::String ((double) ms / 1000.0, 1) + " s";
}

// Without connectedOnly the first entry of that name wins, connected or not. With it, the loop
// runs to the end and the last connected entry of that name wins. The pointer refers into the
// caller's vector and is valid only as long as that vector is unchanged; null means no match.
const Engine::PeerStatus* statusOf (const std::vector<Engine::PeerStatus>& peers, const juce::String& name, bool connectedOnly)
{
    const Engine::PeerStatus* found = nullptr;
    for (const auto& p : peers)
        if (p.name == name && (p.connected || ! connectedOnly))
        {
            found = &p;
            if (! connectedOnly)
                break;
        }
    return found;
}

bool finite (std::initializer_list<float> values)
{
    for (auto v : values)
        if (! std::isfinite (v))
            return false;
    return true;
}

// The array order is the meaning of PeerTrack::state: 0 connecting, 1 connected, 2 interrupted, 3
// failed. A new state needs a name here and a wider clamp, or it is reported as "failed".
const char* stateName (int state)
{
    static const char* const names[] = { "connecting", "connected", "interrupted", "failed" };
    return names[juce::jlimit (0, 3, state)];
}
} // namespace

// Each firing arms the next one, and cancelling first keeps a second call from starting a parallel
// chain. The token is tested before any member is touched, since the callback may outlive the
// session. jamState is read after the tick, so a tick that ends in idle also ends the chain.
void JamSession::scheduleMonitor()
{
    cancelTimer (monitorTimer);
    monitorTimer = scheduler.schedule (400, [this, token = alive.token()]
    {
        if (! token.alive())
            return;
        // This timer has already fired, so its handle is dropped before the tick can reach code
        // that cancels it.
        monitorTimer = 0;
        monitorTick();
        if (jamState != idle)
            scheduleMonitor();
    });
}

void JamSession::monitorTick()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto now = scheduler.steadyNow();

    // The count is cumulative, so it is logged only when it differs from the last logged value,
    // and at most once in 10 s.
    if (const auto skipped = engine.skippedMixBlocks(); skipped != lastSkippedLogged && now - skippedLoggedAtMs >= 10000)
    {
        AppLog::write ("audio", text::utf8 ("엔진이 상대 소리 섞기를 건너뛴 블록 (누적, E10): ") + juce::String (skipped));
        lastSkippedLogged = skipped;
        skippedLoggedAtMs = now;
    }

    const auto peers = engine.peers();
    bool changed = false;
    for (auto& [name, track] : peerTracks)
        trackPeer (name, track, peers, now, changed);

    watchAllSilent();

    const float input = std::max ({ engine.inputLevel (0), engine.inputLevel (1), 0.0f });
    const float send = std::max ({ engine.sendLevel (0), engine.sendLevel (1), 0.0f });
    // The peaks hold the loudest tick since the last statistics sample, which sets them back to
    // -100.
    inputPeakDb = std::max (inputPeakDb, toDb (input));
    sendPeakDb = std::max (sendPeakDb, toDb (send));

    // The watch returns 1 when a condition begins, 2 when it ends and 0 otherwise. On a start its
    // kind field names the condition; on an end kind is already back to 0, so lastKind has to be
    // read instead.
    switch (inputWatch.update (now, jamState == joined, engine.isSendMuted(), engine.activeInputChannelCount(), toDb (input)))
    {
        case 1:
            addReportEvent (inputWatch.kind == 2 ? "inputMissingStart" : "inputSilenceStart",
                            "channels " + engine.inputChannelsLabel() + ", " + engine.deviceDescription()
                                + ", sendGainDb " + juce::String (jamPrefs.sendGainDb, 1));
            break;
        case 2:
            addReportEvent (inputWatch.lastKind == 2 ? "inputMissingEnd" : "inputSilenceEnd",
                            durationText (inputWatch.lastDurationMs));
            break;
        default: break;
    }

    watchOutput (now);
    tickLatencyProbe (now, peers);
    updateLatency (now, peers);
    peerHistory.record (now, peers);

    // The interval is checked on ticks, so with ticks exactly 400 ms apart a sample falls on every
    // 13th one, at 5200 ms.
    if (jamState == joined && now - lastSampleAtMs >= 5000)
    {
        lastSampleAtMs = now;
        recordStatsSample (now, peers);
    }

    if (changed)
        notify ([] (Listener& l) { l.peersChanged(); });
    notify ([] (Listener& l) { l.audioStateChanged(); });
}

// Moves one peer through its states. Connecting or failed becomes connected when the engine
// reports a connection; connected and interrupted alternate with the packet flow; connecting
// becomes failed after 15 s. Each transition sets changed, which makes the tick notify the
// listeners once however many peers moved.
void JamSession::trackPeer (const juce::String& name, PeerTrack& track, const std::vector<Engine::PeerStatus>& peers,
                            int64_t now, bool& changed)
{
    const auto* s = statusOf (peers, name, false);
    auto& mix = mixFor (name);

    // The stored mix is pushed to the engine on the first tick that finds the peer connected with
    // applied unset. Doing it earlier would address a peer that the engine does not report as
    // connected.
    if (s != nullptr && s->connected && ! mix.applied)
    {
        engine.setPeerBufferMode (name, jamPrefs.bufferMode);
        engine.setPeerAudible (name, ! mix.muted);
        engine.setPeerGainDb (name, mix.gainDb);
        engine.setPeerPan (name, mix.pan);
        mix.applied = true;
    }

    if (s != nullptr && s->connected)
    {
        // A peer that timed out can still connect late. The packet count and time taken here are
        // the baseline for the interruption check, which therefore starts on the next tick with a
        // full 3 s ahead of it.
        if (track.state == 0 || track.state == 3)
        {
            track.state = 1;
            track.lastPacketsReceived = (int64_t) s->packetsReceived;
            track.lastChangeMs = now;
            changed = true;
            addReportEvent ("peerConnected", name);
            if (config.postAction)
                config.postAction ("peer_audio_connected", currentRoomId,
                                   jsonObject ({ { "ms_to_connect", (juce::int64) std::max<int64_t> (now - track.addedAtMs, 0) } }));
            if (jamState == joined)
                chatChannel->addNotice (memberName (name) + text::utf8 ("님이 입장했어요"), name);
            return;
        }

        // Any difference counts as progress, so a packet counter that restarts at a lower value is
        // not taken for silence.
        const bool progressed = (int64_t) s->packetsReceived != track.lastPacketsReceived;
        if (progressed)
        {
            track.lastPacketsReceived = (int64_t) s->packetsReceived;
            track.lastChangeMs = now;
        }
        // Missing packets mean trouble only if the peer is sending and is not muted on this side.
        const bool expected = s->peerSending && ! mix.muted;

        if (track.state == 1)
        {
            if (! expected)
            {
                // While no sound is expected the clock is moved along. After a minute of mute, an
                // unmuted peer therefore gets 3 s to deliver packets instead of being marked
                // interrupted at once.
                track.lastChangeMs = now;
            }
            else if (! progressed && now - track.lastChangeMs >= 3000)
            {
                track.state = 2;
                ++track.dropCount;
                changed = true;
                addReportEvent ("peerInterrupted", name);
            }
        }
        else if (track.state == 2 && (progressed || ! expected))
        {
            track.state = 1;
            track.lastChangeMs = now;
            changed = true;
            addReportEvent ("peerResumed", name);
        }
        return;
    }

    // Only a peer that is still connecting can time out, so the event and the failure report come
    // once per attempt and not on every later tick.
    if (track.state == 0 && now - track.addedAtMs >= 15000)
    {
        track.state = 3;
        changed = true;
        addReportEvent ("peerJoinTimeout", name);
        // A plain timeout is reported only when no server or connection problem is known.
        // Otherwise the known problem is given as the reason, with blocked UDP told apart from a
        // lost server.
        const char* reason = ! (serverLost || serverUnreachable || connectProblem) ? "timeout"
                           : problemKind == udpBlocked                            ? "udp_blocked"
                                                                                   : "aoo_server_lost";
        reportPeerFailed (name, reason);
    }
}

// Silent means joined, at least one peer interrupted and none connected. States 2, 0 and 3
// together count as silent; 2 and 1 do not, nor does a room where everyone is still connecting.
// The work below runs only when the answer flips, so a long silence starts one reachability check
// and not one per tick.
void JamSession::watchAllSilent()
{
    int interrupted = 0, connected = 0;
    for (const auto& [name, track] : peerTracks)
    {
        interrupted += track.state == 2 ? 1 : 0;
        connected += track.state == 1 ? 1 : 0;
    }

    const bool silent = jamState == joined && interrupted > 0 && connected == 0;
    if (silent == allPeersSilent)
        return;

    allPeersSilent = silent;
    if (silent)
    {
        AppLog::write ("jam", text::utf8 ("상대 소리가 모두 끊김 → 합주 서버·서버 연결 확인"));
        if (config.onAllPeersSilent)
            config.onAllPeersSilent();
        startReachabilityCheck();
        return;
    }

    // The timer and the unreachable flag are cleared before publishLinkProblem, so the problem is
    // published from the updated state.
    cancelTimer (reachabilityTimer);
    if (serverUnreachable)
    {
        serverUnreachable = false;
        AppLog::write ("jam", text::utf8 ("상대 소리가 다시 들림 → 합주 서버 연결 끊김 표시를 내림"));
    }
    publishLinkProblem();
}

void JamSession::watchOutput (int64_t now)
{
    // The output is gone when the engine names no output device (a plug-in host always has one).
    if (jamState == joined && engine.deviceInfo().outputDevice.isEmpty())
    {
        if (outputMissing)
            return;
        // -1 means the wait is not running. The output must be absent for 5 s on end, and one tick
        // with a device starts the wait over.
        if (outputSinceMs == -1)
            outputSinceMs = now;
        if (now - outputSinceMs >= 5000)
        {
            outputMissing = true;
            // The start is the moment of the report, not of the loss. An output lost at 10000 ms,
            // reported at 15000 and back at 22000 gives a duration of "7.0 s".
            outputStartedAtMs = now;
            addReportEvent ("outputMissingStart", engine.deviceDescription());
        }
        return;
    }

    // Reached when a device is present and also when the session is no longer joined, so leaving
    // the room closes an open event.
    outputSinceMs = -1;
    if (outputMissing)
    {
        outputMissing = false;
        addReportEvent ("outputMissingEnd", durationText (now - outputStartedAtMs));
    }
}

// Watches for two conditions, of which at most one is open: kind 1 is silence on active channels,
// kind 2 is no active channel at all. Each must last 5 s before it is reported, and durations
// count from the report. The two since-times are -1 while their wait is not running.
int JamSession::InputWatch::update (int64_t now, bool joined, bool sendMuted, int channels, float dB)
{
    const auto end = [&] (int endedKind)
    {
        lastKind = endedKind;
        kind = 0;
        lastDurationMs = now - startedAtMs;
        return 2;
    };

    // Outside a room or with sending muted, a quiet input says nothing. Both waits are dropped and
    // an open condition is closed.
    if (! joined || sendMuted)
    {
        silenceSinceMs = missingSinceMs = -1;
        return kind == 0 ? 0 : end (kind);
    }

    if (channels > 0)
    {
        missingSinceMs = -1;
        if (kind == 2)
        {
            // Channels are back. If they are quiet, the silence wait starts with this tick, so
            // silence can be reported 5 s from now.
            silenceSinceMs = dB > -60.0f ? -1 : now;
            return end (2);
        }
        if (kind == 1)
        {
            // Silence begins at -60 dB or below but ends only above -50 dB. A level of -55 dB
            // neither starts nor ends it, which keeps noise around one threshold from producing a
            // string of events.
            if (dB > -50.0f)
            {
                silenceSinceMs = -1;
                return end (1);
            }
            return 0;
        }
        if (dB > -60.0f)
        {
            silenceSinceMs = -1;
            return 0;
        }
        if (silenceSinceMs == -1)
            silenceSinceMs = now;
        if (now - silenceSinceMs > 4999)
        {
            startedAtMs = now;
            kind = 1;
            return 1;
        }
        return 0;
    }

    silenceSinceMs = -1;
    if (missingSinceMs == -1)
        missingSinceMs = now;
    // The channels vanished during silence, so silence is closed first. The missing wait began on
    // this same tick: channels lost at 20000 ms end the silence then and are reported missing from
    // 25000 ms on.
    if (kind == 1)
        return end (1);
    if (kind == 2 || now - missingSinceMs < 5000)
        return 0;
    kind = 2;
    startedAtMs = now;
    return 1;
}

// The insert doubles as the test: a peer already in failedPeers is not reported again, whatever
// the new reason.
void JamSession::reportPeerFailed (const juce::String& peer, const juce::String& reason)
{
    if (! failedPeers.insert (peer).second)
        return;
    if (config.postAction)
        config.postAction ("peer_audio_failed", currentRoomId, jsonObject ({ { "reason", reason } }));
}

void JamSession::recordStatsSample (int64_t now, const std::vector<Engine::PeerStatus>& peers)
{
    if (! sessionReport->active)
        return;

    juce::Array<juce::var> memberObjects;
    int sendingTo = 0;
    for (const auto& [name, track] : peerTracks)
    {
        const auto* s = statusOf (peers, name, false);
        // A tracked peer that the engine does not list still gets a row, filled with default
        // figures.
        const Engine::PeerStatus none;
        const auto& st = s != nullptr ? *s : none;
        sendingTo += st.sendActive ? 1 : 0;
        const auto& mix = mixFor (name);

        // The parts are rounded one by one, as latencySplit does, so the total matches the numbers
        // given out there: 15.4, 25.4 and 18.4 give 58, though their sum rounds to 59. Without a
        // split the value stays 0.
        int oneWay = 0;
        if (const auto it = peerLatency.find (name); it != peerLatency.end() && it->second.split.value)
            for (float part : *it->second.split.value)
                oneWay += (int) std::lround (std::max (part, 0.0f));

        memberObjects.add (jsonObject ({
            { "user", name },
            { "state", stateName (track.state) },
            { "dropCount", track.dropCount },
            { "pingMs", st.pingMs },
            { "roundtripMs", st.roundtripMs },
            { "jitterBufferMs", st.jitterBufferMs },
            { "queueMs", st.queueMs },
            { "bufferFloorMs", st.bufferFloorMs },
            { "packetsReceived", (juce::int64) st.packetsReceived },
            { "packetsDropped", (juce::int64) st.packetsDropped },
            { "packetsResent", (juce::int64) st.packetsResent },
            { "sendActive", st.sendActive },
            { "packetsSent", (juce::int64) st.packetsSent },
            { "gainDb", mix.gainDb },
            { "pan", mix.pan },
            { "mutedByMe", mix.muted },
            { "oneWayMs", oneWay },
            { "peerInputMs", st.peerInputMs },
        }));
    }

    const auto calls = engine.takeCallbackStats();
    const auto bridge = config.bridgeStats ? config.bridgeStats() : juce::var();
    juce::var net;
    if (config.netStats)
        net = config.netStats (net::makePeerWindows (peerHistory, now, peers));

    sessionReport->addSample (jsonObject ({
        { "t", juce::Time::getCurrentTime().toISO8601 (true) },
        { "serverConnected", engine.isServerConnected() },
        { "sendPeakDb", sendPeakDb },
        { "inputPeakDb", inputPeakDb },
        { "sendMuted", engine.isSendMuted() },
        { "sendingTo", sendingTo },
        { "sendGainDb", jamPrefs.sendGainDb },
        { "inputChannels", engine.inputChannelsLabel() },
        { "inputSilent", inputWatch.kind == 1 },
        { "inputMissing", inputWatch.kind == 2 },
        { "outputMissing", outputMissing },
        { "sendChannels", engine.inputChannelCount() },
        { "masterDb", masterVolume },
        { "monitorMuted", monitorMuted },
        { "selfMonitor", jamPrefs.selfMonitor },
        { "selfMonitorAudible", selfMonitorState() },
        { "selfMonitorDb", jamPrefs.selfMonitorDb },
        { "selfMonitorPan", jamPrefs.selfMonitorPan },
        { "bufferMode", jamPrefs.bufferMode == 0 ? "latency" : "stable" },
        { "memberCount", (int) connection.members.size() },
        { "calls", jsonObject ({ { "count", calls.callbacks },
                                 { "frames", (juce::int64) calls.frames },
                                 { "minFrames", calls.minFrames },
                                 { "maxFrames", calls.maxFrames },
                                 { "maxGapMs", calls.maxGapMs } }) },
        { "myOutputMs", localLatencyMs() },
        { "bridge", bridge },
        { "net", net },
        { "members", memberObjects },
    }));
    inputPeakDb = sendPeakDb = -100.0f;
}

//==============================================================================
float JamSession::localLatencyMs()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const float ms = (config.plugin || vstMode) ? engine.blockDurationMs() : engine.outputLatencyMs();
    return std::isfinite (ms) ? std::max (ms, 0.0f) : 0.0f;
}

// Splits the measured round trip into network, buffer and end-device shares per peer. With ping
// 20, round trip 80 and parts A 5, B 10 and C 5, remaining is 80 - (5 + 5 + 10 + 10) = 50. With
// peer input 10, jitter buffer 25, floor 20 and local 8, the shares are buffer 25, net 50 - 10 -
// 25 = 15 and ends 10 + 8 = 18.
void JamSession::updateLatency (int64_t now, const std::vector<Engine::PeerStatus>& peers)
{
    const float local = localLatencyMs();
    for (const auto& [name, track] : peerTracks)
    {
        const auto* s = statusOf (peers, name, true);
        std::optional<float> ping;
        std::optional<std::array<float, 3>> split;

        if (s != nullptr && std::isfinite (s->pingMs) && s->pingMs > 0.0f)
        {
            ping = s->pingMs;
            if (s->latencyValid
                && finite ({ s->roundtripMs, s->jitterBufferMs, s->bufferFloorMs, s->peerInputMs,
                             s->roundtripPartAMs, s->roundtripPartBMs, s->roundtripPartCMs, local }))
            {
                const float half = s->pingMs * 0.5f;
                const float remaining = s->roundtripMs - (s->roundtripPartCMs + s->roundtripPartAMs + half + s->roundtripPartBMs);
                // The remainder must cover at least half the ping plus the peer's input delay,
                // with 0.01 ms allowed for rounding. Figures that do not add up give no split, and
                // the ping alone is kept.
                if (half + s->peerInputMs - 0.01f <= remaining)
                {
                    const float buffer = std::max ({ 0.0f, s->jitterBufferMs, s->bufferFloorMs });
                    // The network share never drops below half the ping, even when the buffer
                    // figure would use up the whole remainder.
                    const float net = std::max (remaining - s->peerInputMs - buffer, half);
                    split = std::array<float, 3> { net, buffer, std::max (s->peerInputMs, 0.0f) + local };
                }
            }
        }

        // Both are fed on every tick, with an empty optional when there is no valid measurement.
        auto& latency = peerLatency[name];
        latency.ping.feed (now, ping);
        latency.split.feed (now, split);
    }
}

// A simulation overrides measured values, and a preview serves only while no measured ping exists.
// Fields are rounded to whole milliseconds and kept from going negative. detailed is set only when
// the three shares are known, so check it before relying on them.
std::optional<LatencySplit> JamSession::latencySplit (const juce::String& peer, int index) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (delaySimulation.isNotEmpty())
        if (auto simulated = parseDelaySimulation (delaySimulation, index))
            return simulated;

    if (const auto it = peerLatency.find (peer); it != peerLatency.end() && it->second.ping.value)
    {
        const auto whole = [] (float v) { return std::max ((int) std::lround (v), 0); };
        LatencySplit split;
        split.pingMs = whole (*it->second.ping.value);
        if (const auto& parts = it->second.split.value)
        {
            split.netMs = whole ((*parts)[0]);
            split.bufferMs = whole ((*parts)[1]);
            split.endsMs = whole ((*parts)[2]);
            split.detailed = true;
        }
        return split;
    }

    if (const auto it = previewLatency.find (peer); it != previewLatency.end())
        return it->second;
    return std::nullopt;
}

void JamSession::setPreviewLatency (const juce::String& peer, int pingMs, int totalMs)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (const auto split = splitLatency (pingMs, totalMs))
        previewLatency[peer] = *split;
    notify ([] (Listener& l) { l.audioStateChanged(); });
}

void JamSession::setDelaySimulation (const juce::String& textIn)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto t = text::toLowerAscii (text::trim (textIn));
    // Text that does not parse is treated like "off". Index 0 serves only as a trial here; the
    // text itself is stored and latencySplit parses it again with each caller's index.
    delaySimulation = (t == "off" || ! parseDelaySimulation (t, 0)) ? juce::String() : t;
    AppLog::write ("jam", text::utf8 ("개발용 지연 흉내: ") + (delaySimulation.isEmpty() ? juce::String ("off") : delaySimulation));
    notify ([] (Listener& l) { l.audioStateChanged(); });
}

void JamSession::tickLatencyProbe (int64_t now, const std::vector<Engine::PeerStatus>& peers)
{
    if (jamState != joined)
        return;
    // A finished measurement is returned on a single tick, so it is logged and reported once per
    // arming.
    const auto done = latencyProbe.tick (now, peers);
    if (! done)
        return;

    const auto detail = "estimated " + juce::String (done->estimatedMs) + " ms (my " + juce::String (done->myRttMs)
                      + " + host " + juce::String (done->hostRttMs) + "), actual " + juce::String (done->actualMs) + " ms";
    AppLog::write ("jam", text::utf8 ("지연 보정 자료 보냄: ") + detail);
    addReportEvent ("latencyTelemetry", detail);
    if (config.reportLatency)
        config.reportLatency (*done);
}

} // namespace ravu::core
