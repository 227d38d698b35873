#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <map>

namespace ravu::test
{

/** A scripted audio device type for a real juce::AudioDeviceManager: its device lists, channel
    counts, rates, buffer sizes and open errors come from the script, which the test may change
    between calls (a rescan reads it again). Devices never call back on their own; a test drives
    a started device's callback with play(). Message thread only. */
class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    struct Script
    {
        juce::StringArray inputs, outputs;
        int defaultInput = 0, defaultOutput = 0;
        bool separateInputsAndOutputs = true;
        int inputChannels = 2, outputChannels = 2;
        juce::Array<double> rates { 44100.0, 48000.0 };
        juce::Array<int> bufferSizes { 64, 128, 256, 512 };
        int inputLatency = 0, outputLatency = 0;
        std::map<juce::String, juce::String> openErrors;   // device name -> error text
        std::map<int, juce::String> bufferErrors;          // buffer size any device refuses -> error text
        std::map<int, juce::String> inputCountErrors;      // input channels up to the highest asked -> error text
    };

    FakeDeviceType (const juce::String& name, Script initial);

    Script script;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return scanned.separateInputsAndOutputs; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    /** Runs one block of the open device's callback, if it has been started. */
    static bool play (juce::AudioDeviceManager& manager, int frames);

private:
    Script scanned;
};

} // namespace ravu::test
