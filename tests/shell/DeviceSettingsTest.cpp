/*
 * Tests how the device settings file is rescued after a bad start and where the main window is
 * placed. The settings tests work on real files in a temporary folder and open the file again to
 * see what reached the disk, not just what is in memory. A fixed time is passed in, so the names
 * of the backup files can be compared exactly. The window tests are tables of plain rectangles and
 * need no display.
 */
#include "core/base/Text.h"
#include "shell/app/DeviceSettings.h"
#include "shell/app/WindowPlacement.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{

namespace devicesettings = ravu::shell::devicesettings;
using ravu::core::text::utf8;

class DeviceSettingsFolder : public ::testing::Test
{
protected:
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder = ravu::test::uniqueTempFolder ("ravu-settings");
    // JUCE counts months from 0, so the 2 here is March and the backup names carry
    // 20260314-090507.
    const juce::Time crashTime { 2026, 2, 14, 9, 5, 7, 0 }; // 14 March 2026, local time
};

// A marker file that is still there at the next start means the last attempt to open the audio
// device never finished. Recovery keeps a copy of the whole old file and drops the audio setup,
// but leaves unrelated values alone.
TEST_F (DeviceSettingsFolder, AMarkerFromACrashedStartSetsTheSettingsAsideAndStartsWithDefaults)
{
    {
        // The inner scope closes this settings object before the file is opened again, so the
        // second one reads what was saved, as a new start would.
        auto settings = devicesettings::open (folder);
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        setup.setAttribute ("audioOutputDeviceName", "Broken card");
        settings->setValue ("audioSetup", &setup);
        settings->setValue ("windowState", "10 20 800 600");
        ASSERT_TRUE (settings->save());
        devicesettings::startMarker (*settings).create(); // the start died with the marker in place
    }

    auto settings = devicesettings::open (folder);
    EXPECT_EQ (settings->getFile(), folder.getChildFile ("RAVUDevice.settings"));
    ASSERT_TRUE (devicesettings::startMarker (*settings).existsAsFile());
    EXPECT_EQ (devicesettings::startMarker (*settings), folder.getChildFile ("audio-starting"));

    // The caller passes in settings that are already loaded, so recovery has to change both the
    // object and its file. The test never calls save after this; the reread below shows that
    // recovery wrote the change itself.
    const auto text = devicesettings::recover (*settings, crashTime);

    EXPECT_EQ (text, utf8 ("지난번에 오디오 장치를 여는 중에 앱이 끝나 장치 설정을 처음 상태로 되돌림 "
                                             "(전 파일: RAVUDevice.settings 20260314-090507.bad)"));
    const auto backup = folder.getChildFile ("RAVUDevice.settings 20260314-090507.bad");
    ASSERT_TRUE (backup.existsAsFile());
    EXPECT_TRUE (backup.loadFileAsString().contains ("Broken card"));

    // Dropped from memory and from the file at once; the window's place stays.
    EXPECT_FALSE (settings->containsKey ("audioSetup"));
    auto reread = devicesettings::open (folder);
    EXPECT_FALSE (reread->containsKey ("audioSetup"));
    EXPECT_EQ (reread->getValue ("windowState"), "10 20 800 600");
}

TEST_F (DeviceSettingsFolder, RecoveryWithoutAFileNamesNoBackup)
{
    // Nothing has been saved in this folder, so there is no file to copy. The text must then end
    // without the bracket that names a backup.
    auto settings = devicesettings::open (folder);
    EXPECT_EQ (devicesettings::recover (*settings, crashTime),
               utf8 ("지난번에 오디오 장치를 여는 중에 앱이 끝나 장치 설정을 처음 상태로 되돌림"));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.bad"), 0);
}

TEST_F (DeviceSettingsFolder, AnUnreadableFileIsKeptAsideBeforeItCouldBeOverwritten)
{
    ASSERT_TRUE (folder.createDirectory());
    // XML cut off in the middle of an attribute, as a write that did not finish could leave it.
    ASSERT_TRUE (folder.getChildFile ("RAVUDevice.settings").replaceWithText ("<PROPERTIES><VALUE name=\"audio"));

    // The copy has to be made before the first save, because that save writes a new file over the
    // damaged text.
    auto settings = devicesettings::open (folder);
    EXPECT_EQ (devicesettings::setAsideUnreadable (*settings, crashTime),
               utf8 ("장치 설정 파일을 읽지 못해 처음 상태로 시작함 (전 파일: RAVUDevice.settings 20260314-090507.bad)"));
    EXPECT_EQ (folder.getChildFile ("RAVUDevice.settings 20260314-090507.bad").loadFileAsString(), "<PROPERTIES><VALUE name=\"audio");

    settings->setValue ("windowState", "1 2 3 4");
    EXPECT_TRUE (settings->save());
    EXPECT_EQ (devicesettings::open (folder)->getValue ("windowState"), "1 2 3 4");
    // The file is readable again, so this call reports nothing and must not set it aside.
    EXPECT_EQ (devicesettings::setAsideUnreadable (*devicesettings::open (folder), crashTime), juce::String());

    // Damaged again within the same second: a second copy, the first one untouched.
    ASSERT_TRUE (folder.getChildFile ("RAVUDevice.settings").replaceWithText ("damaged again"));
    // The same crashTime gives the same name as before, so the new copy gets -2 and the first
    // backup keeps its content.
    EXPECT_EQ (devicesettings::setAsideUnreadable (*devicesettings::open (folder), crashTime),
               utf8 ("장치 설정 파일을 읽지 못해 처음 상태로 시작함 (전 파일: RAVUDevice.settings 20260314-090507-2.bad)"));
    EXPECT_EQ (folder.getChildFile ("RAVUDevice.settings 20260314-090507.bad").loadFileAsString(), "<PROPERTIES><VALUE name=\"audio");
    EXPECT_EQ (folder.getChildFile ("RAVUDevice.settings 20260314-090507-2.bad").loadFileAsString(), "damaged again");
}

TEST (WindowPlacement, CentresInTheWorkAreaCutToItButNotBelowTheMinimum)
{
    struct Case
    {
        const char* name;
        int w, h;
        juce::Rectangle<int> area;
        // BorderSize takes top, left, bottom, right. The sizes and expected bounds are for the
        // content, and the frame has to fit around it inside the area.
        juce::BorderSize<int> frame;
        int minW, minH;
        juce::Rectangle<int> expected;
    };

    // In the cut case the area starts at 100, 50 and the frame takes 4 at the left and 20 at the
    // top, which gives 104, 70; 1280 - 8 and 720 - 24 leave 1272 by 696. The minimum wins over the
    // area: 1400 is cut to 1280, then raised to 1300, and the window starts at 0 instead of the
    // -10 that centring would give.
    const Case cases[] {
        { "fits", 1000, 700, { 0, 0, 1920, 1040 }, {}, 0, 0, { 460, 170, 1000, 700 } },
        { "odd halves truncate", 1001, 701, { 0, 0, 1919, 1041 }, {}, 0, 0, { 459, 170, 1001, 701 } },
        { "frame inside the area", 1000, 700, { 0, 40, 1920, 1040 }, { 30, 5, 5, 5 }, 0, 0, { 460, 223, 1000, 700 } },
        { "cut to the area", 3000, 2000, { 100, 50, 1280, 720 }, { 20, 4, 4, 4 }, 0, 0, { 104, 70, 1272, 696 } },
        { "not below the minimum", 300, 200, { 0, 0, 1280, 720 }, {}, 640, 400, { 320, 160, 640, 400 } },
        { "minimum above the area", 1400, 900, { 0, 0, 1280, 720 }, {}, 1300, 800, { 0, 0, 1300, 800 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ravu::shell::defaultWindowBounds (c.w, c.h, c.area, c.frame, c.minW, c.minH), c.expected) << c.name;
}

TEST (WindowPlacement, AStoredPlaceIsBroughtWhollyOntoAScreen)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> bounds;
        juce::BorderSize<int> frame;
        int minW, minH;
        juce::Rectangle<int> expected;
    };

    // A laptop's work area and, to its right, a larger monitor's.
    const juce::Array<juce::Rectangle<int>> areas { juce::Rectangle<int> (0, 0, 1920, 1040), juce::Rectangle<int> (1920, 0, 2560, 1400) };
    // A window spread over both screens stays put, because together they cover it. One that
    // touches neither goes to the first area, even if the other is nearer: x 4600 becomes 1920 -
    // 1100 = 820. One hanging below the laptop's area moves up to 1040 - 720 = 320. A size is cut
    // to the area first and then raised to the minimum, so 2000 by 1200 may still reach past it.
    const Case cases[] {
        { "on a screen", { 100, 80, 1100, 720 }, {}, 0, 0, { 100, 80, 1100, 720 } },
        { "across both screens", { 1500, 80, 1100, 720 }, {}, 0, 0, { 1500, 80, 1100, 720 } },
        { "on a third screen, which has gone", { 4600, 200, 1100, 720 }, {}, 0, 0, { 820, 200, 1100, 720 } },
        { "mostly below the laptop's area", { 200, 900, 1100, 720 }, {}, 0, 0, { 200, 320, 1100, 720 } },
        { "larger than the screen it is on", { 100, 50, 2400, 1500 }, {}, 0, 0, { 0, 0, 1920, 1040 } },
        { "its frame off the screen", { 0, 10, 1100, 720 }, { 30, 5, 5, 5 }, 0, 0, { 5, 30, 1100, 720 } },
        { "cut, but not below the minimum", { -50, -50, 3000, 2000 }, {}, 2000, 1200, { 0, 0, 2000, 1200 } },
        { "hand-edited far away", { -2000000, 2000000, 99999, 99999 }, {}, 1032, 688, { 0, 0, 1920, 1040 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ravu::shell::onScreenWindowBounds (c.bounds, areas, c.frame, c.minW, c.minH), c.expected) << c.name;

    // With an empty list of areas the stored bounds come back unchanged.
    EXPECT_EQ (ravu::shell::onScreenWindowBounds ({ 4600, 200, 1100, 720 }, {}, {}, 0, 0), juce::Rectangle<int> (4600, 200, 1100, 720))
        << "without a display nothing is known";
}

} // namespace
