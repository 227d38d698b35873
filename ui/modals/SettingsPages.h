#pragma once

#include "ui/modals/SettingsModal.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace ravu::ui
{

/** Builds the settings page with that id (0 to 7) for the dialog. */
std::unique_ptr<SettingsModal::Page> makeSettingsPage (int id, SettingsModal& owner);

/** Adds the row to the page, and its control, when it has one, to the row. */
void attachRow (SettingsModal::Page& page, SettingsModal::Row& row, juce::Component* control, int width, int height);

/** The input-channel items for a device with that many input channels: ids "0".., labels
    "입력 1" (mono) or "입력 1–2" (stereo), at least one item. */
juce::StringArray inputChannelLabels (int available, int count);
/** "128 샘플 · 2.7ms": the buffer size and its length at the sample rate. */
juce::String bufferLabel (int samples, double sampleRate);

/** The audio page's probes; empty or nothing for any other page. */
juce::String describeAudioMicNotice (SettingsModal::Page& page);
void pressAudioMicButton (SettingsModal::Page& page);
juce::String describeAudioPageDevices (SettingsModal::Page& page);

} // namespace ravu::ui
