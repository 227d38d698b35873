#pragma once

#include "core/app/AppStore.h"
#include "core/app/JamPrefs.h"
#include "core/app/net/PeerHistory.h"
#include "core/model/ChatLog.h"
#include "core/model/Engine.h"
#include "core/model/SessionReport.h"
#include "core/service/ChatChannel.h"
#include "core/service/Scheduler.h"
#include "engine/session/JamLatency.h"
#include "engine/session/LatencyProbe.h"
#include "core/base/Liveness.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ravu::core
{

/** The live jam of the store's current room: connects the engine's jam-server client, joins the
    room's group, admits only the room's members, keeps the link healthy, holds the mix and the
    jam preferences, watches peers, input and output, estimates latency, and writes the session
    report and the chat transcript. Everything runs on the message thread; every delay is a
    timer of the scheduler, and deferred work does nothing once the session is gone.
    The engine, store and scheduler outlive the session. */
class JamSession : private AppStore::Listener,
                   private Engine::Listener,
                   private ChatChannel::Listener
{
public:
    enum State { idle = 0, connecting = 1, joining = 2, joined = 3 };
    enum LinkProblem { none = 0, serverFailed = 1, udpBlocked = 2, joinTimeout = 3 };

    struct Config
    {
        bool plugin = false;
        juce::File dataFolder; // session reports; transcripts in its "chat"; empty writes none
        JamPrefs prefs;
        std::function<bool (const JamPrefs&)> savePrefs; // whether the file took them
        std::function<int()> sharedEarGuardMode; // -1 when no other instance changed it
        /** A peer that is not a member of the room was admitted to the jam, and such a peer left
            it again; a fake-service build mirrors these peers into the fake's room. */
        std::function<void (const juce::String& peer)> onPeerAdmitted;
        std::function<void (const juce::String& peer)> onPeerLeft;
        std::function<void (const LatencyProbe::Report&)> reportLatency;
        /** Answers on the message thread whether the host accepts a TCP connection. */
        std::function<void (const juce::String& host, int port, std::function<void (bool)>)> checkServerReachable;
        std::function<void()> onAllPeersSilent;
        std::function<juce::Time()> chatLogClock;
        std::function<void (const juce::String& name, const juce::String& roomId, const juce::var& detail)> postAction;
        ChatChannel::PostFunction sendChatMessage;
        ChatChannel::ListFunction fetchChatMessages;
        std::function<juce::var()> bridgeStats;
        std::function<juce::var (const std::vector<net::PeerWindow>&)> netStats;
        std::function<juce::var()> netInfo;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void jamStateChanged (State) {}
        virtual void peersChanged() {}
        virtual void audioStateChanged() {}
        virtual void filePlayerChanged() {}
        virtual void linkProblemChanged() {}
    };

    struct Member
    {
        juce::String userId;
        juce::String displayName;
        juce::String part;
        bool isMe = false;
        bool isHost = false;
        bool isNewcomer = false;
        int peerState = 0;
        int dropCount = 0;
        std::optional<int> pingMs;
        std::optional<LatencySplit> latency;
        bool mutedByMe = false;
        float gainDb = 0.0f;
        int pan = 0;
        int channels = 1;

        bool operator== (const Member&) const = default;
    };

    struct PeerTrack
    {
        int state = 0; // 0 connecting, 1 connected, 2 interrupted, 3 failed
        int64_t addedAtMs = 0;
        int64_t lastChangeMs = 0;
        int64_t lastPacketsReceived = -1;
        int dropCount = 0;
    };

    struct PeerMix
    {
        bool muted = false;
        float gainDb = 0.0f;
        int pan = 0;
        bool applied = false; // pushed to the engine since the peer connected
    };

    /** A silent (1) or missing (2) input, counted while joined and sending. */
    struct InputWatch
    {
        /** 0 nothing new, 1 a silence or missing input began, 2 it ended. */
        int update (int64_t nowMs, bool joined, bool sendMuted, int channels, float dB);

        int kind = 0;
        int lastKind = 0;
        int64_t silenceSinceMs = -1;
        int64_t missingSinceMs = -1;
        int64_t startedAtMs = 0;
        int64_t lastDurationMs = 0;
    };

    JamSession (Engine&, AppStore&, Scheduler&, Config);
    ~JamSession() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    // Read accessors
    State state() const { return jamState; }
    const juce::String& roomId() const { return currentRoomId; }
    int linkProblem() const;
    /** Whether the link's problem is the loss of a link that was up (the server lost, or out of
        reach while joined), not a first connection that has yet to come. */
    bool linkWasLost() const { return serverLost || serverUnreachable; }
    const JamPrefs& prefs() const { return jamPrefs; }
    /** False after a write of the preferences failed, until one works: the choices stay in
        effect and are written by the next save. */
    bool prefsSaved() const { return lastSaveWorked; }
    float masterVolumeDb() const { return masterVolume; }
    bool isMonitorMuted() const { return monitorMuted; }
    bool isVstMode() const { return vstMode; }
    int pluginSendChannels() const { return jamPrefs.pluginSendChannels; }
    ChatChannel& chat() { return *chatChannel; }
    const SessionReport& report() const { return *sessionReport; }
    std::vector<Member> members();

    // Mix and preferences
    void setPeerMuted (const juce::String& peer, bool muted);
    void setPeerGainDb (const juce::String& peer, float dB);
    void setPeerPan (const juce::String& peer, int pan);
    void resetPeerMix (const juce::String& peer);
    float peerLevel (const juce::String& peer, int channel);
    void setSendMuted (bool muted);
    void setSendGainDb (float dB);
    bool selfMonitorState();
    void setSelfMonitor (bool on);
    void setSelfMonitorGainDb (float dB);
    void setSelfMonitorPan (int pan);
    void setMasterVolumeDb (float dB);
    void setMonitorMuted (bool muted);
    void setEarGuardMode (int mode);
    void setInputChannels (int first, int count);
    void setPluginSendChannels (int count);
    void setDeviceMode (bool vst);
    bool loadFile (const juce::File& file);
    void closeFile();
    void setFilePlaying (bool play);
    void setFilePlayerShown (bool shown);
    /** Whether the master volume is kept across rooms; stored at once. */
    void setKeepMasterVolume (bool keep);
    void savePrefs();
    float inputLevel (int channel);

    // Latency
    float localLatencyMs();
    std::optional<LatencySplit> latencySplit (const juce::String& peer, int index) const;
    void setPreviewLatency (const juce::String& peer, int pingMs, int totalMs);
    void setDelaySimulation (const juce::String& text);

    // Chat
    void postMemberNotice (const juce::String& userId, const juce::String& text);

    /** One monitor pass (the 400 ms timer runs it; setSendMuted runs one at once). */
    void monitorTick();

private:
    struct PeerLatency
    {
        MedianSmoother<float> ping;
        MedianSmoother<std::array<float, 3>> split;
    };

    // AppStore::Listener
    void storeChanged (AppStore::Change) override;
    void chatMessageReceived (const ChatMessage&) override;
    void storeResynced() override;

    // Engine::Listener
    void serverConnected (bool ok, const juce::String& error) override;
    void serverDisconnected (bool requested, const juce::String& reason) override;
    void groupJoined (bool ok, const juce::String& group, const juce::String& error) override;
    void groupLeft (const juce::String& group) override;
    void peerJoined (const juce::String& peer) override;
    void peerJoinFailed (const juce::String& peer) override;
    void peerLeft (const juce::String& peer) override;

    // ChatChannel::Listener
    void messageAdded (const ChatChannel::Entry&) override;
    void sendFailed (const ChatChannel::Entry&, const ApiError&) override;

    // Room road
    void enterRoom (const RoomDetail& room, bool switched);
    void connectJamServer();
    void joinJamGroup();
    void groupJoinedOk();
    /** Clears a link problem that the group join came after, logging the late join. */
    void endLateJoinProblem();
    void admitPeer (const juce::String& peer);
    void updateAllowedPeers();
    void leaveJam (const juce::String& reason);
    void setState (State);

    // Link health
    void reportLinkFailure (int kind, const juce::String& error);
    void armWatchdog();
    void watchdogFired();
    void scheduleReconnect();
    void reconnectFired();
    void publishLinkProblem();
    void clearLinkFlags();
    void startReachabilityCheck();
    void reachabilityAnswered (const juce::String& askedRoomId, bool reachable);
    juce::String hostAndPort() const;

    // Mix
    void applyMix();
    void applyInputChannels();
    void save();
    void earGuardFired();
    PeerMix& mixFor (const juce::String& peer);

    // Monitor
    void scheduleMonitor();
    void trackPeer (const juce::String& name, PeerTrack&, const std::vector<Engine::PeerStatus>&, int64_t now, bool& changed);
    void watchAllSilent();
    void watchOutput (int64_t now);
    void reportPeerFailed (const juce::String& peer, const juce::String& reason);
    void recordStatsSample (int64_t now, const std::vector<Engine::PeerStatus>& peers);
    void updateLatency (int64_t now, const std::vector<Engine::PeerStatus>& peers);
    void tickLatencyProbe (int64_t now, const std::vector<Engine::PeerStatus>& peers);

    // Chat
    void beginTranscript();
    /** Nickname, else user name, else the id: how a join notice names a member. */
    juce::String memberName (const juce::String& userId) const;

    void addReportEvent (const juce::String& type, const juce::String& detail);
    int after (int delayMs, void (JamSession::*fn)());
    void cancelTimer (int& id);
    template <typename Fn> void notify (Fn fn) { listeners.call (fn); }

    Engine& engine;
    AppStore& store;
    Scheduler& scheduler;
    Config config;
    JamPrefs jamPrefs;
    bool lastSaveWorked = true;
    Liveness alive;
    juce::ListenerList<Listener> listeners;

    State jamState = idle;
    juce::String currentRoomId;
    juce::String ownPeerName;
    RoomConnection connection;
    std::map<juce::String, PeerTrack> peerTracks;
    std::map<juce::String, PeerMix> peerMix;
    std::map<juce::String, PeerLatency> peerLatency;
    std::set<juce::String> mirroredPeers; // non-members announced through onPeerAdmitted
    std::set<juce::String> failedPeers;
    std::vector<juce::String> peersBeforeJoin; // heard while the join was unanswered

    // Link health
    bool serverLost = false, connectProblem = false, serverUnreachable = false, allPeersSilent = false;
    bool reachabilityInFlight = false, rejoinPending = false;
    int problemKind = none;
    bool publishedProblem = false;
    int publishedKind = none;
    int64_t lossAtMs = 0;
    int reconnectAttempts = 0;
    int reconnectDelayMs = 0;

    bool mutedForOtherDevice = false, sendMutedBefore = false;
    bool vstMode = false;
    float masterVolume = 0.0f;
    bool monitorMuted = false;

    int monitorTimer = 0, retryTimer = 0, earGuardTimer = 0, watchdogTimer = 0, reconnectTimer = 0, reachabilityTimer = 0;

    // Monitor
    float inputPeakDb = -100.0f, sendPeakDb = -100.0f;
    int64_t lastSkippedLogged = 0, skippedLoggedAtMs = 0;
    InputWatch inputWatch;
    bool outputMissing = false;
    int64_t outputSinceMs = -1, outputStartedAtMs = 0;
    int64_t lastSampleAtMs = 0;

    // Latency
    LatencyProbe latencyProbe;
    std::map<juce::String, LatencySplit> previewLatency;
    juce::String delaySimulation;

    std::unique_ptr<ChatChannel> chatChannel;
    std::unique_ptr<SessionReport> sessionReport;
    std::unique_ptr<ChatLog> chatLog;
    net::PeerHistory peerHistory;
    std::vector<ChatChannel::Entry> pendingChat;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JamSession)
};

} // namespace ravu::core
