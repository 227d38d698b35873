#pragma once

#include "bridge/channel/BridgeChannel.h"

#include <atomic>

namespace ravu::bridge
{

/** The plug-in's side of the DAW bridge channel, one per plug-in instance. On the message
    thread poll() asks for the program's channel at most once a second, never waiting for the
    answer (a later poll takes it), lets go of it when the program quits or stops answering,
    claims it while the track is active, keeps the heartbeat, publishes format and host text
    and derives the status for the editor. On the DAW's audio thread process() sends each block and waits a bounded time
    for the program's answer, or outputs silence; it never allocates, locks or logs. */
class PluginEndpoint
{
public:
    enum Status : int
    {
        programMissing = 0,   // the program is not running or not answering
        trackInactive = 1,    // the program is there; this track is not active
        linked = 2,           // this track holds the channel and the program answers
        otherTrack = 3,       // another instance holds the channel
        versionMismatch = 4,  // other version, or the program abandoned the channel
        connectFailed = 5     // any other failure, see errorText()
    };

    /** The audio thread's statistics. */
    struct Stats
    {
        std::atomic<int64_t> blocks, lateBlocks, withoutProgram, withoutChannel, programBehind,
            lastWaitNs, maxWaitNs, maxBlockNs, maxSignalNs;
        TimeHistogram roundTrip;
    };

    PluginEndpoint (int buildNumber, std::string channelName);
    ~PluginEndpoint();

    PluginEndpoint (const PluginEndpoint&) = delete;
    PluginEndpoint& operator= (const PluginEndpoint&) = delete;

    /** Message thread, four times a second. */
    void poll();

    /** Message thread: the stream format (rate, block 1..4096, channels 1..2). */
    void setFormat (double sampleRate, int blockSize, int channels);

    /** Message thread: the DAW's description, sent cut to 63 bytes on a character boundary. */
    void setHostDescription (const std::string& text);

    /** DAW audio thread: one block of any length. */
    void process (const float* const* inputs, int inputChannels, float* const* outputs,
                  int outputChannels, int frames) noexcept;

    /** The program's send-channel mode (0..2) while the program is there. */
    int appSendChannels() const noexcept;

    /** Gives the channel back and unmaps; waits for a running process() to end. */
    void disconnect();

    void resetStats() noexcept;

    int status() const noexcept                 { return currentStatus.load(); }
    const std::string& errorText() const noexcept { return editorError; }
    bool isConnected() const noexcept           { return connected.load(); }
    void setDawActive (bool active) noexcept    { dawActive = active; }
    bool isDawActive() const noexcept           { return dawActive.load(); }
    const Stats& statistics() const noexcept    { return stats; }

    /** Share of a block's duration that process() waits for the program (0.05..0.9). */
    float waitFraction = 0.5f;

    /** 0 pauses and yields every 64th turn, 1 and 2 only pause. */
    int spinMode = 0;

private:
    const std::string channel;
    const int build;
    ChannelMapping mapping;
    std::atomic<BridgeMemory*> audioView { nullptr };
    std::atomic<int> inProcess { 0 };
    std::atomic<int64_t> ownerToken { 0 };   // set before the audio thread can see the memory
    std::atomic<uint64_t> writeSequence { 0 };
    std::atomic<bool> connected { false };
    std::atomic<bool> dawActive { true };
    std::atomic<int> currentStatus { programMissing };
    std::atomic<double> audioRate { 48000.0 };
    double formatRate = 0.0;
    int formatBlock = 0;
    int formatChannels = 2;
    std::string host;
    std::string editorError;
    int64_t lastConnectAttempt = 0;
    Stats stats {};

    void publishFormat();
    void publishHostText();
    void exchangeChunk (BridgeMemory& memory, const float* const* inputs, int inputChannels,
                        float* const* outputs, int outputChannels, int frames) noexcept;
    bool waitForProgram (const BridgeHeader& header, uint64_t sequence, int64_t deadline) const noexcept;
};

/** The longest prefix of text of at most maxBytes bytes that does not cut a UTF-8 sequence. */
size_t utf8PrefixLength (const std::string& text, size_t maxBytes) noexcept;

} // namespace ravu::bridge
