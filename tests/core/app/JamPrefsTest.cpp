/*
 * Checks how JamPrefs are read from and written to the user preferences file, by storing raw keys,
 * calling loadJamPrefs or saveJamPrefs, and reading the keys back. The flag passed to both calls
 * tells the plugin (true) from the program (false), and each side has its own self monitor key.
 * The first load of a file switches self monitoring off once and leaves a mark, so a test that
 * stores such a setting and wants it kept loads once beforehand.
 */
#include "core/app/JamPrefs.h"
#include "core/model/UserPrefs.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

using ravu::core::JamPrefs;
using ravu::core::UserPrefs;

namespace
{

// Both texts are counted in the captured log, so they have to match what the loader writes.
const char* const resetText = "셀프 모니터 설정을 한 번 끔으로 되돌렸습니다 (Q30)";
const char* const alreadyOffText = "셀프 모니터 설정 확인: 이미 끔 (Q30)";

/** A fresh user preferences file for every test. */
struct JamPrefsTest : ::testing::Test
{
    JamPrefsTest() { UserPrefs::file().deleteFile(); }

    // Adds to the file and does not replace it: a new UserPrefs starts from what is saved, so the
    // mark of the one-time reset survives a later store.
    static void store (std::initializer_list<std::pair<const char*, juce::var>> values)
    {
        UserPrefs p;
        for (const auto& [key, value] : values)
            p.setValue (key, value);
        ASSERT_TRUE (p.save());
    }

    static juce::String stored (const char* key)
    {
        UserPrefs p;
        // A marker text is needed because a stored false reads back as an empty string, which
        // would look the same as a missing key.
        return p.containsKey (key) ? p.getValue (key) : "<absent>";
    }

    // Members are built before the constructor's body runs, so JUCE is already up when the file is
    // deleted.
    juce::ScopedJuceInitialiser_GUI juce;
};

} // namespace

TEST_F (JamPrefsTest, DefaultsOnAMissingFile)
{
    EXPECT_EQ (ravu::core::loadJamPrefs (false), JamPrefs {});
}

TEST_F (JamPrefsTest, ClampsWhenLoaded)
{
    using Field = std::function<double (const JamPrefs&)>;
    // Each row stores one raw value and reads one field as a double, so that numbers and switches
    // fit the same table. A gain of 25 comes back as 10 and one of -50 as -30, while the text
    // "-2.5" is read as a number within the range. A stored bufferMode of 1 loads as 0.
    const struct { const char* key; juce::var value; Field field; double expected; } cases[] = {
        { "sendGainDb", 25, [] (const JamPrefs& p) { return p.sendGainDb; }, 10 },
        { "sendGainDb", -50, [] (const JamPrefs& p) { return p.sendGainDb; }, -30 },
        { "sendGainDb", "-2.5", [] (const JamPrefs& p) { return p.sendGainDb; }, -2.5 },
        { "masterVolumeDb", -50, [] (const JamPrefs& p) { return p.masterVolumeDb; }, -30 },
        { "masterVolumeDb", 9, [] (const JamPrefs& p) { return p.masterVolumeDb; }, 6 },
        { "selfMonitorPan", 300, [] (const JamPrefs& p) { return p.selfMonitorPan; }, 100 },
        { "selfMonitorPan", -300, [] (const JamPrefs& p) { return p.selfMonitorPan; }, -100 },
        { "selfMonitorDb", -80, [] (const JamPrefs& p) { return p.selfMonitorDb; }, -80 },
        { "pluginSendChannels", 0, [] (const JamPrefs& p) { return p.pluginSendChannels; }, 1 },
        { "pluginSendChannels", 5, [] (const JamPrefs& p) { return p.pluginSendChannels; }, 2 },
        { "inputChannelCount", 3, [] (const JamPrefs& p) { return p.inputChannelCount; }, 2 },
        { "earGuard", 7, [] (const JamPrefs& p) { return p.earGuard; }, 2 },
        { "bufferMode", 1, [] (const JamPrefs& p) { return p.bufferMode; }, 0 },
        { "keepMasterVolume", "", [] (const JamPrefs& p) { return p.keepMasterVolume; }, 0 },
    };
    for (const auto& c : cases)
    {
        // Without this the keys of earlier rows would stay in the file beside the one being
        // tested.
        UserPrefs::file().deleteFile();
        store ({ { c.key, c.value } });
        EXPECT_DOUBLE_EQ (c.field (ravu::core::loadJamPrefs (false)), c.expected) << c.key << " = " << c.value.toString();
    }
}

TEST_F (JamPrefsTest, SelfMonitorIsResetOnceAndLoggedOnce)
{
    ravu::test::LogCapture log;
    store ({ { "selfMonitorApp", true }, { "selfMonitorPlugin", true } });

    const auto first = ravu::core::loadJamPrefs (false);
    EXPECT_FALSE (first.selfMonitor);
    EXPECT_FALSE (first.selfMonitorPlugin);
    // This mark keeps the reset from running again. The loading side was the program, yet the
    // plugin's switch was turned off with it.
    EXPECT_EQ (stored ("selfMonitorResetQ30"), "1");
    EXPECT_EQ (stored ("selfMonitorApp"), "");

    store ({ { "selfMonitorApp", true } }); // switched on again by the user
    EXPECT_TRUE (ravu::core::loadJamPrefs (false).selfMonitor);
    // Loaded a second time to show that loading itself does not switch the setting off again.
    EXPECT_TRUE (ravu::core::loadJamPrefs (false).selfMonitor);

    EXPECT_EQ (log.count ("audio", resetText), 1);
    EXPECT_EQ (log.count ("audio", alreadyOffText), 0);
}

TEST_F (JamPrefsTest, ResetOfAFileWithSelfMonitorOffSaysSo)
{
    ravu::test::LogCapture log;
    // The first load finds nothing to switch off but still sets the mark, so the second one logs
    // nothing and the count stays at 1.
    ravu::core::loadJamPrefs (true);
    ravu::core::loadJamPrefs (true);
    EXPECT_EQ (log.count ("audio", alreadyOffText), 1);
    EXPECT_EQ (log.count ("audio", resetText), 0);
}

TEST_F (JamPrefsTest, SaveRoundTripsAndDropsRetiredKeys)
{
    ravu::core::loadJamPrefs (false); // past the one-time reset
    JamPrefs p;
    p.sendMuted = true;
    p.sendGainDb = -3.5f;
    p.bufferMode = 1;
    p.selfMonitor = true;
    p.selfMonitorDb = -6.0f;
    p.selfMonitorPan = -40;
    p.keepMasterVolume = false;
    p.masterVolumeDb = -12.0f;
    p.inputChannelStart = 2;
    p.inputChannelCount = 2;
    p.earGuard = 2;
    p.pluginSendChannels = 1;
    p.selfMonitorPlugin = true;
    p.filePlayerShown = false;

    // The second round saves values the file already holds. The retired key was put back in
    // between and has to go even though no preference changed.
    for (int round = 0; round < 2; ++round)
    {
        store ({ { "homeMonitor", true } });
        ravu::core::saveJamPrefs (p, false);
        EXPECT_EQ (stored ("homeMonitor"), "<absent>") << round;
        EXPECT_EQ (stored ("bufferMode"), "latency") << round;
    }

    auto expected = p;
    // The one field that does not survive the round trip: 1 is saved as "latency" and loads as 0.
    expected.bufferMode = 0;
    EXPECT_EQ (ravu::core::loadJamPrefs (false), expected);
}

TEST_F (JamPrefsTest, PluginSaveLeavesTheProgramsKeysAlone)
{
    ravu::core::loadJamPrefs (true);
    store ({ { "sendMuted", true }, { "selfMonitorApp", true }, { "inputChannelStart", 3 }, { "inputChannelCount", 2 },
             { "homeMonitor", 1 } });

    // The values differ on purpose from the stored ones: channel start 0 against 3 and count 1
    // against 2. If the plugin wrote the program's keys, the checks below would show it.
    JamPrefs p;
    p.selfMonitor = true;
    p.inputChannelStart = 0;
    p.inputChannelCount = 1;
    p.earGuard = 0;
    ravu::core::saveJamPrefs (p, true);

    EXPECT_EQ (stored ("sendMuted"), "1");
    EXPECT_EQ (stored ("selfMonitorApp"), "1");
    EXPECT_EQ (stored ("inputChannelStart"), "3");
    EXPECT_EQ (stored ("inputChannelCount"), "2");
    // On the plugin side the field selfMonitor goes to the key selfMonitorPlugin, while
    // selfMonitorApp keeps the program's value.
    EXPECT_EQ (stored ("selfMonitorPlugin"), "1");
    EXPECT_EQ (stored ("earGuard"), "0");
    EXPECT_EQ (stored ("homeMonitor"), "<absent>");
    EXPECT_TRUE (ravu::core::loadJamPrefs (true).selfMonitor);
}
