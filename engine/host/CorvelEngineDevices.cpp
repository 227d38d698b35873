/*
 * Turns the chosen inputs into open device channels, and reports levels and the state of the
 * device. setInputChannels stores the choice and hands it to reconfigure, which also runs at every
 * notification from the device manager it registered with; a refused opening is remembered so that
 * these calls do not keep reopening the device. The level readers give 0 unless blocks are
 * arriving. In a plugin the device queries answer without looking up a device. File calls go on to
 * the file player, and the file gain is kept for the host and sent to the running session.
 */
#include "engine/host/CorvelEngineParts.h"

#include "engine/host/AudioDeviceSetup.h"
#include "engine/host/MonotonicClock.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"
#include "core/model/Rules.h"

#include <cmath>
#include <limits>

namespace ravu::engine
{
using core::text::utf8;
using hostparts::pick;

// On false the callers return 0 and leave the struct unread. The session and block checks come
// first, so the engine is asked only while blocks are arriving.
bool CorvelEngine::readMeters (CorvelMeters& meters) const
{
    // The engine's meters stand at the last block's levels while the device's blocks have stopped.
    auto* c = control();
    return c != nullptr && blocksComing (monotonicMicros()) && corvel_control_meters (c, &meters) == CORVEL_OK;
}

float CorvelEngine::inputLevel (int channel)
{
    CorvelMeters meters {};

    if (! readMeters (meters))
        return 0.0f;

    const float levels[2] { meters.input_left, meters.input_right };
    const auto count = juce::jlimit (1, 2, inputCount.load());
    // With one input channel the left meter answers for whichever channel is asked; with two, the
    // channel selects the side.
    return count == 1 ? std::max (0.0f, levels[0]) : pick (levels[0], levels[1], channel);
}

float CorvelEngine::sendLevel (int channel)
{
    CorvelMeters meters {};

    // The mute flag is tested here, so a muted send reads 0 at once instead of after the next
    // block's meters.
    if (sendMuted || ! readMeters (meters))
        return 0.0f;

    const auto count = juce::jlimit (1, 2, inputCount.load());
    return count == 1 ? std::max (0.0f, meters.send_left) : pick (meters.send_left, meters.send_right, channel);
}

float CorvelEngine::outputLevel (int channel)
{
    // These meters belong to the host, not to the session, so they need no control handle, only
    // the check that blocks are still arriving.
    return blocksComing (monotonicMicros()) ? pick (outputMeters[0].level.load(), outputMeters[1].level.load(), channel) : 0.0f;
}

float CorvelEngine::filePlayerLevel (int channel)
{
    return blocksComing (monotonicMicros()) ? pick (fileMeters[0].level.load(), fileMeters[1].level.load(), channel) : 0.0f;
}

//==============================================================================
juce::AudioIODevice* CorvelEngine::openDevice() const
{
    auto* manager = options.deviceManager ? options.deviceManager() : nullptr;
    return manager != nullptr ? manager->getCurrentAudioDevice() : nullptr;
}

void CorvelEngine::setInputChannels (int first, int count)
{
    count = juce::jlimit (1, 2, count);
    // A start from a hand-edited settings file may be near the largest int; held under it, the
    // last chosen channel (first + count) and its label's numbers stay in range.
    first = options.plugin ? 0 : juce::jlimit (0, std::numeric_limits<int>::max() - 2, first);
    firstInput.store (first);
    inputCount.store (count);
    refusedInputs.clear(); // a choice made again is tried again

    // A running session learns the new channel count before the device is touched; without one,
    // the stored count is sent later by applySettingsTo.
    if (auto* c = control())
        (void) corvel_control_set_send_format (c, CORVEL_FORMAT_PCM16, uint32_t (count));

    // A device it could not turn up is logged there; the choice stands for the next device.
    (void) reconfigure();
}

// False also covers a failed opening, so it does not mean that the device was left alone. In a
// plugin, or without a manager callback, there is nothing to configure.
bool CorvelEngine::reconfigure()
{
    if (options.plugin || ! options.deviceManager)
        return false;

    auto* manager = options.deviceManager();

    // The callback may return a different manager than last time. The listener moves with it and
    // is added once per manager; a null manager is remembered too, so a later one registers
    // afresh.
    if (manager != registeredManager)
    {
        if (registeredManager != nullptr)
            registeredManager->removeChangeListener (this);

        registeredManager = manager;

        if (manager == nullptr)
            return false;

        manager->addChangeListener (this);
    }

    auto* device = manager != nullptr ? manager->getCurrentAudioDevice() : nullptr;

    // A device whose inputs are all off is left that way: this method widens an open input but
    // does not switch input on.
    if (device == nullptr || device->getActiveInputChannels().isZero())
        return false;

    // Channels are opened as one run from 0 up to the last chosen one. First 2 and count 2 give n
    // = 4; on a device with two input names n is 2, and with no names there is nothing to open.
    const auto n = std::min (firstInput.load() + inputCount.load(), device->getInputChannelNames().size());

    if (n <= 0)
        return false;

    const auto active = device->getActiveInputChannels();
    bool allOn = true;

    // Only channels below n are checked, so a device that already has more of them on is not
    // reopened to close the rest.
    for (int ch = 0; ch < n; ++ch)
        allOn = allOn && active[ch];

    // Channels the device would not open are not asked for again at every change of the device
    // manager (its reopening below is one): each would close the device once more.
    const auto wanted = device->getTypeName() + "|" + device->getName() + "|" + juce::String (n);
    if (allOn || wanted == refusedInputs)
        return false;

    // The setup from before the attempt is kept for reopenAfterFailure. The copy changes nothing
    // but the inputs, so output device, rate and buffer size are asked for as they were.
    const auto previous = manager->getAudioDeviceSetup();
    auto setup = previous;
    // With the default flag left on, JUCE would choose the input channels itself and ignore the
    // range set below.
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.inputChannels.setRange (0, n, true);
    const auto error = manager->setAudioDeviceSetup (setup, true);

    auto line = utf8 ("입력 채널 ") + juce::String (n) + utf8 ("개를 켬 (고른 입력 ") + inputChannelsLabel() + ")";

    if (error.isNotEmpty())
        line << ": " << error;

    core::AppLog::write ("audio", line + utf8 (" → ") + core::audiosetup::describeOpenDevice (*manager));
    // Set before reopenAfterFailure, so a notification caused by that call already finds the key.
    // Success clears it; after a failure another type, device name or n makes a different key and
    // is tried.
    refusedInputs = error.isEmpty() ? juce::String() : wanted;
    core::audiosetup::reopenAfterFailure (*manager, manager->getCurrentAudioDeviceType(), previous, true, error);
    return error.isEmpty();
}

void CorvelEngine::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // As in setInputChannels: a failure is logged there, and the next device change tries again.
    (void) reconfigure();
}

int CorvelEngine::activeInputChannelCount()
{
    if (options.plugin || ! options.deviceManager)
        return inputCount.load();

    auto* device = openDevice();
    // This is the chosen count, not the number of open channels: first 2 and count 2 may have four
    // channels on, and the answer is still 2.
    return device == nullptr || device->getActiveInputChannels().isZero() ? 0 : inputCount.load();
}

bool CorvelEngine::isInputAvailable()
{
    if (options.plugin || ! options.deviceManager)
        return true;

    auto* device = openDevice();
    // Stricter than activeInputChannelCount: the device must also report a sample rate above 0.
    return device != nullptr && ! device->getActiveInputChannels().isZero() && device->getCurrentSampleRate() > 0;
}

juce::String CorvelEngine::inputChannelsLabel()
{
    const auto count = inputCount.load();

    if (options.plugin)
        return juce::String (count) + " (bus)";

    const auto first = firstInput.load();
    // Stored channels count from 0, the label from 1: first 2 with count 2 reads "3-4", with count
    // 1 "3".
    return count == 1 ? juce::String (first + 1) : juce::String (first + 1) + "-" + juce::String (first + count);
}

juce::String CorvelEngine::deviceDescription()
{
    if (options.plugin)
        return "plugin";

    if (auto* device = openDevice())
        return device->getTypeName() + " / " + device->getName() + " / " + juce::String (juce::roundToInt (device->getCurrentSampleRate()))
               + " Hz / " + juce::String (device->getCurrentBufferSizeSamples());

    return "unknown";
}

CorvelEngine::DeviceInfo CorvelEngine::deviceInfo()
{
    DeviceInfo info;
    info.maxBlock = maxBlock.load();

    if (options.plugin)
    {
        info.typeName = "plugin";
        info.inputDevice = info.outputDevice = "DAW";
        info.sampleRate = sampleRate.load();
        info.bufferSize = maxBlock.load();
        return info;
    }

    auto* manager = options.deviceManager ? options.deviceManager() : nullptr;

    if (manager == nullptr)
        return info;

    auto* device = manager->getCurrentAudioDevice();

    if (device == nullptr)
    {
        info.typeName = manager->getCurrentAudioDeviceType();
        return info;
    }

    const auto setup = manager->getAudioDeviceSetup();
    info.typeName = device->getTypeName();
    info.sampleRate = device->getCurrentSampleRate();
    info.bufferSize = device->getCurrentBufferSizeSamples();
    info.outputDevice = setup.outputDeviceName.isNotEmpty() ? setup.outputDeviceName : device->getName();

    // The input name stays empty while no input channel is on, even if the setup names an input
    // device.
    if (! device->getActiveInputChannels().isZero())
        info.inputDevice = setup.inputDeviceName.isNotEmpty() ? setup.inputDeviceName : device->getName();

    return info;
}

//==============================================================================
bool CorvelEngine::loadFile (const juce::File& file)
{
    return filePlayer.open (file);
}

void CorvelEngine::closeFile()
{
    filePlayer.close();
}

juce::String CorvelEngine::fileName()
{
    return core::rules::composeHangul (filePlayer.fileName());
}

void CorvelEngine::setFilePlaying (bool playing)
{
    filePlayer.setPlaying (playing);
}

void CorvelEngine::seekFile (double seconds)
{
    filePlayer.seek (seconds);
}

void CorvelEngine::setFileGainDb (float dB)
{
    fileGain = juce::jlimit (-30.0f, 10.0f, dB);
    // The dB limits keep the factor between about 0.032 (-30 dB) and 3.16 (+10 dB), so it stays
    // under the cap of 4. It is stored for the host even when no session is running.
    const auto linear = std::min (4.0f, std::pow (10.0f, fileGain / 20.0f));
    fileGainLinear.store (linear);

    if (auto* c = control())
        (void) corvel_control_set_file_gain (c, linear);
}

} // namespace ravu::engine
