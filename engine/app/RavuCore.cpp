/*
 * Builds the client core, wires its parts together and takes them apart again in a fixed order.
 * The constructor chooses between an in-process service and network transports, and the API client
 * and the realtime channel then see only the chosen pair of links. Afterwards control arrives
 * through listeners: sign-in steps start and stop the round-trip measurement, and store changes
 * retarget it and feed the connection watch. attachEngine() adds the jam session, which reaches
 * the API through callbacks in its config. Reachability probes block on threads of their own and
 * post their answers to the message thread.
 */
#include "engine/app/RavuCore.h"

#include "core/app/MemoryTokenStore.h"
#include "core/app/MessageThreadPost.h"
#include "core/base/PrivateFolder.h"
#include "core/base/AppLog.h"
#include "core/base/AtomicFile.h"
#include "core/base/ErrorCode.h"
#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"
#include "core/base/UserLocale.h"
#include "core/service/HttpTransport.h"
#include "core/service/WsTransport.h"

namespace ravu::core
{

namespace
{

using text::utf8;

// Falls back to "unknown" for a null or empty name, so a log line always has a reason in it.
juce::String errorName (const ApiError& error)
{
    const auto* name = errorCodeName (error.code);
    return name != nullptr && *name != 0 ? juce::String (name) : juce::String ("unknown");
}

bool isSignedInStep (AuthController::Step step)
{
    return step == AuthController::Step::discord || step == AuthController::Step::done
           || step == AuthController::Step::home;
}

} // namespace

// The order is the dependency order: the log opens before anything writes to it, the links exist
// before api and realtime, the token store before auth, and auth and photos before account,
// because each constructor takes references to the earlier objects.
RavuCore::RavuCore (CoreConfig configuration, std::unique_ptr<RestTransport> rest,
                    std::unique_ptr<RealtimeTransport> realtimeLink)
    : config (std::move (configuration)),
      realScheduler (RealScheduler::Clocks { config.wallClock, {} })
{
    if (config.logFile != juce::File())
    {
        AppLog::open (config.logFile);
        writeEnvironmentLines();
    }
    AppLog::write ("app", utf8 ("서버: ") + ServerPreset::describe (config.server));
    // The user's folder holds the login, the logs and the chat transcripts: for this user only.
    if (config.settingsFolder != juce::File())
        makePrivateTree (config.settingsFolder);
    removeInterruptedWrites();

    // The preset's jam address is used unless the caller gave one. An in-process jam server that
    // reports a port above 0 then overrides either: with port 5000 the address becomes the
    // loopback host and 5000, while port 0 leaves it as it was.
    if (config.server.kind == ServerPreset::Kind::fake && ! config.fakeAooGiven)
    {
        config.fakeAooHost = config.server.aooHost;
        config.fakeAooPort = config.server.aooPort;
    }
    // Borrowed pointers. The objects belong to inProcess or to restTransport and
    // realtimeTransport, so those owners have to outlive api and realtime, which keep references
    // to the links.
    RestTransport* restLink = nullptr;
    RealtimeTransport* realtimeLinkUsed = nullptr;
    if (config.server.kind == ServerPreset::Kind::fake)
    {
        jassert (config.inProcessServiceMaker); // only a program that links the fake selects its preset
        inProcess = config.inProcessServiceMaker (realScheduler, config, config.settingsFolder);
        if (const int port = inProcess->ownJamServerPort(); port > 0)
        {
            config.fakeAooHost = "127.0.0.1";
            config.fakeAooPort = port;
        }
        restLink = &inProcess->restLink();
        realtimeLinkUsed = &inProcess->realtimeLink();
    }
    else
    {
        const auto post = messageThreadPost();
        // A transport handed to the constructor takes precedence over the network one. In fake
        // mode neither argument is used.
        restTransport = rest != nullptr ? std::move (rest) : std::make_unique<HttpTransport> (config.server.apiBase, post);
        realtimeTransport = realtimeLink != nullptr ? std::move (realtimeLink)
                                                    : std::make_unique<WsTransport> (config.server.realtimeUrl, post);
        restLink = restTransport.get();
        realtimeLinkUsed = realtimeTransport.get();
    }

    api = std::make_unique<ApiClient> (*restLink, config.build);
    events = std::make_unique<ActionEventQueue> (realScheduler, [this] (const juce::Array<juce::var>& batch) { sendEvents (batch); });

    realtime = std::make_unique<Realtime> (*realtimeLinkUsed, realScheduler, config.build);
    realtime->mode = config.isPlugin ? "plugin" : "app";
    realtime->os = "linux";
    realtime->addListener (&store);

    const bool fakeMode = config.server.kind == ServerPreset::Kind::fake;
    if (config.showcase.isNotEmpty() || (fakeMode && config.fakeLogin.isNotEmpty()))
        tokenStore = std::make_unique<MemoryTokenStore>();
    else
        tokenStore = makeCredentialTokenStore (config.server.credentialName);
    // Clearing comes before the test sign-in, otherwise the reset would wipe the token just
    // obtained.
    if (config.fakeReset && fakeMode)
        tokenStore->clear();
    // The cast holds because this condition, fake mode with a fakeLogin, is one of the two cases
    // in which a MemoryTokenStore was created above.
    if (fakeMode && config.fakeLogin.isNotEmpty())
        signInTestAccount (static_cast<MemoryTokenStore&> (*tokenStore));

    if (config.server.kind != ServerPreset::Kind::fake)
    {
        refreshLock = std::make_unique<RefreshLock> (config.server.credentialName, *tokenStore, realScheduler);
        api->setRefreshCoordinator (refreshLock.get());
    }

    auth = std::make_unique<AuthController> (*api, *realtime, store, *tokenStore, realScheduler, config.build);
    home = std::make_unique<HomeController> (*api, *realtime, store, realScheduler);
    room = std::make_unique<RoomController> (*api, store);

    const auto photoFolder = config.settingsFolder != juce::File() ? config.settingsFolder.getChildFile ("photos") : juce::File();
    photos = std::make_unique<PhotoCache> (*api, store, realScheduler, photoFolder);
    account = std::make_unique<AccountService> (*api, store, *auth, *photos);
    quality = std::make_unique<net::QualityMonitor> (store, realScheduler);

    auth->addListener (this);
    auth->beforeLogout = [this] { leaveRoomAtLogout(); };
    store.addListener (this);

    checkLeftOnQuit();
}

// Runs against the wiring order. The last requests go out while api and home still exist, then the
// threads stop, then jam goes before the engine it refers to, then the controllers, and the
// transports go only after the api and realtime objects that use them.
RavuCore::~RavuCore()
{
    AppLog::write ("app", utf8 ("종료 중"));
    prepareQuit();
    leaveRoomOnQuit();
    // This callback captures this and calls api, so it is removed before api goes.
    store.onStaleRoom = nullptr;

    *alive = false;
    // alive is false by now, so a reachability answer still queued for the message thread returns
    // without calling its callback. The reporter goes early because its callback ends in api.
    rttReporterThread.reset();
    if (quality != nullptr)
        quality->stopProbe();
    // Cancelling every probe before the first join lets the workers wind down side by side instead
    // of one after another.
    for (auto& worker : reachabilityWorkers)
        worker.probe.cancel();
    for (auto& worker : reachabilityWorkers)
        worker.thread.join();
    reachabilityWorkers.clear();

    if (jam != nullptr)
        jam->removeListener (this);
    jam.reset();
    // The hook runs while the old engine still exists, so its users can let go of it; without an
    // engine it is not called.
    if (engineHost != nullptr && beforeEngineReplaced)
        beforeEngineReplaced();
    engineHost.reset();

    quality.reset();
    account.reset();
    photos.reset();
    room.reset();
    home.reset();

    auth->removeListener (this);
    store.removeListener (this);
    auth.reset();

    realtime->removeListener (&store);
    realtime->disconnect();
    realtime.reset();

    // api holds a plain pointer to the lock and has to drop it before the lock is destroyed.
    api->setRefreshCoordinator (nullptr);
    refreshLock.reset();
    api.reset();
    realtimeTransport.reset();
    restTransport.reset();

    inProcess.reset();

    if (config.logFile != juce::File())
        AppLog::close();
}

// Adds up the files removed from the settings folder, its credentials subfolder and the log's
// folder, skipping a place that is not configured. With 1, 2 and 0 removed it logs 3; with nothing
// removed it logs nothing.
void RavuCore::removeInterruptedWrites()
{
    // Files of a write that a crash or a kill interrupted: the file itself was never touched.
    int removed = 0;
    if (config.settingsFolder != juce::File())
        removed += atomicfile::removeInterruptedWrites (config.settingsFolder)
                 + atomicfile::removeInterruptedWrites (config.settingsFolder.getChildFile ("credentials"));
    // The session reports beside the log: one cut off while it grew leaves megabytes.
    if (config.logFile != juce::File())
        removed += atomicfile::removeInterruptedWrites (config.logFile.getParentDirectory());
    if (removed > 0)
        AppLog::write ("app", utf8 ("중단된 저장이 남긴 임시 파일을 지움: ") + juce::String (removed) + utf8 ("개"));
}

// Needs inProcess, so it works in fake mode only, and runs before auth is built so that auth finds
// the token in the store. The name is trimmed and lowercased: " Ada " signs up as "ada". An empty
// token means failure, which is logged and does not stop the start.
void RavuCore::signInTestAccount (MemoryTokenStore& memory)
{
    const auto username = text::toLowerAscii (text::trim (config.fakeLogin));
    juce::String failure;
    memory.token = inProcess->signUpTestAccount (username, failure);
    if (memory.token.isEmpty())
        AppLog::write ("fake", utf8 ("테스트 계정을 만들지 못함 (") + failure + utf8 (") → 로그인 화면"));
    else
        AppLog::write ("fake", utf8 ("테스트 계정으로 로그인: @") + username);
}

void RavuCore::writeEnvironmentLines()
{
    auto first = juce::String ("Ravu ") + versionName + utf8 (" (빌드 ") + juce::String (config.build)
                 + utf8 (", 커밋 ") + commitName + "), ";
    if (config.isPlugin)
        first << utf8 ("플러그인 (호스트 ")
              << juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileName() << ")";
    else
        first << utf8 ("독립 앱");
    AppLog::write ("app", first);

    AppLog::write ("app", juce::SystemStats::getOperatingSystemName() + ", CPU " + juce::SystemStats::getCpuModel().trim()
                              + " (" + juce::String (juce::SystemStats::getNumCpus()) + utf8 ("개), 메모리 ")
                              + juce::String (juce::SystemStats::getMemorySizeInMegabytes()) + " MB, " + userLanguageAndRegion());
    AppLog::write ("app", utf8 ("설정 폴더: ") + config.settingsFolder.getFullPathName());
}

void RavuCore::start()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // exchange() returns the previous value: the first call gets false and goes on, later calls
    // get true and return, so auth starts once.
    if (std::exchange (started, true))
        return;
    auth->start();
}

// Can be called again to swap engines. The old session goes first because it refers to the old
// engine, then the hook runs, then the old engine is replaced. newEngine must not be null, since
// the new session is built on a reference to it. The callbacks set below replace those the caller
// put in jamConfig.
void RavuCore::attachEngine (std::unique_ptr<Engine> newEngine, JamSession::Config jamConfig)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (jam != nullptr)
    {
        jam->removeListener (this);
        jam.reset();
    }
    if (engineHost != nullptr && beforeEngineReplaced)
        beforeEngineReplaced();
    engineHost = std::move (newEngine);

    jamConfig.plugin = config.isPlugin;
    if (auto* service = inProcess.get()) // peers the jam server admits show in the fake's rooms
    {
        jamConfig.onPeerAdmitted = [service] (const juce::String& peer) { service->addRoomPeer (peer); };
        jamConfig.onPeerLeft = [service] (const juce::String& peer) { service->removeRoomPeer (peer); };
    }
    // This callback and the ones below capture this and reach into api, realtime, events and
    // photos, which is why the destructor frees jam before it frees api, realtime and photos.
    jamConfig.reportLatency = [this] (const LatencyProbe::Report& r)
    {
        api->reportLatency (r.roomId, r.estimatedMs, r.myRttMs, r.hostRttMs, r.actualMs, [] (Result<Done> result)
        {
            if (! result.ok())
                AppLog::write ("api", utf8 ("지연 보정 자료 보내기 실패: ") + errorName (result.error));
        });
    };
    jamConfig.checkServerReachable = [this] (const juce::String& host, int port, std::function<void (bool)> callback)
    {
        checkServerReachable (host, port, std::move (callback));
    };
    jamConfig.onAllPeersSilent = [this] { realtime->pingNow(); };
    jamConfig.postAction = [this] (const juce::String& type, const juce::String& roomId, const juce::var& props)
    {
        events->record (type, roomId, props);
    };
    jamConfig.sendChatMessage = [this] (const juce::String& roomId, const juce::String& message, const juce::String& clientId,
                                        std::function<void (Result<ChatMessage>)> callback)
    {
        api->sendChatMessage (roomId, message, clientId, std::move (callback));
    };
    jamConfig.fetchChatMessages = [this] (const juce::String& roomId, const juce::String& afterId,
                                          std::function<void (Result<std::vector<ChatMessage>>)> callback)
    {
        // The senders are passed to the photo cache before the result is moved on to the session;
        // after the move the list must not be read here.
        api->listChatMessages (roomId, afterId, [this, callback = std::move (callback)] (Result<std::vector<ChatMessage>> result)
        {
            if (result.ok() && photos != nullptr)
                for (const auto& message : *result.value)
                    photos->noteUser (message.sender);
            callback (std::move (result));
        });
    };
    jamConfig.netStats = [this] (const std::vector<net::PeerWindow>& windows)
    {
        return quality != nullptr ? quality->assessInRoom (windows) : juce::var();
    };
    jamConfig.netInfo = [this] { return quality != nullptr ? quality->lastBurstJson() : juce::var(); };

    jam = std::make_unique<JamSession> (*engineHost, store, realScheduler, std::move (jamConfig));
    jam->addListener (this);
    // VST mode may have been set before this session existed, as setVstMode() stores it even
    // without a session, so a new session takes it from the store.
    if (store.state().vstMode)
        jam->setDeviceMode (true);
}

// The host name is kept only while the mode is active: switching it off stores an empty name
// whatever host was passed.
void RavuCore::setVstMode (bool active, const juce::String& host)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (jam != nullptr)
        jam->setDeviceMode (active);
    store.setVstMode (active, active ? host : juce::String());
}

// Gives 0 without a session and also while the realtime channel is reconnecting, which hides a jam
// link problem here. updateConnectionWatch() reads linkProblem() itself and is not affected by
// that.
int RavuCore::jamLinkState() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (jam == nullptr || realtime->getState() == Realtime::Reconnecting)
        return 0;
    return jam->linkProblem();
}

// Fake mode returns the address the constructor settled, which may be that of the in-process jam
// server instead of the preset's.
std::pair<juce::String, int> RavuCore::jamServerAddress() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (config.server.kind == ServerPreset::Kind::fake)
        return { config.fakeAooHost, config.fakeAooPort };
    return { config.server.aooHost, config.server.aooPort };
}

// The current room's own server comes first, but only with both a host and a port above 0; a room
// with a host and port 0 falls back to the configured jam server.
std::pair<juce::String, int> RavuCore::rttTarget() const
{
    if (const auto& current = store.state().currentRoom;
        current && current->connection.aooHost.isNotEmpty() && current->connection.aooPort > 0)
        return { current->connection.aooHost, current->connection.aooPort };
    return jamServerAddress();
}

// The store gets the value first, so it is up to date even when the upload fails; that failure is
// ignored.
void RavuCore::reportRtt (int ms)
{
    store.setMyRtt (ms);
    api->reportRtt (ms, [] (Result<Done>) {});
}

// login ends both the reporter and the quality probe, while replaced ends only the reporter. Steps
// not named here change nothing.
void RavuCore::authStepChanged (AuthController::Step step)
{
    // Signed-in steps can follow each other, such as discord and then done. The null check lets
    // the first one start the measurements and makes the next ones do nothing.
    if (isSignedInStep (step) && rttReporterThread == nullptr)
    {
        rttReporterThread = std::make_unique<RttReporter> ([this] (int ms) { reportRtt (ms); });
        // The target is set before the thread starts, so the first measurement has an address. The
        // reporter follows the current room's server, whereas the quality probe below gets the
        // configured jam server even when a room names another.
        const auto [host, port] = rttTarget();
        rttReporterThread->setTarget (host, port);
        rttReporterThread->startThread();

        quality->setInRoom (store.state().currentRoom.has_value());
        const auto [jamHost, jamPort] = jamServerAddress();
        quality->startProbe (jamHost, jamPort);
    }
    else if (step == AuthController::Step::login)
    {
        rttReporterThread.reset();
        quality->stopProbe();
    }
    else if (step == AuthController::Step::replaced)
    {
        // The round trip is the account's: the device in use elsewhere reports its own.
        rttReporterThread.reset();
    }
}

void RavuCore::storeChanged (AppStore::Change change)
{
    if (change == AppStore::realtimeState)
        updateConnectionWatch();
    else if (change == AppStore::currentRoom)
    {
        if (quality != nullptr)
            quality->setInRoom (store.state().currentRoom.has_value());
        // Compares host and port as a pair, so entering or leaving a room on the server already
        // being measured does not set the target again. Leaving a room on another server brings
        // back the configured one.
        if (rttReporterThread != nullptr)
            if (const auto wanted = rttTarget(); wanted != rttReporterThread->target())
                rttReporterThread->setTarget (wanted.first, wanted.second);
    }
}

void RavuCore::noticeReceived (const AppStore::Notice& notice)
{
    if (notice.kind == AppStore::roomLostWhileAway)
        connectionWatcher.setRoomLostNoticed();
}

// The update comes first so that repeatLost() acts on the present state of the links and not on
// the one before this change.
void RavuCore::linkProblemChanged()
{
    updateConnectionWatch();
    connectionWatcher.repeatLost();
}

// Reduces the realtime channel and the jam link to one of three reports: trouble, fine or
// quietEnd. It may be called at any change, since it reads the current states afresh and remembers
// only which link was lost.
void RavuCore::updateConnectionWatch()
{
    const auto state = store.state().realtimeState;
    const bool realtimeDown = state == Realtime::Reconnecting;
    const bool jamDown = jam != nullptr && jam->linkProblem() != 0;
    const bool channelEnded = state == Realtime::Replaced || state == Realtime::Off;
    // A channel that is Replaced or Off skips this branch even if the jam link is down, so its
    // trouble ends quietly.
    if (! channelEnded && (realtimeDown || jamDown))
    {
        // Both flags stay set for the rest of the trouble. If realtime goes to Reconnecting and
        // then to Connected with the jam link in order, the flag turns the end into fine. A jam
        // problem with linkWasLost() false, and no other loss, leaves both flags unset, so its end
        // is quietEnd.
        realtimeWasLost = realtimeWasLost || realtimeDown;
        jamLinkWasLost = jamLinkWasLost || (jamDown && jam->linkWasLost());
        connectionWatcher.update (ConnectionWatch::trouble);
        return;
    }

    // Only a link that was up, went down and is up again is a reconnection: a room left (its
    // jam server still gone), a channel switched off or replaced, or a first connection that
    // came late ends the trouble quietly.
    const bool back = ! channelEnded && ((realtimeWasLost && state == Realtime::Connected)
                                         || (jamLinkWasLost && jam != nullptr && engineHost->isServerConnected()));
    // Cleared at each end of trouble, after back was worked out from them, so a further update
    // without a new loss reports quietEnd and not fine again.
    realtimeWasLost = jamLinkWasLost = false;
    connectionWatcher.update (back ? ConnectionWatch::fine : ConnectionWatch::quietEnd);
}

// Runs the blocking connect on a new thread and answers on the message thread. A connect time of 0
// ms or more counts as reachable, a negative one as not. Finished workers are collected here at
// the next check, or in the destructor.
void RavuCore::checkServerReachable (const juce::String& host, int port, std::function<void (bool)> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    reapReachabilityWorkers();
    // The thread keeps a reference to this element, so the container must not move its elements
    // when others are added or removed, and the element has to stay until the thread is joined.
    auto& worker = reachabilityWorkers.emplace_back();
    worker.thread = std::thread ([&worker, host, port, callback = std::move (callback), flag = alive]
    {
        juce::Thread::setCurrentThreadName ("RAVU reach");
        const bool reachable = worker.probe.connectMs (host, port, reachabilityTimeoutMs) >= 0.0;
        worker.finished = true;
        // May run after the core is destroyed, so it captures no this and looks at its own copy of
        // the shared flag before it calls back.
        messageThreadPost() ([flag, callback, reachable]
        {
            if (*flag && callback)
                callback (reachable);
        });
    });
}

void RavuCore::reapReachabilityWorkers()
{
    reachabilityWorkers.remove_if ([] (ReachabilityWorker& w)
    {
        if (! w.finished)
            return false;
        // finished is set before the answer is posted, so the join may wait for that last step. It
        // cannot be left out: destroying a joinable std::thread terminates the program.
        w.thread.join();
        return true;
    });
}

// Only the count is captured, by value, because batch is a reference that may be gone when the
// answer arrives.
void RavuCore::sendEvents (const juce::Array<juce::var>& batch)
{
    const int count = batch.size();
    api->postEvents (batch, [count] (Result<Done> result)
    {
        if (! result.ok())
            AppLog::write ("api", utf8 ("행동 기록 보내기 실패 (") + juce::String (count) + utf8 ("개, 다시 보내지 않음): ")
                                      + errorName (result.error));
    });
}

// Blocks for the last event upload, with quitEventsTimeoutMs as its limit, so that quitting is not
// held up by a slow service. Without queued events or a refresh token no request is made.
void RavuCore::prepareQuit()
{
    if (events == nullptr || events->pendingCount() == 0 || api->tokens().refreshToken.isEmpty())
        return;
    const auto batch = events->takeBatch();
    const bool sent = api->postEventsBlocking (batch, quitEventsTimeoutMs);
    AppLog::write ("api", utf8 ("종료: 남은 행동 기록 ") + juce::String (batch.size()) + utf8 ("개 보냄")
                              + (sent ? juce::String() : utf8 (" (닿지 않음)")));
}

void RavuCore::leaveRoomOnQuit()
{
    if (home == nullptr)
        return;
    // Copied before the leave request, so the id is still at hand for the record whatever leaving
    // does to the current room.
    const auto roomId = store.state().currentRoom ? store.state().currentRoom->id : juce::String();
    const auto outcome = home->leaveOnQuit (quitLeaveTimeoutMs);
    // skipped is only logged. failed is also written to disk, if the record is enabled, for
    // checkLeftOnQuit() to find at the next start. Other outcomes need nothing further.
    if (outcome == HomeController::QuitLeave::skipped)
        AppLog::write ("room", utf8 ("종료: 다른 곳에서 접속 중이라 방 나가기를 보내지 않음"));
    else if (outcome == HomeController::QuitLeave::failed && leftOnQuit.isEnabled())
    {
        const bool written = leftOnQuit.write (config.server.credentialName, roomId, juce::Time::currentTimeMillis());
        AppLog::write ("room", utf8 ("종료: 방 나가기가 서버에 닿지 않음 → 다음 실행 때 이 방에 돌아가지 않게 표시")
                                   + (written ? juce::String() : utf8 (" (표시 저장 실패)")));
    }
}

/** The seat would outlive the session on the service for a while, and a sign-in again meanwhile
    would enter the room and send the microphone to it. */
void RavuCore::leaveRoomAtLogout()
{
    if (home == nullptr)
        return;
    const auto roomId = store.state().currentRoom ? store.state().currentRoom->id : juce::String();
    // The program goes on running after a logout, so the room is marked in the store directly and
    // not in the record on disk that the quit path uses.
    if (home->leaveOnQuit (quitLeaveTimeoutMs) == HomeController::QuitLeave::failed)
        store.staleRoomId = roomId;
}

// Without a settings folder there is no record and no stale-room handler, and leaveRoomOnQuit()
// asks isEnabled() before it writes.
void RavuCore::checkLeftOnQuit()
{
    if (config.settingsFolder == juce::File())
        return;
    leftOnQuit = LeftOnQuitRecord (config.settingsFolder);
    // Set before staleRoomId is filled in below, so the handler is in place by the time the store
    // knows of a stale room.
    store.onStaleRoom = [this] (const juce::String& roomId)
    {
        AppLog::write ("room", utf8 ("지난번 종료 때 나간 방이 남아 있어 들어가지 않고 다시 나가기: ") + roomId);
        api->leaveRoom (roomId, [] (Result<Done>) {});
    };
    // Looks up the record under the same credential name that leaveRoomOnQuit() wrote it with; an
    // empty id means there is no room to keep out of.
    if (const auto roomId = leftOnQuit.take (config.server.credentialName, juce::Time::currentTimeMillis()); roomId.isNotEmpty())
    {
        AppLog::write ("room", utf8 ("지난번 정상 종료 때 나가기가 서버에 닿지 않은 방: ") + roomId + utf8 (" (다시 들어가지 않음)"));
        store.staleRoomId = roomId;
    }
}

} // namespace ravu::core
