#include "engine/session/JamSession.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"

#include <algorithm>
#include <utility>

namespace ravu::core
{
namespace
{
void logJam (const juce::String& line)
{
    AppLog::write ("jam", line);
}

juce::String orWhenEmpty (const juce::String& s, const char* fallback)
{
    return s.isNotEmpty() ? s : text::utf8 (fallback);
}
} // namespace

JamSession::JamSession (Engine& e, AppStore& s, Scheduler& sch, Config c)
    : engine (e), store (s), scheduler (sch), config (std::move (c))
{
    jamPrefs = config.prefs;
    jamPrefs.bufferMode = 0;
    masterVolume = jamPrefs.keepMasterVolume ? jamPrefs.masterVolumeDb : 0.0f;

    chatChannel = std::make_unique<ChatChannel> (scheduler, config.sendChatMessage, config.fetchChatMessages);
    sessionReport = std::make_unique<SessionReport> (config.dataFolder);
    chatLog = std::make_unique<ChatLog> (config.dataFolder == juce::File() ? juce::File() : config.dataFolder.getChildFile ("chat"),
                                         config.chatLogClock);

    engine.addListener (this);
    store.addListener (this);
    chatChannel->addListener (this);

    engine.applySettings();
    if (! config.plugin)
        engine.setSendMuted (jamPrefs.sendMuted);
    engine.setSendGainDb (jamPrefs.sendGainDb);
    applyMix();
    engine.setEarGuardMode (jamPrefs.earGuard);
    engine.setAllowedPeers ({}, true);

    earGuardTimer = after (1000, &JamSession::earGuardFired);

    if (const auto& room = store.state().currentRoom)
        enterRoom (*room, false);
}

JamSession::~JamSession()
{
    alive.end();
    for (auto* id : { &monitorTimer, &retryTimer, &reconnectTimer, &earGuardTimer })
        cancelTimer (*id);

    if (jamState != idle)
        leaveJam (config.plugin ? "pluginClosed" : "quit");

    chatChannel->removeListener (this);
    store.removeListener (this);
    engine.removeListener (this);
}

int JamSession::after (int delayMs, void (JamSession::*fn)())
{
    return scheduler.schedule (delayMs, [this, fn, token = alive.token()]
    {
        if (token.alive())
            (this->*fn)();
    });
}

void JamSession::cancelTimer (int& id)
{
    scheduler.cancel (id);
    id = 0;
}

void JamSession::setState (State s)
{
    if (s == jamState)
        return;
    jamState = s;
    notify ([s] (Listener& l) { l.jamStateChanged (s); });
}

void JamSession::addReportEvent (const juce::String& type, const juce::String& detail)
{
    if (sessionReport->active)
        sessionReport->addEvent (type, detail);
}

//==============================================================================
void JamSession::storeChanged (AppStore::Change change)
{
    const auto& st = store.state();
    if (change == AppStore::currentRoom && st.realtimeState != Realtime::Replaced)
    {
        const auto& room = st.currentRoom;
        if (room && jamState == idle)
        {
            enterRoom (*room, false);
        }
        else if (room && room->id == currentRoomId)
        {
            const auto previousName = connection.aooUsername;
            connection = room->connection;
            if (connection.aooUsername.isEmpty())
                connection.aooUsername = previousName;
            updateAllowedPeers();
            notify ([] (Listener& l) { l.peersChanged(); });
        }
        else if (room)
        {
            leaveJam ("switch");
            // A listener told of the leave may have changed the store in between.
            if (const auto& next = store.state().currentRoom)
                enterRoom (*next, true);
        }
        else if (jamState != idle)
        {
            leaveJam ("left");
        }
    }
    else if (change == AppStore::realtimeState && st.realtimeState == Realtime::Replaced && jamState != idle)
    {
        leaveJam ("replaced");
    }
}

void JamSession::enterRoom (const RoomDetail& room, bool switched)
{
    auto line = text::utf8 ("방 입장: ") + room.id;
    if (room.type == "private")
        line << text::utf8 (" (비공개)");
    if (switched)
        line << text::utf8 (" (다른 기기가 들어간 방, 송출 정지)");
    logJam (line);

    currentRoomId = room.id;
    connection = room.connection;
    // Without a jam-server name of its own the user logs in, joins and is known to peers by the
    // account id: the server knows no empty name, so every connect would fail.
    if (connection.aooUsername.isEmpty() && store.state().me)
        connection.aooUsername = store.state().me->id;
    ownPeerName = connection.aooUsername;

    pendingChat.clear();
    chatChannel->open (currentRoomId, ownPeerName);

    peerTracks.clear();
    peerLatency.clear();
    failedPeers.clear();
    peersBeforeJoin.clear();
    mirroredPeers.clear();
    peerMix.clear();

    clearLinkFlags();
    rejoinPending = false;
    reconnectAttempts = 0;
    reconnectDelayMs = 0;

    engine.applySettings();
    if (! config.plugin)
        engine.setSendMuted (jamPrefs.sendMuted);
    applyInputChannels();

    mutedForOtherDevice = false;
    if (switched && ! engine.isSendMuted())
    {
        sendMutedBefore = false;
        mutedForOtherDevice = true;
        engine.setSendMuted (true);
    }

    engine.setDefaultBufferMode (jamPrefs.bufferMode);
    engine.setSendGainDb (jamPrefs.sendGainDb);
    applyMix();
    updateAllowedPeers();

    const auto& st = store.state();
    latencyProbe.arm (currentRoomId, room.hostId, room.hostPresent, ownPeerName, st.myRttMs, room.hostRttMs,
                      st.latencyCoefficient);

    connectJamServer();
    armWatchdog();
    scheduleMonitor();
}

void JamSession::connectJamServer()
{
    setState (connecting);

    if (engine.isServerConnected() && engine.serverUserName() == connection.aooUsername)
    {
        joinJamGroup();
        return;
    }

    if (engine.isServerConnected())
        engine.disconnectServer();
    if (! engine.connectServer (connection.aooHost, connection.aooPort, connection.aooUsername, connection.aooUserPassword))
        serverConnected (false, text::utf8 ("엔진이 접속을 시작하지 못함"));
}

void JamSession::joinJamGroup()
{
    setState (joining);

    if (engine.currentGroup() != connection.groupName || rejoinPending)
        engine.joinGroup (connection.groupName, connection.groupPassword);
    else
        groupJoined (true, connection.groupName, {});
}

void JamSession::groupJoined (bool ok, const juce::String& group, const juce::String& error)
{
    if (jamState == idle || group != connection.groupName)
        return;

    if (! ok)
    {
        addReportEvent ("groupJoinFailed", error);
        cancelTimer (retryTimer);
        const bool rejoin = jamState == joined;
        // The reconnect cleared the lost link, but out of the group the room is not back.
        if (rejoin && ! connectProblem)
        {
            connectProblem = true;
            problemKind = joinTimeout;
            publishLinkProblem();
        }
        retryTimer = scheduler.schedule (3000, [this, rejoin, token = alive.token()]
        {
            if (! token.alive())
                return;
            retryTimer = 0;
            if (rejoin && jamState == joined && engine.isServerConnected())
                engine.joinGroup (connection.groupName, connection.groupPassword);
            else if (! rejoin && jamState == joining)
                joinJamGroup();
        });
        return;
    }

    if (jamState != joined)
        groupJoinedOk();
    else
        endLateJoinProblem();   // a refused rejoin's retry got in
}

void JamSession::endLateJoinProblem()
{
    if (connectProblem)
    {
        logJam (text::utf8 ("합주 그룹에 들어감 (늦게)"));
        connectProblem = false;
        problemKind = none;
        publishLinkProblem();
    }
}

void JamSession::groupJoinedOk()
{
    cancelTimer (watchdogTimer);
    endLateJoinProblem();

    const auto info = engine.deviceInfo();
    SessionReport::Audio audio;
    audio.deviceType = orWhenEmpty (info.typeName, "unknown");
    audio.inputDevice = orWhenEmpty (info.inputDevice, "없음");
    audio.outputDevice = orWhenEmpty (info.outputDevice, "없음");
    audio.sampleRate = info.sampleRate;
    audio.bufferSize = info.bufferSize;
    audio.preparedBlock = info.maxBlock;
    audio.host = hostAndPort();

    // Taken only to restart the counters the statistics samples report; the peaks start again too,
    // so that the wait for the join and a room before tell nothing of this one.
    engine.takeCallbackStats();
    if (config.bridgeStats)
        config.bridgeStats();
    inputPeakDb = sendPeakDb = -100.0f;

    peerHistory.clear();
    const auto net = config.netInfo ? config.netInfo() : juce::var();

    const juce::String mode = config.plugin ? "plugin" : (vstMode ? "vst" : "standalone");
    sessionReport->start (currentRoomId, ownPeerName, mode, audio, net);
    addReportEvent ("joined", connection.groupName);
    lastSampleAtMs = scheduler.steadyNow();

    beginTranscript();

    updateAllowedPeers();
    setState (joined);
    for (const auto& peer : std::exchange (peersBeforeJoin, {}))
        admitPeer (peer);
    notify ([] (Listener& l) { l.peersChanged(); });
}

void JamSession::groupLeft (const juce::String& group)
{
    if (jamState == joined && group == connection.groupName)
        addReportEvent ("groupLeft", group);
}

void JamSession::peerJoined (const juce::String& peer)
{
    if (jamState == idle)
        return;

    // A peer's handshake can end before the server's answer to the join: it is told with the join.
    if (jamState != joined)
    {
        if (std::find (peersBeforeJoin.begin(), peersBeforeJoin.end(), peer) == peersBeforeJoin.end())
            peersBeforeJoin.push_back (peer);
        return;
    }

    admitPeer (peer);
}

void JamSession::admitPeer (const juce::String& peer)
{
    addReportEvent ("peerJoined", peer);

    if (config.onPeerAdmitted && ! connection.members.contains (peer))
    {
        config.onPeerAdmitted (peer);
        mirroredPeers.insert (peer);
    }
}

void JamSession::peerJoinFailed (const juce::String& peer)
{
    addReportEvent ("peerJoinFailed", peer);
    if (jamState == idle)
        return;
    if (const auto it = peerTracks.find (peer); it != peerTracks.end() && (it->second.state == 0 || it->second.state == 3))
        reportPeerFailed (peer, "aoo_joinfail");
}

void JamSession::peerLeft (const juce::String& peer)
{
    if (jamState == idle)
        return;
    std::erase (peersBeforeJoin, peer);
    addReportEvent ("peerLeft", peer);

    // Only a peer this session announced as admitted is announced as gone; the room's members stay.
    if (mirroredPeers.erase (peer) > 0 && config.onPeerLeft)
        config.onPeerLeft (peer);
}

void JamSession::updateAllowedPeers()
{
    juce::StringArray names;
    for (const auto& m : connection.members)
        if (m != ownPeerName)
            names.add (m);

    engine.setAllowedPeers (names, true);

    const auto now = scheduler.steadyNow();
    for (const auto& name : names)
        if (peerTracks.find (name) == peerTracks.end())
            peerTracks[name] = PeerTrack { 0, now, 0, -1, 0 };

    std::erase_if (peerTracks, [&] (const auto& t) { return ! names.contains (t.first); });
    std::erase_if (peerLatency, [&] (const auto& t) { return peerTracks.count (t.first) == 0; });
    std::erase_if (failedPeers, [&] (const auto& name) { return peerTracks.count (name) == 0; });
}

void JamSession::leaveJam (const juce::String& reason)
{
    logJam (text::utf8 ("방 나감: ") + currentRoomId + " (" + reason + ")");

    closeFile();

    for (auto* id : { &monitorTimer, &retryTimer, &reconnectTimer, &reachabilityTimer, &watchdogTimer })
        cancelTimer (*id);
    rejoinPending = false;
    clearLinkFlags();

    if (connection.groupName.isNotEmpty())
        engine.leaveGroup (connection.groupName);
    engine.disconnectServer();
    engine.setAllowedPeers ({}, true);

    if (mutedForOtherDevice)
    {
        engine.setSendMuted (sendMutedBefore);
        mutedForOtherDevice = false;
    }

    if (sessionReport->active)
    {
        addReportEvent ("leave", reason);
        sessionReport->finish (reason);
    }

    inputWatch = {};
    outputMissing = false;
    outputSinceMs = -1;
    chatLog->end();
    chatChannel->close();
    pendingChat.clear();
    latencyProbe.reset();
    peerHistory.clear();
    peerTracks.clear();
    peerLatency.clear();
    failedPeers.clear();
    peersBeforeJoin.clear();
    mirroredPeers.clear();
    peerMix.clear();

    currentRoomId = {};
    connection = {};
    applyMix();
    setState (idle);
    notify ([] (Listener& l) { l.peersChanged(); });
}

//==============================================================================
int JamSession::linkProblem() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (! (serverLost || serverUnreachable || connectProblem))
        return none;
    return problemKind != none ? problemKind : serverFailed;
}

void JamSession::publishLinkProblem()
{
    const bool problem = serverLost || serverUnreachable || connectProblem;
    const int kind = linkProblem();
    if (problem == publishedProblem && kind == publishedKind)
        return;
    publishedProblem = problem;
    publishedKind = kind;
    notify ([] (Listener& l) { l.linkProblemChanged(); });
}

void JamSession::clearLinkFlags()
{
    serverLost = connectProblem = allPeersSilent = serverUnreachable = false;
    reachabilityInFlight = false;
    problemKind = none;
    publishLinkProblem();
}

juce::String JamSession::hostAndPort() const
{
    return connection.aooHost + ":" + juce::String (connection.aooPort);
}

void JamSession::serverConnected (bool ok, const juce::String& error)
{
    if (jamState == idle)
        return;

    if (! ok)
    {
        if (serverLost)
        {
            problemKind = serverFailed;
            publishLinkProblem();
            scheduleReconnect();
        }
        else if (jamState == connecting)
        {
            reportLinkFailure (serverFailed, error);
        }
        return;
    }

    if (serverLost)
    {
        const auto seconds = juce::String ((double) (scheduler.steadyNow() - lossAtMs) / 1000.0, 1);
        addReportEvent ("serverReconnected", juce::String (reconnectAttempts) + " attempts, " + seconds + " s");
        logJam (text::utf8 ("합주 서버에 다시 연결됨 (") + juce::String (reconnectAttempts) + text::utf8 ("번 시도)"));
    }
    if (connectProblem)
    {
        logJam (text::utf8 ("합주 서버에 붙음 (처음 붙기 실패 뒤)"));
        addReportEvent ("serverConnected", {});
    }

    serverLost = connectProblem = false;
    problemKind = none;
    publishLinkProblem();
    cancelTimer (reconnectTimer);
    reconnectDelayMs = 0;

    if (jamState == connecting)
    {
        joinJamGroup();
    }
    else if (rejoinPending)
    {
        rejoinPending = false;
        engine.joinGroup (connection.groupName, connection.groupPassword);
    }
}

void JamSession::serverDisconnected (bool requested, const juce::String& reason)
{
    if (jamState == idle)
        return;

    const bool timedOut = reason == "timed out";
    if (jamState == connecting)
    {
        if (! requested && timedOut)
            reportLinkFailure (udpBlocked, reason);
        return;
    }

    if (! requested)
    {
        const int kind = timedOut ? udpBlocked : serverFailed;
        if (kind != problemKind)
        {
            problemKind = kind;
            publishLinkProblem();
        }
    }

    if (! serverLost)
    {
        serverLost = true;
        lossAtMs = scheduler.steadyNow();
        reconnectAttempts = 0;
        addReportEvent ("serverLost", reason);
        logJam (text::utf8 ("합주 서버 연결 끊김: ") + reason);
        publishLinkProblem();
    }

    rejoinPending = true;
    if (reconnectTimer == 0)
        scheduleReconnect();
}

void JamSession::reportLinkFailure (int kind, const juce::String& error)
{
    if (! (connectProblem && problemKind == kind))
    {
        connectProblem = true;
        problemKind = kind;
        const char* lead = kind == udpBlocked
            ? "합주 서버와 UDP 를 주고받지 못함 (TCP 는 붙음, 5초 동안 UDP 확인 답 없음 → 네트워크·방화벽이 UDP 를 막았을 수 있음): "
            : "합주 서버에 붙지 못함: ";
        logJam (text::utf8 (lead) + error + " (" + hostAndPort() + ")");
        addReportEvent (kind == udpBlocked ? "serverUdpBlocked" : "serverConnectFailed", error);
        publishLinkProblem();
    }

    cancelTimer (retryTimer);
    retryTimer = scheduler.schedule (3000, [this, token = alive.token()]
    {
        if (! token.alive())
            return;
        retryTimer = 0;
        if (jamState == connecting)
            connectJamServer();
    });
}

void JamSession::armWatchdog()
{
    cancelTimer (watchdogTimer);
    watchdogTimer = after (15000, &JamSession::watchdogFired);
}

void JamSession::watchdogFired()
{
    watchdogTimer = 0;
    if (jamState != connecting && jamState != joining)
        return;

    if (! connectProblem)
    {
        connectProblem = true;
        problemKind = joinTimeout;
        const char* what = jamState == connecting ? "초가 지나도 합주 서버에 붙지 못함" : "초가 지나도 합주 그룹에 들어가지 못함";
        logJam (text::utf8 ("방에 들어온 지 15") + text::utf8 (what) + " (" + hostAndPort() + ")");
        publishLinkProblem();
    }

    if (jamState == joining)
    {
        cancelTimer (retryTimer);
        joinJamGroup();
    }
    else if (retryTimer == 0)
    {
        connectJamServer();
    }

    if (jamState == connecting || jamState == joining)
        armWatchdog();
}

void JamSession::scheduleReconnect()
{
    reconnectDelayMs = reconnectDelayMs == 0 ? 1000 : std::min (reconnectDelayMs * 2, 30000);
    cancelTimer (reconnectTimer);
    reconnectTimer = after (reconnectDelayMs, &JamSession::reconnectFired);
}

void JamSession::reconnectFired()
{
    reconnectTimer = 0;
    if (jamState == idle || ! serverLost)
        return;

    if (engine.isServerConnected())
    {
        serverConnected (true, {});
        return;
    }

    ++reconnectAttempts;
    if (! engine.connectServer (connection.aooHost, connection.aooPort, connection.aooUsername, connection.aooUserPassword))
        scheduleReconnect();
}

void JamSession::startReachabilityCheck()
{
    if (! config.checkServerReachable || reachabilityInFlight || ! allPeersSilent || connection.aooHost.isEmpty())
        return;

    reachabilityInFlight = true;
    config.checkServerReachable (connection.aooHost, connection.aooPort,
                                 [this, asked = currentRoomId, token = alive.token()] (bool reachable)
                                 {
                                     if (token.alive())
                                         reachabilityAnswered (asked, reachable);
                                 });
}

void JamSession::reachabilityAnswered (const juce::String& askedRoomId, bool reachable)
{
    // An answer for a room left since then belongs to no check of this room.
    if (askedRoomId != currentRoomId)
        return;
    reachabilityInFlight = false;
    if (! allPeersSilent)
        return;

    if (serverUnreachable != ! reachable)
    {
        serverUnreachable = ! reachable;
        logJam (text::utf8 (reachable ? "합주 서버에 닿음" : "합주 서버에 닿지 않음 (인터넷 끊김으로 봄)"));
        addReportEvent (reachable ? "serverReachable" : "serverUnreachable", connection.aooHost);
    }

    publishLinkProblem();
    cancelTimer (reachabilityTimer);
    reachabilityTimer = after (5000, &JamSession::startReachabilityCheck);
}

} // namespace ravu::core
