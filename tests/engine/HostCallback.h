#pragma once

#include "engine/host/CorvelEngine.h"

#include <algorithm>

namespace ravu::test
{

/** Carries each device block through the engine host in stereo, as the audio processor does:
    missing inputs are silent, outputs past the second are cleared. Called on the device's thread. */
class HostCallback final : public juce::AudioIODeviceCallback
{
public:
    explicit HostCallback (engine::CorvelEngine& h) : host (h) {}

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        buffer.setSize (2, device->getCurrentBufferSizeSamples());
        host.prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
    }

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int frames, const juce::AudioIODeviceCallbackContext&) override
    {
        const juce::ScopedNoDenormals noDenormals; // as the program's audio callback sets
        buffer.setSize (2, frames, false, false, true);
        const auto in = std::min (2, numInputs);

        for (int c = 0; c < 2; ++c)
            if (c < in)
                buffer.copyFrom (c, 0, inputs[c], frames);
            else
                buffer.clear (c, 0, frames);

        host.process (buffer, in);

        for (int c = 0; c < numOutputs; ++c)
            if (c < 2)
                juce::FloatVectorOperations::copy (outputs[c], buffer.getReadPointer (c), frames);
            else
                juce::FloatVectorOperations::clear (outputs[c], frames);
    }

    void audioDeviceStopped() override {}

private:
    engine::CorvelEngine& host;
    juce::AudioBuffer<float> buffer;
};

} // namespace ravu::test
