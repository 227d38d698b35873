#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace ravu::bridge
{

class BridgeHost;

/** The audio device type "RAVU Bridge" with its one device "DAW", whose audio callback the
    bridge endpoint's worker drives with the DAW's blocks. Owned by the device manager; the
    bridge host removes it before the host goes. Message thread. */
class BridgeDeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* typeName = "RAVU Bridge";
    static constexpr const char* deviceName = "DAW";

    explicit BridgeDeviceType (BridgeHost& host);

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    /** When device is the bridge device and the DAW's format changed since its audio chain was
        last prepared, prepares the chain again and returns true. Message thread. */
    static bool prepareChainAgain (juce::AudioIODevice* device);

private:
    BridgeHost& host;
};

} // namespace ravu::bridge
