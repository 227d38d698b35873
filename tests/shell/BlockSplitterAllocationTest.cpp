/*
 * Checks that cutting long audio callbacks into device-sized blocks makes no allocation, by
 * driving a splitter in front of a player that just counts its calls while an allocation counter
 * runs.
 */
#include "engine/FakeDeviceType.h"
#include "shell/app/BlockSplitter.h"
#include "shell/app/DeviceEvents.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

namespace
{

class SilentPlayer : public juce::AudioIODeviceCallback
{
public:
    int calls = 0;
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override { ++calls; }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
};

TEST (BlockSplitter, SplittingAllocatesNothing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ravu::test::FakeDeviceType type ("Fake", { { "In" }, { "Out" } });
    type.scanForDevices();
    std::unique_ptr<juce::AudioIODevice> device (type.createDevice (type.getDeviceNames (false)[0], type.getDeviceNames (true)[0]));
    // BigInteger (3) has bits 0 and 1 set, which asks for two channels each way. The 256 samples
    // become the longest block one player call may get.
    device->open (juce::BigInteger (3), juce::BigInteger (3), 48000.0, 256);

    SilentPlayer player;
    ravu::shell::DeviceEvents events ({});
    ravu::shell::BlockSplitter splitter (player, events);
    splitter.audioDeviceAboutToStart (device.get());

    std::vector<float> a (4096), b (4096), c (4096), d (4096);
    const float* inputs[] = { a.data(), b.data() };
    float* outputs[] = { c.data(), d.data() };

    // Made after the buffers and the start call, so that the setup stays out of the count.
    ravu::test::AllocationCounter counter;
    for (int samples : { 4096, 600, 256, 17 })
        splitter.audioDeviceIOCallbackWithContext (inputs, 2, outputs, 2, samples, {});

    EXPECT_EQ (counter.count(), 0u);
    // 4096 / 256 gives 16 calls, 600 gives 256 + 256 + 88, and 256 and 17 pass in one call each:
    // 21 in all.
    EXPECT_EQ (player.calls, 16 + 3 + 1 + 1);
}

} // namespace
