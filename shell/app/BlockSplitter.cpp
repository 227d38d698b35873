/*
 * Passes device callbacks on to the player, cutting long audio blocks into pieces.
 * audioDeviceAboutToStart fixes the piece size and sizes the pointer arrays that the audio
 * callback then reuses. Start, stop and error reach the player first, then DeviceEvents.
 */
#include "shell/app/BlockSplitter.h"

#include "core/base/Text.h"
#include "engine/host/AudioDeviceSetup.h"
#include "shell/app/DeviceEvents.h"

#include <algorithm>

namespace ravu::shell
{

using core::text::utf8;

namespace
{
// Asks without creating a message manager; if none exists, the answer is no and the event is
// counted.
bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}
} // namespace

BlockSplitter::BlockSplitter (juce::AudioIODeviceCallback& p, DeviceEvents& e)
    : player (p), events (e)
{
}

void BlockSplitter::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                      int numOutputs, int numSamples,
                                                      const juce::AudioIODeviceCallbackContext& context)
{
    events.countCallback();

    // More channels than the arrays were sized for would write past their ends, so such a block is
    // handed on whole.
    const bool fits = numInputs <= (int) inputPointers.size() && numOutputs <= (int) outputPointers.size();

    if (numSamples <= limit || ! fits)
    {
        player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
        return;
    }

    // With a limit of 512, a block of 1200 samples becomes pieces of 512, 512 and 176.
    for (int offset = 0; offset < numSamples; offset += limit)
    {
        for (int c = 0; c < numInputs; ++c)
            inputPointers[(size_t) c] = inputs[c] + offset;

        for (int c = 0; c < numOutputs; ++c)
            outputPointers[(size_t) c] = outputs[c] + offset;

        player.audioDeviceIOCallbackWithContext (inputPointers.data(), numInputs, outputPointers.data(), numOutputs,
                                                 std::min (numSamples - offset, limit), context);
    }
}

void BlockSplitter::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // At least 1, because a limit of 0 would keep the splitting loop from ever advancing.
    limit = std::max (1, device->getCurrentBufferSizeSamples());
    inputPointers.assign ((size_t) std::max (1, device->getActiveInputChannels().countNumberOfSetBits()), nullptr);
    outputPointers.assign ((size_t) std::max (1, device->getActiveOutputChannels().countNumberOfSetBits()), nullptr);
    player.audioDeviceAboutToStart (device);

    if (onMessageThread())
    {
        events.log (utf8 ("장치 콜백 시작: ") + core::audiosetup::describeDevice (*device));
        events.watchStart();
    }
    else
    {
        events.countStarted();
    }
}

// The player is told first, so it has handled the stop before the event is logged or counted.
void BlockSplitter::audioDeviceStopped()
{
    player.audioDeviceStopped();

    if (onMessageThread())
    {
        events.watchStop();
        events.log (utf8 ("장치 콜백 멈춤"));
    }
    else
    {
        events.countStopped();
    }
}

void BlockSplitter::audioDeviceError (const juce::String& message)
{
    player.audioDeviceError (message);

    if (onMessageThread())
    {
        events.log (utf8 ("장치 오류: ") + message);

        if (events.onDeviceError)
            events.onDeviceError();
    }
    else
    {
        events.countError();
    }
}

} // namespace ravu::shell
