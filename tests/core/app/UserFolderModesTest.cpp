/*
 * Runs code that writes below the user folder, each time from an absent folder, and checks that no
 * folder it leaves is open to other users. A table pairs each maker with the folder it must
 * create, and one loop deletes, makes and checks. The fixture supplies the services the photo
 * cache needs.
 */
#include "core/app/LeftOnQuitRecord.h"
#include "core/base/NamedLock.h"
#include "core/app/PhotoCache.h"
#include "core/base/AppLog.h"
#include "core/base/AtomicFile.h"
#include "core/model/ChatLog.h"
#include "core/model/SessionReport.h"
#include "core/model/SettingsFile.h"
#include "core/model/UserPrefs.h"

#include "ScopedEnv.h"
#include "ServiceRig.h"
#include "support/FileMode.h"

#include <gtest/gtest.h>

using namespace ravu::core;

namespace
{

/** What a fresh run makes in the temporary HOME's user folder, each starting from none. */
struct UserFolderModes : ::testing::Test
{
    // A failed assertion here keeps the test body from running on leftovers.
    void SetUp() override { ASSERT_TRUE (userFolder().deleteRecursively()); }
    void TearDown() override { userFolder().deleteRecursively(); }

    // Declared before the rig, so JUCE is up before the rig's members are built and shuts down
    // after they are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    ravu::test::ServiceRig rig;
    const ravu::test::ScopedEnv noRuntimeFolder { "XDG_RUNTIME_DIR", nullptr };
};

TEST_F (UserFolderModes, EveryFolderIsThisUsersAloneTheMomentItExists)
{
    const struct
    {
        const char* name;
        juce::File folder;
        // The makers run only in the loop below, not while the table is built, so each one meets a
        // deleted user folder.
        std::function<void()> make;
    } cases[] = {
        { "run log", logsFolder(), [] { AppLog::open (logsFolder().getChildFile ("app.log")); AppLog::close(); } },
        { "chat transcript", logsFolder().getChildFile ("chat"), [] {
              ChatLog chat (logsFolder().getChildFile ("chat"));
              chat.begin ("ravu-session", "Room", "AB12");
              chat.append (ChatLog::ownMessage, "me", "hi");
              chat.end();
          } },
        { "session report", logsFolder(), [] {
              SessionReport report (logsFolder());
              report.start ("AB12", "me", "standalone", {}, {});
              report.finish ("left");
          } },
        { "photo cache", userFolder().getChildFile ("photos"), [this] {
              // 13 is the length of the text without its terminating zero.
              PhotoCache (rig.api, rig.store, rig.clock, userFolder().getChildFile ("photos")).putPhoto ("u1", "a", { "not a picture", 13 });
          } },
        { "left-room record", userFolder(), [] { EXPECT_TRUE (LeftOnQuitRecord (userFolder()).write ("server", "room", 1)); } },
        { "settings", userFolder(), [] {
              SettingsFile settings (UserPrefs::file(), UserPrefs::options());
              settings.setValue ("key", 1);
              settings.save();
          } },
        { "writable check", userFolder(), [] { EXPECT_TRUE (atomicfile::canWriteIn (userFolder())); } },
        { "lock without a runtime folder", userFolder().getChildFile ("locks"), [] { NamedLock ("refresh", "auth").tryEnter(); } },
    };

    // Under this mask a folder requested with mode 0777 comes out as 0755, so a maker that leaves
    // the mode to the mask is caught.
    const ravu::test::ScopedUmask umask (022);
    for (const auto& c : cases)
    {
        ASSERT_TRUE (userFolder().deleteRecursively()) << c.name;
        c.make();
        // Without this, a maker that created nothing would pass the next check, which looks at the
        // whole user folder.
        EXPECT_TRUE (c.folder.isDirectory()) << c.name;
        EXPECT_EQ (ravu::test::foldersOpenToOthers (userFolder()), "") << c.name;
    }
}

} // namespace
