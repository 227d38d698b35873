#pragma once

#include <memory>

#include "core/model/SettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ravu::shell
{

/** The device settings file "RAVUDevice.settings" (XML) and the start-up marker beside it.
    Keys: "audioSetup" (the device manager's "DEVICESETUP" element) and "windowState" (the main
    window's state text). Message thread. */
namespace devicesettings
{

inline constexpr const char* windowStateKey = "windowState";

/** The options of the file: 3 s before an automatic save, no process lock. */
juce::PropertiesFile::Options options();

/** "RAVUDevice.settings" in the given folder (the per-user folder when none is given). A file
    that cannot be read or parsed is treated as empty. */
std::unique_ptr<core::SettingsFile> open (const juce::File& folder = {});

/** "audio-starting" beside the settings file: it exists while start-up opens the device. */
juce::File startMarker (const juce::PropertiesFile&);

/** After a start that died while opening the device: copies the file to
    "RAVUDevice <yyyymmdd-hhmmss>.bad" beside it (never over an earlier copy; ten kept), drops "audioSetup" (the window state stays)
    and saves at once. Returns the run-log text, naming the backup when the copy worked. */
juce::String recover (core::SettingsFile&, juce::Time now = juce::Time::getCurrentTime());

/** A file that exists but could not be read is moved to the same backup name, so the first
    save does not overwrite it; returns the run-log text, or an empty text when the file was
    read (or is missing). */
juce::String setAsideUnreadable (core::SettingsFile&, juce::Time now = juce::Time::getCurrentTime());

} // namespace devicesettings

} // namespace ravu::shell
