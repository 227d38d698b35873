#pragma once

#include <functional>
#include <memory>

#include <juce_audio_devices/juce_audio_devices.h>

/** Choosing, opening, describing and storing the desktop program's audio device through the
    framework's device manager. The driver types are "JACK" (low latency) and "ALSA", in that
    order; the shell's bridge type is refused as a saved setup. Most operations write one line
    under "audio" to the run log: what was asked, what was tried and which device is open
    afterwards. Stateless: the device manager holds everything. Message thread only. */
namespace ravu::core::audiosetup
{

/** The result of restoreDeviceSetup. */
struct RestoreResult
{
    juce::String error;          // the device manager's error text; empty on success
    juce::StringArray lines;     // run-log lines for the caller to write under "audio"
    bool droppedSaved = false;   // the saved setup was refused: the caller deletes it
};

using Setup = juce::AudioDeviceManager::AudioDeviceSetup;

// Settings page
juce::StringArray driverNames (juce::AudioDeviceManager&);
juce::String driverLabel (const juce::String& typeName);
/** setDriver, setDevices and setBufferSize return the device manager's error, empty on success;
    after a failure the device that was in use is open again, and stays the saved choice. A driver
    that lists no device is no failure: it stays current, with no device open. */
juce::String setDriver (juce::AudioDeviceManager&, const juce::String& typeName);
juce::String setDevices (juce::AudioDeviceManager&, const juce::String& inputName, const juce::String& outputName);
juce::Array<int> bufferSizeChoices (juce::AudioDeviceManager&);
int currentBufferSize (juce::AudioDeviceManager&);
juce::String setBufferSize (juce::AudioDeviceManager&, int samples);
/** After a change that failed (a non-empty error) and left no device open although one was open
    before: makes the type current again and opens the setup that was in use, not as a choice,
    so the saved choice stays the working one. Otherwise nothing. */
void reopenAfterFailure (juce::AudioDeviceManager&, const juce::String& previousType, const Setup& previous, bool wasOpen,
                         const juce::String& error);
bool hasDriverPanel (juce::AudioDeviceManager&);
void showDriverPanel (juce::AudioDeviceManager&);

/** The shell's DAW-bridge device type, its one device and its channel count. */
inline constexpr const char* bridgeTypeName = "RAVU Bridge";
inline constexpr const char* bridgeDeviceName = "DAW";
inline constexpr int bridgeChannels = 2;

/** The key of the saved "DEVICESETUP" element in the device settings file. */
inline constexpr const char* savedSetupKey = "audioSetup";

// Start-up, reopen and VST mode
/** Offers the program's driver types to the device manager: JACK, then ALSA. */
void addDriverTypes (juce::AudioDeviceManager&);

/** The start of the program: opens the setup saved in the device settings (2 input channels,
    none when input is not allowed; 2 outputs) with defaultDriver as the fallback, writes the
    lines to the run log and removes a refused setup from the settings. */
RestoreResult restoreAtStart (juce::AudioDeviceManager&, juce::PropertySet& deviceSettings, bool inputAllowed);

/** "JACK" when offered and a scan lists an output (a JACK server runs), else "ALSA". */
juce::String defaultDriver (juce::AudioDeviceManager&);
RestoreResult restoreDeviceSetup (juce::AudioDeviceManager&, int inputChannels, int outputChannels,
                                  const juce::XmlElement* saved, const std::function<void()>& beforeDefault,
                                  const juce::String& context, const juce::String& bridgeTypeName);
bool saveBufferSize (juce::AudioDeviceManager&, juce::XmlElement& saved);
/** Switches to the bridge device without touching the saved state; the error text, empty on success. */
juce::String enterBridgeDevice (juce::AudioDeviceManager&, const juce::String& typeName, const juce::String& deviceName,
                                int channels, Setup& applied);
juce::String leaveBridgeDevice (juce::AudioDeviceManager&, const juce::String& previousType, const Setup& previous,
                                juce::StringArray& lines);

// Helpers
juce::AudioIODeviceType* findDriver (juce::AudioDeviceManager&, const juce::String& typeName);
juce::String defaultDeviceName (juce::AudioDeviceManager&, bool input);
juce::String resolveDeviceName (juce::AudioDeviceManager&, const juce::String& name, bool input);
Setup resolveSetup (juce::AudioDeviceManager&, const Setup&);
/** Fills empty names with the defaults, the rate with 48000 and the buffer with 256; the note
    says what was filled (empty when nothing was). */
juce::String fillEmptySetup (juce::AudioDeviceManager&, Setup&);
bool isOpenDeviceOf (juce::AudioDeviceManager&, const juce::XmlElement&);
bool sameDeviceNames (const Setup&, const Setup&);
std::unique_ptr<juce::XmlElement> makeDeviceSetupXml (const juce::String& typeName, const Setup&);
bool hasDeviceNames (const juce::XmlElement*);

// Description texts
juce::String describeSetup (const Setup&);
juce::String describeOpenDevice (juce::AudioDeviceManager&);
juce::String describeDevice (juce::AudioIODevice&);
juce::StringArray describeDeviceList (juce::AudioDeviceManager&);
juce::String describeSavedSetup (const juce::XmlElement*);
juce::String describeSetupNames (const Setup&);
juce::String describeRate (double rate);
juce::String describeChange (juce::AudioDeviceManager&, const juce::String& context, const juce::String& target,
                             const juce::String& error);
void logChange (juce::AudioDeviceManager&, const juce::String& context, const juce::String& target, const juce::String& error);

} // namespace ravu::core::audiosetup
