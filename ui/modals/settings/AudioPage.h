#pragma once

#include "ui/modals/SettingsModal.h"

namespace ravu::ui::settings
{

/** The audio page: the driver, devices, buffer size, input channels and the input test. Message thread only. */
std::unique_ptr<SettingsModal::Page> makeAudioPage (SettingsModal& owner);

/** The input-channel items for a device with that many input channels: ids "0".., labels
    "입력 1" (mono) or "입력 1–2" (stereo), at least one item. */
juce::StringArray inputChannelLabels (int available, int count);
/** "128 샘플 · 2.7ms": the buffer size and its length at the sample rate. */
juce::String bufferLabel (int samples, double sampleRate);

/** The audio page's probes; empty or nothing for any other page. */
juce::String describeAudioMicNotice (SettingsModal::Page& page);
void pressAudioMicButton (SettingsModal::Page& page);
juce::String describeAudioPageDevices (SettingsModal::Page& page);
/** The device notice: its title, "|" and its text; empty while none shows. */
juce::String describeAudioPageNotice (SettingsModal::Page& page);

} // namespace ravu::ui::settings
