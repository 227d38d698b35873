#pragma once

#include <memory>

#include <juce_audio_devices/juce_audio_devices.h>

namespace ravu::engine
{

/** The framework's "JACK" device type, kept quiet and passive: libjack's error and info
    messages never reach the terminal, and no JACK server is ever started on the program's
    behalf. Devices and names are the framework type's own, each keeping the channels it was
    opened with whatever the user connects its ports to; the client that other JACK clients
    see is "Ravu". A server that went away, or one that a saved setup expects, is
    looked for every 2 s until it runs, which is told as a change of the device list (nothing
    else would tell of it). Message thread, as every device type. */
class JackDeviceType final : public juce::AudioIODeviceType,
                             private juce::AudioIODeviceType::Listener,
                             private juce::Timer
{
public:
    /** Null when the framework was built without JACK. */
    static std::unique_ptr<juce::AudioIODeviceType> create();

    ~JackDeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    /** Looks for a server that is not running yet as for one that went away. */
    void expectServer();

private:
    explicit JackDeviceType (std::unique_ptr<juce::AudioIODeviceType> framework);

    static constexpr int serverLookMs = 2000;

    void audioDeviceListChanged() override { callDeviceChangeListeners(); }
    void timerCallback() override;
    bool listsDevices() const;

    std::unique_ptr<juce::AudioIODeviceType> framework;
    bool serverSeen = false;
};

} // namespace ravu::engine
