#pragma once

#include "bridge/channel/AppEndpoint.h"
#include "bridge/host/BridgeDeviceSwitch.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace ravu::bridge
{

/** The desktop program's owner of the DAW bridge: registers the "RAVU Bridge" device type,
    attaches the program endpoint and watches whether a DAW track is active: the endpoint's
    monitor looks four times a second and wakes the host at the first sign of one, and the host
    then looks every 10 ms until the activity is gone and VST mode has ended. A channel whose
    header the other side wrote over is closed and made afresh, with a line in the run log.
    After 300 ms of activity it switches the device manager to the bridge device (VST mode);
    after 1 s without it returns to the device it remembered. Everything here runs on the
    message thread; lines the worker would log reach the run log through the timer. */
class BridgeHost : public juce::Timer,
                   private juce::AsyncUpdater
{
public:
    BridgeHost (juce::AudioDeviceManager& manager, BridgeDeviceSwitch& deviceSwitch, int buildNumber,
                std::string channelName);
    ~BridgeHost() override;

    /** Called when VST mode starts (true, the DAW's host text) and ends (false, empty). */
    std::function<void (bool active, const juce::String& hostText)> onVstModeChanged;

    /** The core's plug-in send-channel count (1 or 2), or 0 when there is none. */
    std::function<int()> sendChannels;

    /** The clock of the hysteresis and the log limits; monotonicNanos unless a test sets it. */
    std::function<int64_t()> clock = monotonicNanos;

    bool start();
    void timerCallback() override;

    /** The endpoint's statistics in VST mode (read and reset), void outside it. */
    juce::var statusVar();

    bool isVstMode() const noexcept         { return vstMode; }
    AppEndpoint& getEndpoint() noexcept     { return endpoint; }
    juce::String hostText() const;

    /** For the bridge device (worker thread): the mono flag. */
    const std::atomic<bool>& monoFlag() const noexcept { return mono; }

private:
    juce::AudioDeviceManager& manager;
    BridgeDeviceSwitch& deviceSwitch;
    AppEndpoint endpoint;
    const std::string channel;
    const int build;

    bool started = false;
    bool vstMode = false;
    std::atomic<bool> mono { false };
    int64_t activeSince = 0, inactiveSince = 0;
    int lastLoggedBlock = 0;
    int64_t lastBlockLogNs = 0;
    int lastRejected = 0;
    juce::String rememberedType;
    BridgeDeviceSwitch::Setup rememberedSetup;
    juce::AudioIODeviceType* deviceType = nullptr;

    void handleAsyncUpdate() override;
    bool attachEndpoint();
    void renewChannel();
    void enterVstMode();
    void leaveVstMode();
    void logBlockSize (int64_t now);
    void logRefusedFormat();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BridgeHost)
};

} // namespace ravu::bridge
