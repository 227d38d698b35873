#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace ravu::core
{

/** The user's preferences file "RAVUUser.settings" in the user folder, as a short-lived object:
    create one (it loads the file), read or write keys, let it go (it saves pending changes).
    Besides the typed keys below, other parts keep their own keys here through the inherited
    PropertySet operations (getIntValue, getBoolValue, setValue, removeValue ...); those changes
    are saved 500 ms later, by save() or on destruction.

    Several objects may be alive at once (also in another process): a save reads the file
    afresh and writes it with only this object's changes applied, so what another holder saved
    meanwhile is kept, and this object then sees it too. Message thread only. */
class UserPrefs : public juce::PropertySet, private juce::Timer
{
public:
    UserPrefs();
    ~UserPrefs() override;

    juce::String nickname() const;
    juce::String part() const;
    bool setNickname (const juce::String& nickname); // trimmed; saves, returns whether that worked
    bool setPart (const juce::String& part);         // saves

    /** The onboarding flag of the standalone application or of the plug-in. */
    bool onboardingDone (bool isPlugin) const;
    bool setOnboardingDone (bool isPlugin, bool done); // saves

    int inputChannelStart() const;
    int inputChannelCount() const; // 1 or 2
    /** A start below 1 is stored as 0, the count clamped to 1..2; saves once. */
    bool setInputChannels (int start, int count);

    int earGuardMode() const; // 0 off, 1 normal, 2 strong
    bool setEarGuardMode (int mode); // stored as given; saves

    bool chatOpen() const;
    void setChatOpen (bool open); // not saved at once
    bool windowMaximised() const;
    void setWindowMaximised (bool maximised); // not saved at once

    /** Writes pending changes merged into the file as it is now; true when nothing was pending. */
    bool save();

    static juce::File folder(); // the user folder "RAVU"
    static juce::File file();   // folder() + "RAVUUser.settings"
    static juce::PropertiesFile::Options options();

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;

    juce::StringPairArray loaded; // the file's keys as last read or written
    bool dirty = false;
};

} // namespace ravu::core
