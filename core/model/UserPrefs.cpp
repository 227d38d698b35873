#include "core/model/UserPrefs.h"

#include "core/base/AppLog.h"
#include "core/base/DamagedFile.h"
#include "core/base/NamedLock.h"
#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"
#include "core/model/SettingsFile.h"

namespace ravu::core
{

namespace
{

constexpr int saveDelayMs = 500;
constexpr int saveLockWaitMs = 1000;

/** The file as it is on disk now; never saves by itself. A file that cannot be read is set
    aside first, so that the next save starts from the defaults without overwriting it; a save
    passes setAside and is told of it, as it then writes every value it holds. */
std::unique_ptr<SettingsFile> readFile (bool* setAside = nullptr)
{
    auto options = UserPrefs::options();
    options.millisecondsBeforeSaving = -1;
    auto file = std::make_unique<SettingsFile> (UserPrefs::file(), options);
    if (file->isValidFile() || ! UserPrefs::file().existsAsFile())
        return file;

    const auto copy = damagedfile::setAside (UserPrefs::file());
    if (setAside != nullptr)
        *setAside = copy != juce::File();
    auto line = setAside != nullptr ? text::utf8 ("사용자 설정 파일을 읽지 못해 따로 두고 이 실행의 설정으로 다시 씀")
                                    : text::utf8 ("사용자 설정 파일을 읽지 못해 처음 상태로 시작함");
    if (copy != juce::File())
        line << text::utf8 (" (전 파일: ") << copy.getFileName() << ")";
    AppLog::write ("prefs", line);
    return std::make_unique<SettingsFile> (UserPrefs::file(), options);
}

juce::String onboardingKey (bool isPlugin)
{
    return isPlugin ? "onboardingDonePlugin" : "onboardingDoneApp";
}

} // namespace

UserPrefs::UserPrefs()
{
    loaded = readFile()->getAllProperties();
    getAllProperties() = loaded;
}

UserPrefs::~UserPrefs()
{
    save();
}

juce::String UserPrefs::nickname() const { return getValue ("nickname"); }
juce::String UserPrefs::part() const { return getValue ("part"); }

bool UserPrefs::setNickname (const juce::String& nickname)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    setValue ("nickname", text::trim (nickname));
    return save();
}

bool UserPrefs::setPart (const juce::String& part)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    setValue ("part", part);
    return save();
}

bool UserPrefs::onboardingDone (bool isPlugin) const { return getBoolValue (onboardingKey (isPlugin), false); }

bool UserPrefs::setOnboardingDone (bool isPlugin, bool done)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    setValue (onboardingKey (isPlugin), done);
    return save();
}

int UserPrefs::inputChannelStart() const { return getIntValue ("inputChannelStart", 0); }
int UserPrefs::inputChannelCount() const { return juce::jlimit (1, 2, getIntValue ("inputChannelCount", 1)); }

bool UserPrefs::setInputChannels (int start, int count)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    setValue ("inputChannelStart", start < 1 ? 0 : start);
    setValue ("inputChannelCount", juce::jlimit (1, 2, count));
    return save();
}

int UserPrefs::earGuardMode() const { return juce::jlimit (0, 2, getIntValue ("earGuard", 1)); }

bool UserPrefs::setEarGuardMode (int mode)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    setValue ("earGuard", mode);
    return save();
}

bool UserPrefs::chatOpen() const { return getBoolValue ("chatOpen", true); }
void UserPrefs::setChatOpen (bool open) { setValue ("chatOpen", open); }
bool UserPrefs::windowMaximised() const { return getBoolValue ("windowMaximised", false); }
void UserPrefs::setWindowMaximised (bool maximised) { setValue ("windowMaximised", maximised); }

bool UserPrefs::save()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    stopTimer();
    const juce::ScopedLock sl (getLock());

    if (! dirty)
        return true;

    // Apply only this object's changes to the file as it is now, so another holder's save survives;
    // the lock keeps another process's save out from this read to this write, where its change
    // would be overwritten. A holder stuck longer than a second is not waited for.
    NamedLock lock ("prefs", "prefs");
    for (int waited = 0; ! lock.tryEnter() && ! lock.isUnopenable() && waited < saveLockWaitMs; waited += 5)
        juce::Thread::sleep (5);

    bool setAside = false;
    auto onDisk = readFile (&setAside);
    const bool unreadable = setAside || ! onDisk->isValidFile();
    const auto& mine = getAllProperties();

    for (int i = 0; i < mine.size(); ++i)
    {
        const auto& key = mine.getAllKeys()[i];
        const auto& value = mine.getAllValues()[i];

        if (unreadable || ! loaded.containsKey (key) || loaded[key] != value)
            onDisk->setValue (key, value);
    }

    for (const auto& key : loaded.getAllKeys())
        if (! mine.containsKey (key))
            onDisk->removeValue (key);

    if (! onDisk->save())
    {
        onDisk->setNeedsToBeSaved (false);
        return false;
    }

    loaded = onDisk->getAllProperties();
    getAllProperties() = loaded;
    dirty = false;
    return true;
}

juce::File UserPrefs::folder()
{
    return userFolder();
}

juce::File UserPrefs::file()
{
    const auto o = options();
    return folder().getChildFile (o.applicationName + o.filenameSuffix);
}

juce::PropertiesFile::Options UserPrefs::options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "RAVUUser";
    o.filenameSuffix = ".settings";
    o.folderName = "RAVU";
    o.osxLibrarySubFolder = "Application Support/RAVU";
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.millisecondsBeforeSaving = saveDelayMs;
    return o;
}

void UserPrefs::propertyChanged()
{
    dirty = true;
    startTimer (saveDelayMs);
}

void UserPrefs::timerCallback()
{
    save();
}

} // namespace ravu::core
