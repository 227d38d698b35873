#pragma once

#include "core/app/AccountService.h"
#include "core/app/ActionEventQueue.h"
#include "core/app/AppStore.h"
#include "core/app/AuthController.h"
#include "core/app/ConnectionWatch.h"
#include "core/app/HomeController.h"
#include "core/app/LeftOnQuitRecord.h"
#include "core/app/PhotoCache.h"
#include "core/app/RealScheduler.h"
#include "core/app/RefreshLock.h"
#include "core/app/RoomController.h"
#include "core/app/RttReporter.h"
#include "core/app/TcpProbe.h"
#include "core/app/TokenStore.h"
#include "core/app/net/QualityMonitor.h"
#include "core/model/DevOptions.h"
#include "core/model/Engine.h"
#include "core/model/ServerPreset.h"
#include "core/service/ApiClient.h"
#include "core/service/InProcessService.h"
#include "core/service/Realtime.h"
#include "core/service/RealtimeTransport.h"
#include "core/service/RestTransport.h"
#include "engine/app/ProgramServices.h"
#include "engine/session/JamSession.h"

#include <list>
#include <memory>
#include <thread>

namespace ravu::core
{

class MemoryTokenStore;

/** Makes the in-process service of the fake preset from the core's scheduler, the fake's
    settings and the user's folder. */
using InProcessServiceMaker = std::function<std::unique_ptr<InProcessService> (Scheduler&, const FakeServiceConfig&,
                                                                               const juce::File& settingsFolder)>;

/** What the audio processor tells the core at its creation; the fake-service fields (used
    only with the fake preset) and the showcase scene come from the base. */
struct CoreConfig : FakeServiceConfig
{
    bool isPlugin = false;
    int build = 0;
    ServerPreset server;
    juce::File settingsFolder; // empty: no photo folder, no left-on-quit record
    juce::File logFile;        // empty: no run log
    juce::StringPairArray editorOptions; // the interface's developer options, by name
    /** The wall clock of the scheduler's now(), in ms since 1970, by which the fake stamps its
        records and the pages that show them count; empty: the system's. Tests set a fixed one. */
    std::function<int64_t()> wallClock;
    /** The fake's boot in the development program and in tests; empty in a release program,
        which links no fake and never selects its preset. */
    InProcessServiceMaker inProcessServiceMaker;
    /** What the desktop program lends; empty in the plug-in. */
    engine::ProgramServices programServices;
};

/** The root of the desktop program's core: owns the scheduler, the connection watch, the
    transports, the API and realtime clients, the store, the token store and refresh lock, the
    controllers, the photo cache, the quality monitor and the action event queue, and once the
    engine host is attached, the engine and the jam session. It wires them, follows the sign-in
    step (the RTT reporter and the network probe run while signed in), the store and the jam
    link, and at destruction sends what is queued, leaves the room and tears down in order.

    Message thread only. The RTT reporter and the reachability workers are its threads; they
    hand results back through the message queue, and every one is joined at destruction. */
class RavuCore : private AuthController::Listener,
                 private AppStore::Listener,
                 private JamSession::Listener
{
public:
    /** The fake preset boots the in-process service as both transports; otherwise tests may
        hand in transports, or HTTP and WebSocket ones over the preset's URLs are made. */
    explicit RavuCore (CoreConfig config, std::unique_ptr<RestTransport> rest = {},
                       std::unique_ptr<RealtimeTransport> realtime = {});
    ~RavuCore() override;

    /** Starts the sign-in once; later calls do nothing. */
    void start();
    /** Takes the engine host and makes a jam session over it; a second call replaces both. */
    void attachEngine (std::unique_ptr<Engine> engine, JamSession::Config jamConfig);
    void setVstMode (bool active, const juce::String& host);
    /** 0 while there is no jam session or the realtime link is reconnecting, else the session's
        link problem. */
    int jamLinkState() const;
    /** The jam server outside rooms: the fake one's in fake mode, else the preset's. */
    std::pair<juce::String, int> jamServerAddress() const;


    const CoreConfig& configuration() const { return config; }
    /** What the program lends, as the configuration brought it. */
    const engine::ProgramServices& programServices() const { return config.programServices; }
    AppStore& appStore() { return store; }
    Scheduler& scheduler() { return realScheduler; }
    ConnectionWatch& connectionWatch() { return connectionWatcher; }
    ApiClient& apiClient() { return *api; }
    Realtime& realtimeClient() { return *realtime; }
    AuthController* authController() { return auth.get(); }
    HomeController* homeController() { return home.get(); }
    RoomController* roomController() { return room.get(); }
    AccountService* accountService() { return account.get(); }
    PhotoCache* photoCache() { return photos.get(); }
    net::QualityMonitor* qualityMonitor() { return quality.get(); }
    ActionEventQueue* actionEvents() { return events.get(); }
    JamSession* jamSession() { return jam.get(); }
    Engine* engine() { return engineHost.get(); }
    FakeRavuServer* fakeServer() { return inProcess != nullptr ? &inProcess->server() : nullptr; }
    /** Whether the fake runs the development world's own jam server (no "fake-aoo" named one). */
    bool runsOwnJamServer() const { return inProcess != nullptr && inProcess->ownJamServerPort() > 0; }
    RttReporter* rttReporter() { return rttReporterThread.get(); }

    /** The jam session's reachability hook: a worker thread tries a TCP connection (3 s at
        most) and the callback gets the answer on the message thread, unless the core is gone. */
    void checkServerReachable (const juce::String& host, int port, std::function<void (bool)> callback);

    /** Runs before a previous engine host is deleted (the processor lets go of it there). */
    std::function<void()> beforeEngineReplaced;

    /** The program's version and the commit it was built from, as the start lines show them. */
    static constexpr const char* versionName = "1.0.0";
    static constexpr const char* commitName = "1b168308";

    static constexpr int quitEventsTimeoutMs = 1000;
    static constexpr int quitLeaveTimeoutMs = 2500;
    static constexpr int reachabilityTimeoutMs = 3000;

private:
    void authStepChanged (AuthController::Step) override;
    void storeChanged (AppStore::Change) override;
    void noticeReceived (const AppStore::Notice&) override;
    void linkProblemChanged() override;

    void writeEnvironmentLines();
    void removeInterruptedWrites();
    /** Signs a fresh account up on the fake and puts its refresh token into the memory store,
        so the sign-in resumes it as a stored login. */
    void signInTestAccount (MemoryTokenStore& memory);
    std::pair<juce::String, int> rttTarget() const;
    void reportRtt (int ms);
    void updateConnectionWatch();
    void reapReachabilityWorkers();
    void sendEvents (const juce::Array<juce::var>& batch);

    void prepareQuit();
    void leaveRoomOnQuit();
    void leaveRoomAtLogout();
    void checkLeftOnQuit();

    /** One reachability check's thread and its connect, which the core cancels at teardown. */
    struct ReachabilityWorker
    {
        TcpProbe probe;
        std::thread thread;
        std::atomic<bool> finished { false };
    };

    CoreConfig config;
    RealScheduler realScheduler;
    ConnectionWatch connectionWatcher { realScheduler };
    bool realtimeWasLost = false, jamLinkWasLost = false;   // during the watch's present trouble
    std::unique_ptr<InProcessService> inProcess;
    std::unique_ptr<RestTransport> restTransport;
    std::unique_ptr<RealtimeTransport> realtimeTransport;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<Realtime> realtime;
    AppStore store;
    std::unique_ptr<TokenStore> tokenStore;
    std::unique_ptr<RefreshLock> refreshLock;
    std::unique_ptr<AuthController> auth;
    std::unique_ptr<HomeController> home;
    std::unique_ptr<RoomController> room;
    std::unique_ptr<AccountService> account;
    std::unique_ptr<PhotoCache> photos;
    bool started = false;
    std::unique_ptr<Engine> engineHost;
    std::unique_ptr<JamSession> jam;
    std::unique_ptr<RttReporter> rttReporterThread;
    std::unique_ptr<net::QualityMonitor> quality;
    std::unique_ptr<ActionEventQueue> events;
    LeftOnQuitRecord leftOnQuit { juce::File() };
    std::list<ReachabilityWorker> reachabilityWorkers;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE (RavuCore)
};

} // namespace ravu::core
