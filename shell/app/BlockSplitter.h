#pragma once

#include <vector>

#include <juce_audio_devices/juce_audio_devices.h>

namespace ravu::shell
{

class DeviceEvents;

/** Sits between the audio device and the processor player and never hands the player more
    samples in one call than the device's buffer size at its start: a longer callback is cut
    into pieces of at most that size by moving the channel pointers along. Device events are
    logged when they arrive on the message thread and counted when they arrive elsewhere.

    The audio callback allocates nothing and takes no lock: the pointer arrays are sized in
    audioDeviceAboutToStart, before the device runs. */
class BlockSplitter : public juce::AudioIODeviceCallback
{
public:
    BlockSplitter (juce::AudioIODeviceCallback& player, DeviceEvents& events);

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& message) override;

    int blockLimit() const noexcept { return limit; }

private:
    juce::AudioIODeviceCallback& player;
    DeviceEvents& events;
    int limit = 1;
    std::vector<const float*> inputPointers;
    std::vector<float*> outputPointers;
};

} // namespace ravu::shell
