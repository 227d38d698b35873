#pragma once

#include "engine/app/HotplugMonitor.h"
#include "engine/host/AudioDeviceSetup.h"

#include <atomic>
#include <functional>
#include <memory>

namespace ravu::core::audiosetup
{

/** Keeps the program playing through changes of the audio hardware. When the device in use
    leaves the list it opens the defaults (or keeps another listed device that is open), waits
    for the lost device and goes back to it when it returns; meanwhile the setup to save stays
    the user's, not the substitute. A device that stopped is looked up again 2 s after it was
    seen stopped: still listed, it is reopened once per device list; no longer listed (its
    server went away), it is closed and waited for like an unplugged one. While VST mode uses the bridge type it stands
    aside and remembers that something changed.

    Listens to every device type, to the device manager and to udev's "sound" events (which
    trigger a rescan). Message thread only, except audioDeviceListChanged() and
    rescanDevices(), which any thread may call. */
class DeviceWatch : private juce::AudioIODeviceType::Listener,
                    private juce::ChangeListener,
                    private juce::AsyncUpdater,
                    private juce::Timer
{
public:
    using LogSink = std::function<void (const juce::String&)>;

    DeviceWatch (juce::AudioDeviceManager& deviceManager, LogSink log, juce::String bridgeTypeName);
    ~DeviceWatch() override;

    /** Registers with the types, the manager and udev, and notes the open device. */
    void start();
    void stop();

    /** The "DEVICESETUP" element to store, or none (keep what is stored). */
    std::unique_ptr<juce::XmlElement> stateToSave();

    /** Watches a device that is open but not playing; reopened when still stopped in 2 s. */
    void armStallCheck();

    /** Every type rescans, then the change is handled as a list change (the hot-plug path). */
    void rescanDevices();

    void audioDeviceListChanged() override;

    /** Handles a pending list change now (tests). */
    void handlePendingChange() { handleUpdateNowIfNeeded(); }

    bool isWaiting() const { return waiting; }

    static constexpr int stallCheckMs = 2000;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    juce::String deviceListText();
    juce::String summary();
    bool isDeviceListed (const juce::String& name, bool input);
    bool isSetupListed (const Setup&);
    bool isSetupListedIn (juce::AudioIODeviceType*, const Setup&);
    bool returnsAcrossTypes();
    bool currentNamesListed();
    bool isBridgeActive();
    bool isBridgeState (const juce::XmlElement*) const;
    bool hasNamesOf (const Setup&);
    void noteCurrentDevice();
    void checkForLostDevice();
    void fallBackToDefault (const juce::String& reason);
    void rememberSubstitute();
    void tryReturnToOriginal (const juce::String& listText, const juce::String& message);
    void noteStateChange();
    void onSubstituteBufferChanged (const Setup& current);

    juce::AudioDeviceManager& deviceManager;
    LogSink log;
    juce::String bridgeTypeName;
    juce::Array<juce::AudioIODeviceType*> watchedTypes;
    bool listening = false;
    bool busy = false;
    bool pending = false;
    juce::String lastSummary;
    Setup lastSetup;
    juce::String lastType;
    bool lastValid = false;
    int lastBufferSize = 0;
    Setup originalSetup;
    juce::String originalType;
    bool waiting = false;
    juce::String substituteInput, substituteOutput;
    int substituteBufferSize = 0;
    juce::String fallbackListText;
    juce::String returnListText;
    std::unique_ptr<juce::XmlElement> savedState;
    std::unique_ptr<juce::XmlElement> lastState;
    juce::AudioIODevice* stallDevice = nullptr;
    juce::String stallListText;
    std::atomic<bool> rescanWanted { false };
    std::unique_ptr<engine::HotplugMonitor> hotplug;

    JUCE_DECLARE_NON_COPYABLE (DeviceWatch)
};

} // namespace ravu::core::audiosetup
