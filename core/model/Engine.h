#pragma once

#include <cstdint>
#include <vector>

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** The audio engine as the rest of the program sees it: jam-server connection, group and peers
    with their mix, own send and monitoring, input channels, meters, device facts, callback
    statistics and the backing-file player. Gains are dB, pans -100..100, levels linear peaks,
    times ms (file positions and lengths in seconds). Called on the message thread only;
    listener notifications arrive there too. */
class Engine
{
public:
    struct PeerStatus
    {
        juce::String name;
        bool connected = false;
        bool peerSending = false;
        bool sendActive = false;
        uint64_t packetsReceived = 0;
        uint64_t packetsDropped = 0;
        uint64_t packetsResent = 0;
        uint64_t packetsSent = 0;
        float pingMs = 0.0f;
        float roundtripMs = 0.0f;
        float jitterBufferMs = 0.0f;
        float queueMs = 0.0f;
        float bufferFloorMs = 0.0f;
        uint32_t channels = 0;
        bool latencyValid = false;
        float peerInputMs = 0.0f;
        float roundtripPartAMs = 0.0f;
        float roundtripPartBMs = 0.0f;
        float roundtripPartCMs = 0.0f;
        uint64_t frameCount = 0;
        uint64_t lateCount = 0;
        float pingSampleMs = 0.0f;
    };

    struct DeviceInfo
    {
        juce::String typeName;     // "plugin" inside a plug-in host
        juce::String inputDevice;  // empty without an active input channel; "DAW" in a plug-in host
        juce::String outputDevice; // "DAW" in a plug-in host
        double sampleRate = 0.0;
        int bufferSize = 0;
        int maxBlock = 0;          // block size of the engine's last preparation
    };

    /** Audio callbacks since the previous takeCallbackStats(). */
    struct CallbackStats
    {
        int callbacks = 0;
        int64_t frames = 0;
        int minFrames = 0;
        int maxFrames = 0;
        float maxGapMs = 0.0f;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void serverConnected (bool ok, const juce::String& error) = 0;
        /** requested: the answer to our own disconnect; otherwise the connection was lost. */
        virtual void serverDisconnected (bool requested, const juce::String& reason) = 0;
        virtual void groupJoined (bool ok, const juce::String& group, const juce::String& error) = 0;
        virtual void groupLeft (const juce::String& group) = 0;
        virtual void peerJoined (const juce::String& peer) = 0;
        virtual void peerJoinFailed (const juce::String& peer) = 0;
        virtual void peerLeft (const juce::String& peer) = 0;
    };

    virtual ~Engine() = default;

    // Jam server, group and peers
    virtual void addListener (Listener*) = 0;
    virtual void removeListener (Listener*) = 0;
    virtual void applySettings() = 0;
    virtual bool connectServer (const juce::String& host, int port, const juce::String& userName,
                                const juce::String& password) = 0;
    virtual void disconnectServer() = 0;
    virtual bool isServerConnected() = 0;
    virtual juce::String serverUserName() = 0;
    virtual juce::String currentGroup() = 0;
    virtual bool joinGroup (const juce::String& group, const juce::String& password) = 0;
    virtual void leaveGroup (const juce::String& group) = 0;
    virtual void setAllowedPeers (const juce::StringArray& names, bool restrict) = 0;
    virtual std::vector<PeerStatus> peers() = 0;
    virtual void closePeer (const juce::String& name) = 0;
    virtual void setPeerAudible (const juce::String& name, bool audible) = 0;
    virtual void setPeerGainDb (const juce::String& name, float dB) = 0;
    virtual void setPeerPan (const juce::String& name, int pan) = 0;
    virtual float peerLevel (const juce::String& name, int channel) = 0;
    virtual void setPeerBufferMode (const juce::String& name, int mode) = 0;

    // Own send, monitoring and buffer default
    virtual bool isSendMuted() = 0;
    virtual void setSendMuted (bool) = 0;
    virtual void setSendGainDb (float) = 0;
    virtual void setSelfMonitor (bool) = 0;
    virtual void setSelfMonitorGainDb (float) {}
    virtual void setSelfMonitorPan (int) {}
    /** 0 off, 1 normal, 2 strong; out-of-range values are clamped. */
    virtual void setEarGuardMode (int) {}
    virtual void setMasterVolumeDb (float) = 0;
    virtual void setMonitorMuted (bool) = 0;
    virtual void poll() {}
    virtual void setDefaultBufferMode (int mode) = 0;

    // Input, meters and device
    virtual void setInputChannels (int first, int count) = 0;
    virtual int activeInputChannelCount() = 0;
    virtual bool isInputAvailable() { return true; }
    virtual juce::String inputChannelsLabel() = 0;
    virtual float inputLevel (int channel) = 0;
    virtual float sendLevel (int channel) = 0;
    virtual float outputLevel (int channel) = 0;
    virtual float filePlayerLevel (int) { return 0.0f; }
    virtual int inputChannelCount() = 0;
    virtual juce::String deviceDescription() = 0;
    virtual DeviceInfo deviceInfo() { return {}; }
    virtual CallbackStats takeCallbackStats() { return {}; }
    virtual float outputLatencyMs() { return 0.0f; }
    virtual float blockDurationMs() { return 0.0f; }
    virtual int64_t skippedMixBlocks() { return 0; }

    // File player
    virtual bool loadFile (const juce::File&) { return false; }
    virtual void closeFile() {}
    virtual bool isFileLoaded() { return false; }
    virtual juce::String fileName() { return {}; }
    virtual bool isFilePlaying() { return false; }
    /** Starting at the end of the file starts again from the beginning. */
    virtual void setFilePlaying (bool) {}
    virtual double filePositionSeconds() { return 0.0; }
    virtual double fileLengthSeconds() { return 0.0; }
    /** Clamped to 0..length; ignored when nothing is loaded. */
    virtual void seekFile (double) {}
    virtual float fileGainDb() { return 0.0f; }
    /** Clamped to -30..+10 dB. */
    virtual void setFileGainDb (float) {}
};

} // namespace ravu::core
