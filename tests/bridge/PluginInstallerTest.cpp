/*
 * Runs the plug-in installer on throwaway folders and checks its counts, its log lines and what is
 * left on disk. Each test writes small fake bundles as the shipped, user or system copies, then
 * calls run(), which starts the installer and pumps messages until its result arrives. The marker
 * file then tells which copy survived: "shipped" after a copy, "installed" where the old bundle
 * was kept.
 */
#include "bridge/host/PluginInstaller.h"
#include "engine/MessagePump.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include <sys/resource.h>

using ravu::bridge::PluginInstaller;
using ravu::bridge::readBuildId;

namespace
{

/** An application bundle's shipped plug-ins and a user plug-in folder, on temporary folders. */
struct PluginInstallerTest : ::testing::Test
{
    // The body runs before the members are destroyed, so root is still valid here.
    ~PluginInstallerTest() override { root.deleteRecursively(); }

    /** A bundle folder with an Info.plist carrying id (none when id < 0) and a marker file. */
    static void makeBundle (const juce::File& bundle, int id, const char* marker = "shipped")
    {
        bundle.getChildFile ("Contents/x86_64-linux").createDirectory();
        bundle.getChildFile ("Contents/marker.txt").replaceWithText (marker);
        if (id >= 0)
            bundle.getChildFile ("Contents/Info.plist").replaceWithText (
                "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleName</key><string>Ravu</string>"
                "<key>RavuBuildID</key><string>" + juce::String (id) + "</string></dict></plist>");
    }

    juce::File shipped (const char* bundle) const { return paths.source.getChildFile (bundle); }
    juce::File installed (const char* kind, const char* bundle) const { return paths.userPlugins.getChildFile (kind).getChildFile (bundle); }

    // Build 200 is the one being installed: an installed id below it is replaced, an equal or
    // higher one is kept.
    PluginInstaller::Result run (bool updateOnly = false)
    {
        // Stays empty until onDone fires, which is what ends the pumping. Declared before the
        // installer, so it outlives the callback that writes to it.
        std::optional<PluginInstaller::Result> result;
        PluginInstaller installer (paths, 200, updateOnly);
        installer.onDone = [&] (const PluginInstaller::Result& r) { result = r; };
        installer.start();
        // If no answer comes in time, the test fails here and the caller gets a default Result.
        EXPECT_TRUE (ravu::test::pumpMessagesUntil ([&] { return result.has_value(); }));
        // Checked for failed copies too: no run may leave its staging folder behind.
        EXPECT_FALSE (paths.staging.exists());
        return result.value_or (PluginInstaller::Result {});
    }

    ravu::test::LogCapture logs;
    // Must stay above paths, whose initialisers use it; members are initialised in declaration
    // order.
    juce::File root = ravu::test::uniqueTempFolder ("ravu-installer");
    PluginInstaller::Paths paths { root.getChildFile ("App.app/Contents/PlugIns"), root.getChildFile ("Plug-Ins"),
                                   root.getChildFile ("staging"), root.getChildFile ("system") };
};

} // namespace

TEST_F (PluginInstallerTest, MissingOlderAndCurrentBundlesGiveTheirCounts)
{
    makeBundle (shipped ("Ravu.component"), 200);
    makeBundle (shipped ("Ravu.vst3"), 200);

    // An id of -2 leaves that bundle out; -1 makes one without an Info.plist, which is older than
    // any build and gets replaced.
    const struct { const char* what; int componentId, vst3Id; int installed, replaced, upToDate; } cases[] = {
        { "none installed", -2, -2, 2, 0, 0 },
        { "both older", 150, 199, 0, 2, 0 },
        { "equal and newer", 200, 300, 0, 0, 2 },
        { "plist without the key counts as 0", -1, 200, 0, 1, 1 },
    };

    for (const auto& c : cases)
    {
        // Without this, the build 200 copies from the previous row would count as up to date.
        paths.userPlugins.deleteRecursively();
        if (c.componentId > -2)
            makeBundle (installed ("Components", "Ravu.component"), c.componentId, "installed");
        if (c.vst3Id > -2)
            makeBundle (installed ("VST3", "Ravu.vst3"), c.vst3Id, "installed");

        const auto result = run();
        EXPECT_EQ (c.installed, result.installed) << c.what;
        EXPECT_EQ (c.replaced, result.replaced) << c.what;
        EXPECT_EQ (c.upToDate, result.upToDate) << c.what;
        EXPECT_EQ (0, result.failed) << c.what;
        EXPECT_TRUE (result.allOk) << c.what;

        // In the rows where upToDate is not 0, the VST3 bundle is among those kept, so its marker
        // must still be the old one.
        const bool copied = c.upToDate == 0;
        EXPECT_EQ (copied ? "shipped" : "installed",
                   installed ("VST3", "Ravu.vst3").getChildFile ("Contents/marker.txt").loadFileAsString()) << c.what;
        // A missing bundle or 199 ends at 200, while 300 stays 300: a newer bundle is not
        // downgraded.
        EXPECT_EQ (std::max (200, c.vst3Id), readBuildId (installed ("VST3", "Ravu.vst3"))) << c.what;
    }

    // The log spans all four runs, but only the first row gives these totals, and only the second
    // replaces a VST3 bundle.
    EXPECT_EQ (1, logs.count ("plugin", "플러그인 확인 끝: 새로 깖 2, 바꿈 0, 최신 0, 실패 0"));
    EXPECT_EQ (1, logs.count ("plugin", (juce::String::fromUTF8 ("바꿈: ") + installed ("VST3", "Ravu.vst3").getFullPathName() + " (RavuBuildID 199 -> 200)").toRawUTF8()));
}

TEST_F (PluginInstallerTest, ABrokenShippedBundleFailsAloneAndLeavesTheInstalledOne)
{
    makeBundle (shipped ("Ravu.component"), 200);
    makeBundle (shipped ("Ravu.vst3"), -1);
    // Older than 200, so a replacement is due and only the broken source prevents it.
    makeBundle (installed ("VST3", "Ravu.vst3"), 100, "installed");

    const auto result = run();
    EXPECT_EQ (1, result.installed);
    EXPECT_EQ (1, result.failed);
    EXPECT_TRUE (result.allOk);   // both bundles are in place
    EXPECT_EQ ("installed", installed ("VST3", "Ravu.vst3").getChildFile ("Contents/marker.txt").loadFileAsString());
    EXPECT_EQ (1, logs.count ("plugin", "Ravu.vst3: 앱 안 플러그인이 이상함: Info.plist 없음"));
}

TEST_F (PluginInstallerTest, UpdateOnlyInstallsNothingMissing)
{
    makeBundle (shipped ("Ravu.component"), 200);
    makeBundle (shipped ("Ravu.vst3"), 200);
    // Build 77 is older than 200, yet a bundle in the system folder is only reported, not updated.
    makeBundle (paths.systemPlugins.getChildFile ("VST3/Ravu.vst3"), 77);

    const auto result = run (true);
    EXPECT_EQ (0, result.installed + result.replaced + result.upToDate + result.failed);
    EXPECT_FALSE (result.allOk);
    // Not even an empty plug-in folder may be created.
    EXPECT_FALSE (paths.userPlugins.exists());
    EXPECT_EQ (1, logs.count ("plugin", "관리자 폴더에도 플러그인이 있음 (바꾸지 않음): "));
    EXPECT_TRUE (logs.text().contains ("Ravu.vst3 (RavuBuildID 77)"));
}

TEST_F (PluginInstallerTest, AMissingShippedBundleIsAFailure)
{
    makeBundle (shipped ("Ravu.vst3"), 200);
    const auto result = run();
    EXPECT_EQ (1, result.installed);
    EXPECT_EQ (1, result.failed);
    EXPECT_EQ (1, logs.count ("plugin", (juce::String::fromUTF8 ("앱 안에 플러그인이 없음: ") + shipped ("Ravu.component").getFullPathName()).toRawUTF8()));
}

TEST_F (PluginInstallerTest, ACopyCutShortByAFullDiskLeavesTheInstalledOne)
{
    makeBundle (shipped ("Ravu.component"), 200);
    makeBundle (shipped ("Ravu.vst3"), 200);
    // 1 MiB of zeros, four times the write limit set below. It has to be written before that limit
    // applies.
    juce::MemoryBlock library (1 << 20, true);
    ASSERT_TRUE (shipped ("Ravu.vst3").getChildFile ("Contents/x86_64-linux/Ravu.so").replaceWithData (library.getData(), library.getSize()));
    makeBundle (installed ("VST3", "Ravu.vst3"), 100, "installed");

    // Every write of the process stops at 256 KiB, as on a nearly full disk; the library is larger.
    auto* previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // With SIGXFSZ ignored, a write past this size fails with an error instead of ending the
    // process. Only the soft limit drops, so the old value can be restored without privileges.
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);
    const auto result = run();
    ::setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    // The component holds just a few small files, fits under the limit and is installed.
    EXPECT_EQ (1, result.installed);
    EXPECT_EQ (0, result.replaced);
    EXPECT_EQ (1, result.failed);
    EXPECT_EQ ("installed", installed ("VST3", "Ravu.vst3").getChildFile ("Contents/marker.txt").loadFileAsString());
    // The old bundle had no library, so one here would mean that part of the failed copy got
    // through.
    EXPECT_FALSE (installed ("VST3", "Ravu.vst3").getChildFile ("Contents/x86_64-linux/Ravu.so").exists());
    EXPECT_EQ (1, logs.count ("plugin", "Ravu.vst3: 작업 폴더에 복사 실패"));
}
