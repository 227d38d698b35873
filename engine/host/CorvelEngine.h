#pragma once

#include "engine/host/EarGuard.h"
#include "engine/host/RavuFilePlayer.h"
#include "engine/host/Transport.h"

#include "core/model/Engine.h"

#include "corvel.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include <juce_audio_devices/juce_audio_devices.h>

namespace ravu::engine
{

/** The engine host: core::Engine over the sound engine's C interface. It owns one engine
    session at a time (offline, or keyed to the joined group), the transport, the ear guard and
    the file player, runs the audio thread's block path and keeps the mix settings, which every
    new session receives.

    Every Engine operation, the timer (once a second in a room or while the device's blocks
    come, every 20 ms while settings wait to be handed over) and the device-manager
    notifications run on the message thread. process() is the audio thread's: it takes no lock,
    allocates nothing and makes no system call but the send thread's wake-up (and, in its first
    block after a start, the transport's look at its scheduling); it meets the message thread
    only in atomics, and sessions reach it through two atomic pointers.
    prepare() may run on any thread; the session mutex orders it against session changes, and
    it withdraws the session from the audio thread while it resizes what that thread uses. */
class CorvelEngine : public core::Engine,
                     private Transport::Listener,
                     private juce::Timer,
                     private juce::ChangeListener
{
public:
    using Listener = core::Engine::Listener;

    struct Options
    {
        bool plugin = false;
        std::function<juce::AudioDeviceManager*()> deviceManager;
        int udpPort = 0;    // 0: the system chooses; outside 0..65535: no network side
    };

    /** Per-peer mix, remembered by name for the life of the object. */
    struct PeerSettings
    {
        bool audible = true;
        float gainDb = 0.0f;
        int pan = 0;
        bool hasBufferMode = false;
        int bufferMode = 0;
        int appliedBufferMode = 0;
        bool bufferModePending = false;
        int latencyFrames = 0;
    };

    explicit CorvelEngine (Options&& options);
    ~CorvelEngine() override;

    /** Sizes the block path for the device; any thread. */
    void prepare (double sampleRate, int maxBlock);

    /** One device block in place: the input in the first numInputChannels channels, the output
        written over channels 0 and 1, or channel 0 alone for a device with one output, which
        then gets both sides of the mix. Audio thread. */
    void process (juce::AudioBuffer<float>& buffer, int numInputChannels, int numOutputChannels = 2) noexcept;

    /** For tools that feed the engine themselves without the network side (benchmarks, tests):
        installSession keys a new running session to the three texts (false when it could not be
        built), and sessionHandles gives the running session's handles (null without one; valid
        until the session changes). Message thread. */
    [[nodiscard]] bool installSession (const juce::String& room, const juce::String& secret, const juce::String& peer);
    const CorvelHandles* sessionHandles() const noexcept;
    bool isSessionOnline() const noexcept;
    int localPort() const noexcept { return transport.localPort(); }

    // core::Engine: jam server, group and peers
    void addListener (Listener*) override;
    void removeListener (Listener*) override;
    void applySettings() override;
    bool connectServer (const juce::String& host, int port, const juce::String& userName, const juce::String& password) override;
    void disconnectServer() override;
    bool isServerConnected() override;
    juce::String serverUserName() override;
    juce::String currentGroup() override;
    bool joinGroup (const juce::String& group, const juce::String& password) override;
    void leaveGroup (const juce::String& group) override;
    void setAllowedPeers (const juce::StringArray& names, bool restrict) override;
    std::vector<PeerStatus> peers() override;
    void closePeer (const juce::String& name) override;
    void setPeerAudible (const juce::String& name, bool audible) override;
    void setPeerGainDb (const juce::String& name, float dB) override;
    void setPeerPan (const juce::String& name, int pan) override;
    float peerLevel (const juce::String& name, int channel) override;
    void setPeerBufferMode (const juce::String& name, int mode) override;

    // own send, monitoring and buffer default
    bool isSendMuted() override { return sendMuted; }
    void setSendMuted (bool) override;
    void setSendGainDb (float) override;
    void setSelfMonitor (bool) override;
    void setSelfMonitorGainDb (float) override;
    void setSelfMonitorPan (int) override;
    void setEarGuardMode (int) override;
    void setMasterVolumeDb (float) override;
    void setMonitorMuted (bool) override;
    void setDefaultBufferMode (int mode) override { defaultBufferMode = mode; }

    // input, meters and device
    void setInputChannels (int first, int count) override;
    int activeInputChannelCount() override;
    bool isInputAvailable() override;
    juce::String inputChannelsLabel() override;
    float inputLevel (int channel) override;
    float sendLevel (int channel) override;
    float outputLevel (int channel) override;
    float filePlayerLevel (int channel) override;
    int inputChannelCount() override { return inputCount.load(); }
    juce::String deviceDescription() override;
    DeviceInfo deviceInfo() override;
    CallbackStats takeCallbackStats() override;
    float outputLatencyMs() override { return outputLatency.load(); }
    float blockDurationMs() override;

    // file player
    bool loadFile (const juce::File&) override;
    void closeFile() override;
    bool isFileLoaded() override { return filePlayer.isLoaded(); }
    juce::String fileName() override;
    bool isFilePlaying() override { return filePlayer.isPlaying(); }
    void setFilePlaying (bool) override;
    double filePositionSeconds() override { return filePlayer.positionSeconds(); }
    double fileLengthSeconds() override { return filePlayer.lengthSeconds(); }
    void seekFile (double) override;
    float fileGainDb() override { return fileGain; }
    void setFileGainDb (float) override;

    /** Turns the device inputs up to the chosen channels on; false when nothing was changed. */
    [[nodiscard]] bool reconfigure();

private:
    struct Session;

    /** A peak meter that holds its peak for 25 ms; the level is read on the message thread. */
    struct Meter
    {
        std::atomic<float> level { 0.0f };
        float held = 0.0f;
        int age = 0;

        void update (float peak, int frames, int hold) noexcept;
        void reset() noexcept;
    };

    Options options;
    juce::AudioDeviceManager* registeredManager = nullptr;
    juce::String refusedInputs; // "type|device|channels" whose opening failed, until the choice is made again
    Transport transport;
    EarGuard earGuard;
    RavuFilePlayer filePlayer;
    juce::ListenerList<Listener> listeners;

    std::unique_ptr<Session> activeSession;
    std::atomic<Session*> audioSession { nullptr };
    std::atomic<Session*> audioSessionInUse { nullptr };
    std::mutex sessionMutex;

    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> maxBlock { 0 };
    std::atomic<float> inputLatency { 0.0f }, outputLatency { 0.0f };
    std::atomic<bool> latenciesChanged { false };

    juce::AudioBuffer<float> scratch { 2, 4096 };
    uint32_t lastSlowTickMs = 0;

    std::array<Meter, 2> outputMeters, fileMeters;
    std::atomic<float> fileGainLinear { 1.0f };

    std::atomic<int> callbacks { 0 };
    std::atomic<int64_t> frames { 0 };
    std::atomic<int> smallestBlock { std::numeric_limits<int>::max() }, largestBlock { 0 };
    std::atomic<int64_t> longestGapUs { 0 }, lastCallbackUs { 0 };
    std::atomic<int> lastBlockFrames { 0 };

    // settings, message thread
    bool sendMuted = false, selfMonitor = false, monitorMuted = false;
    float sendGainDb = 0.0f, selfMonitorGainDb = 0.0f, masterVolumeDb = 0.0f, fileGain = 0.0f;
    int selfMonitorPan = 0, defaultBufferMode = 0;
    std::atomic<int> firstInput { 0 }, inputCount { 2 };
    std::map<juce::String, PeerSettings> peerSettings;

    std::unique_ptr<Session> createSession (bool online, const juce::String& room, const juce::String& secret, const juce::String& peer);
    void installSession (std::unique_ptr<Session> session);
    void ensureOfflineSession();
    bool peersSounding() const;
    void awaitSlotFades();
    void withdrawFromAudioThread (Session* session) noexcept;
    CorvelControl* control() const noexcept;
    void refreshDeviceLatencies();
    void pollWhileNeeded();
    void slowTick();

    void applySettingsTo (CorvelControl* control);
    void applyPeerMix (const juce::String& name);
    void applyBufferMode (const juce::String& name, PeerSettings& entry);
    Transport::OpenParams openParamsFor (const juce::String& name) const;
    juce::AudioIODevice* openDevice() const;
    bool readMeters (CorvelMeters& meters) const;
    bool blocksComing (uint64_t nowUs) const noexcept;

    // Transport::Listener
    void serverConnected (bool ok, const juce::String& error) override;
    void serverDisconnected (bool requested, const juce::String& reason) override;
    void groupJoined (bool ok, const juce::String& group, const juce::String& error) override;
    void groupLeft (const juce::String& group) override;
    void peerJoined (const juce::String& peer) override;
    void peerJoinFailed (const juce::String& peer) override;
    void peerLeft (const juce::String& peer) override;
    void peerSlotChanged (const juce::String& peer, int slot, uint32_t generation) override;

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelEngine)
};

} // namespace ravu::engine
