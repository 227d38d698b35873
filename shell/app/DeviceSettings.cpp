/*
 * Opens the device settings file and repairs its state at start-up. recover handles a start that
 * ended while the device was opening, setAsideUnreadable a file that did not load; both try to
 * keep the old content under another name before a save can replace it, and return text for the
 * run log.
 */
#include "shell/app/DeviceSettings.h"

#include "core/base/AppLog.h"
#include "core/base/DamagedFile.h"
#include "core/base/Text.h"
#include "engine/host/AudioDeviceSetup.h"

namespace ravu::shell::devicesettings
{

using core::text::utf8;

juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "RAVUDevice";
    o.filenameSuffix = ".settings";
    o.folderName = "RAVU";
    o.osxLibrarySubFolder = "Application Support/RAVU";
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.millisecondsBeforeSaving = 3000;
    return o;
}

std::unique_ptr<core::SettingsFile> open (const juce::File& folder)
{
    const auto o = options();
    const auto dir = folder == juce::File() ? core::userFolder() : folder;
    return std::make_unique<core::SettingsFile> (dir.getChildFile (o.applicationName + o.filenameSuffix), o);
}

juce::File startMarker (const juce::PropertiesFile& settings)
{
    return settings.getFile().getSiblingFile ("audio-starting");
}

juce::String recover (core::SettingsFile& settings, juce::Time now)
{
    const auto backup = core::damagedfile::keepCopy (settings.getFile(), now);
    const bool copied = backup != juce::File();

    settings.removeValue (core::audiosetup::savedSetupKey);
    // Saved at once and not after the 3 s delay, so the setup is gone even if this start ends
    // early too.
    settings.saveIfNeeded();

    auto text = utf8 ("지난번에 오디오 장치를 여는 중에 앱이 끝나 장치 설정을 처음 상태로 되돌림");

    if (copied)
        text << utf8 (" (전 파일: ") << backup.getFileName() << ")";

    return text;
}

juce::String setAsideUnreadable (core::SettingsFile& settings, juce::Time now)
{
    const auto file = settings.getFile();

    // A missing file is a normal first start, so only an existing file that failed to load goes
    // on.
    if (settings.isValidFile() || ! file.existsAsFile())
        return {};

    const auto backup = core::damagedfile::setAside (file, now);
    auto text = utf8 ("장치 설정 파일을 읽지 못해 처음 상태로 시작함");

    if (backup != juce::File())
        text << utf8 (" (전 파일: ") << backup.getFileName() << ")";

    return text;
}

} // namespace ravu::shell::devicesettings
