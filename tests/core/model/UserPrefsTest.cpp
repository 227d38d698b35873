/*
 * Tests the user settings against a real file, looking both at what a UserPrefs object answers and
 * at what the disk holds. Some setters save at once and report success, while others leave a
 * change pending until the delay, a save() or the destructor writes it. Several holders, even in
 * different processes, share the one file, so a save has to merge its pending changes with what is
 * there. The last tests cover saves that fail and files that cannot be parsed.
 */
#include "core/model/UserPrefs.h"
#include "core/model/SettingsFile.h"
#include "core/base/DamagedFile.h"
#include "core/base/NamedLock.h"
#include "core/base/Text.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <cstdlib>

using ravu::core::text::utf8;
using ravu::core::UserPrefs;

namespace
{

/** An empty per-user folder (HOME is temporary in this program) and a message manager for the
    delayed save. */
class UserPrefsTest : public ::testing::Test
{
protected:
    // Deleting the folder on both sides keeps a file left by one test out of the next.
    void SetUp() override { UserPrefs::folder().deleteRecursively(); }
    void TearDown() override { UserPrefs::folder().deleteRecursively(); }

    /** The value as the file on disk holds it; nullptr when the key is absent. */
    static juce::String stored (const char* key)
    {
        auto o = UserPrefs::options();
        // A negative delay turns off the automatic save, so this helper only reads. It opens the
        // file afresh and therefore does not see changes still pending in a UserPrefs.
        o.millisecondsBeforeSaving = -1;
        juce::PropertiesFile f (UserPrefs::file(), o);
        return f.containsKey (key) ? f.getValue (key) : "<absent>";
    }

    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F (UserPrefsTest, FileIsRavuUserSettingsInTheUserFolder)
{
    const juce::File home (juce::String::fromUTF8 (std::getenv ("HOME")));
    EXPECT_EQ (UserPrefs::folder(), home.getChildFile (".config/RAVU"));
    EXPECT_EQ (UserPrefs::file(), home.getChildFile (".config/RAVU/RAVUUser.settings"));
    EXPECT_EQ (UserPrefs::options().storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (UserPrefs::options().millisecondsBeforeSaving, 500);
}

TEST_F (UserPrefsTest, MissingFileReadsDefaultsAndIsNotCreatedByReading)
{
    {
        // The inner scope ends before the file is looked for, so the destructor is covered too:
        // with nothing changed it must not create a file.
        const UserPrefs prefs;
        EXPECT_EQ (prefs.nickname(), "");
        EXPECT_EQ (prefs.part(), "");
        EXPECT_FALSE (prefs.onboardingDone (false));
        EXPECT_FALSE (prefs.onboardingDone (true));
        EXPECT_EQ (prefs.inputChannelStart(), 0);
        EXPECT_EQ (prefs.inputChannelCount(), 1);
        EXPECT_EQ (prefs.earGuardMode(), 1);
        EXPECT_TRUE (prefs.chatOpen());
        EXPECT_FALSE (prefs.windowMaximised());
    }
    EXPECT_FALSE (UserPrefs::file().exists());
}

TEST_F (UserPrefsTest, SettersStoreTheirRulesAndSurviveReopening)
{
    {
        UserPrefs prefs;
        // The rules differ by setter. The nickname loses its outer white space, even U+3000, while
        // the part keeps its trailing space. Channels -4 and 9 are stored as 0 and 2, but the ear
        // guard mode 7 is stored as given and only becomes 2 when read.
        EXPECT_TRUE (prefs.setNickname (utf8 ("\u3000 한결 ")));
        EXPECT_TRUE (prefs.setPart ("drums "));
        EXPECT_TRUE (prefs.setOnboardingDone (true, true));
        EXPECT_TRUE (prefs.setInputChannels (-4, 9));
        EXPECT_TRUE (prefs.setEarGuardMode (7));
        prefs.setChatOpen (false);
        prefs.setWindowMaximised (true);
        EXPECT_EQ (stored ("chatOpen"), "<absent>") << "not saved at once";
    }

    struct Case { const char* key; const char* text; };
    const Case onDisk[] = {
        { "nickname", "한결" }, { "part", "drums " }, { "onboardingDonePlugin", "1" }, { "onboardingDoneApp", "<absent>" },
        { "inputChannelStart", "0" }, { "inputChannelCount", "2" }, { "earGuard", "7" }, { "chatOpen", "0" },
        { "windowMaximised", "1" },
    };
    for (const auto& c : onDisk)
        EXPECT_EQ (stored (c.key), utf8 (c.text)) << c.key;

    const UserPrefs again;
    EXPECT_EQ (again.nickname(), utf8 ("한결"));
    // The argument true selects the plug-in's flag and false the program's, and each has its own
    // key.
    EXPECT_TRUE (again.onboardingDone (true));
    EXPECT_FALSE (again.onboardingDone (false));
    EXPECT_EQ (again.earGuardMode(), 2);
    EXPECT_FALSE (again.chatOpen());
    EXPECT_TRUE (again.windowMaximised());
}

TEST_F (UserPrefsTest, TextThatBeginsWithAnElementIsKeptWholeAndXmlValuesStayElements)
{
    // PropertiesFile stores a value that parses as XML as a child element. For these names that
    // would lose the text after the element, such as 님, or rewrite y='1' with double quotes.
    for (const auto* name : { "<b>민수</b>님", "<a/> b", "<x y='1'/>" })
    {
        EXPECT_TRUE (UserPrefs().setNickname (utf8 (name)));
        EXPECT_EQ (UserPrefs().nickname(), utf8 (name));
    }

    {
        // A value handed over as an XmlElement, in contrast, has to remain a child element in the
        // file.
        ravu::core::SettingsFile file (UserPrefs::file(), UserPrefs::options());
        juce::XmlElement state ("DEVICESETUP");
        state.setAttribute ("deviceType", "JACK");
        file.setValue ("audioDeviceState", &state);
        ASSERT_TRUE (file.save());
    }
    const auto doc = juce::parseXML (UserPrefs::file());
    ASSERT_NE (doc, nullptr);
    const auto* entry = doc->getChildByAttribute ("name", "audioDeviceState");
    ASSERT_NE (entry, nullptr);
    ASSERT_NE (entry->getFirstChildElement(), nullptr);
    EXPECT_EQ (entry->getFirstChildElement()->getTagName(), "DEVICESETUP");
    EXPECT_EQ (stored ("audioDeviceState"), "<DEVICESETUP deviceType=\"JACK\"/>");
}

TEST_F (UserPrefsTest, StoredNumbersAreClampedWhenRead)
{
    // Plain setValue bypasses the rules of the setters, so values out of range reach the file.
    // Reading limits the channel count to 1 to 2 and the mode to 0 to 2: 5 gives 2, and -1 gives
    // 0.
    struct Case { int count, channels, guard, mode; };
    const Case cases[] = { { 5, 2, 7, 2 }, { 0, 1, -1, 0 }, { 2, 2, 0, 0 }, { 1, 1, 2, 2 } };
    for (const auto& c : cases)
    {
        {
            UserPrefs prefs;
            prefs.setValue ("inputChannelCount", c.count);
            prefs.setValue ("earGuard", c.guard);
        }
        const UserPrefs prefs;
        EXPECT_EQ (prefs.inputChannelCount(), c.channels) << c.count;
        EXPECT_EQ (prefs.earGuardMode(), c.mode) << c.guard;
    }
}

TEST_F (UserPrefsTest, TwoHoldersKeepEachOthersSavedChanges)
{
    {
        // Both holders are opened before anything is saved, so the second can learn of the first's
        // changes only through a later save.
        UserPrefs first;
        UserPrefs second;
        first.setValue ("homeMonitor", true);
        ASSERT_TRUE (first.save());

        EXPECT_TRUE (first.setNickname ("N"));
        EXPECT_TRUE (second.setPart ("bass"));
        EXPECT_EQ (second.nickname(), "N") << "a save brings in what the other holder saved";

        // From here each holder has pending changes while the other saves. A save that wrote the
        // holder's whole memory would bring homeMonitor back or undo the ear guard mode, so only
        // its own changes may go on top of the file. The second is destroyed first, being declared
        // last.
        second.setChatOpen (false);  // pending in the second
        second.removeValue ("homeMonitor");
        EXPECT_TRUE (first.setEarGuardMode (0));
        first.setValue ("toastSound", false);
    } // both save on destruction

    const UserPrefs after;
    EXPECT_EQ (after.nickname(), "N");
    EXPECT_EQ (after.part(), "bass");
    EXPECT_EQ (after.earGuardMode(), 0);
    EXPECT_FALSE (after.chatOpen());
    EXPECT_FALSE (after.getBoolValue ("toastSound", true));
    EXPECT_FALSE (after.containsKey ("homeMonitor"));
}

// The program and a plug-in host each save while the other is between its read and its write.
TEST_F (UserPrefsTest, ASaveInAnotherProcessWaitsForOneThatHasReadAndNotYetWritten)
{
    // One pipe tells the child to start, and the other reports that its save has returned.
    int go[2] {}, saved[2] {};
    ASSERT_EQ (::pipe (go), 0);
    ASSERT_EQ (::pipe (saved), 0);

    // This is the lock a save takes. Holding it here stops the child between its start and its
    // write, while other.save() below must still succeed in the process that holds it.
    ravu::core::NamedLock writing ("prefs", "prefs");
    for (int i = 0; ! writing.tryEnter() && i < 1000; ++i)   // a user's runtime folder is shared
        juce::Thread::sleep (5);
    ASSERT_TRUE (writing.isHeld());
    auto options = UserPrefs::options();
    options.millisecondsBeforeSaving = -1;
    ravu::core::SettingsFile other (UserPrefs::file(), options);   // read before the child's save

    ravu::test::ChildProcess child ([&]
    {
        char order = 0;
        if (::read (go[0], &order, 1) != 1)
            return 2;
        UserPrefs prefs;
        prefs.setValue ("fromPlugin", "1");
        const bool ok = prefs.save();
        return ::write (saved[1], "s", 1) == 1 && ok ? 0 : 1;
    });

    ASSERT_EQ (::write (go[1], "g", 1), 1);
    // The result of poll is not checked: with the lock held no byte arrives and the 150 ms simply
    // run out.
    pollfd done { saved[0], POLLIN, 0 };
    ::poll (&done, 1, 150);   // without the lock the child's save is over by now
    other.setValue ("fromProgram", "1");
    ASSERT_TRUE (other.save());
    // Only now can the child's save go on, and it must take in fromProgram from the file to keep
    // both keys.
    writing.exit();

    EXPECT_EQ (child.wait(), 0);
    EXPECT_EQ (stored ("fromProgram"), "1");
    EXPECT_EQ (stored ("fromPlugin"), "1") << "the child's change was written over";

    for (int fd : { go[0], go[1], saved[0], saved[1] })
        ::close (fd);
}

TEST_F (UserPrefsTest, AFailedSaveReportsFalseAndKeepsTheChangePending)
{
    // A plain file at the folder's path makes the save fail. The parent has to exist first, or
    // that file could not be written.
    UserPrefs::folder().getParentDirectory().createDirectory();
    ASSERT_TRUE (UserPrefs::folder().replaceWithText ("a file where the folder belongs"));

    UserPrefs prefs;
    EXPECT_FALSE (prefs.setNickname ("N"));

    ASSERT_TRUE (UserPrefs::folder().deleteFile());
    EXPECT_TRUE (prefs.save());
    EXPECT_EQ (stored ("nickname"), "N");
}

} // namespace

TEST_F (UserPrefsTest, AFileDamagedWhileAHolderLivesIsWrittenAgainWithEverythingTheHolderKnows)
{
    ravu::test::LogCapture log;
    UserPrefs prefs;
    ASSERT_TRUE (prefs.setNickname ("N"));
    ASSERT_TRUE (prefs.setPart ("bass"));

    // Edited by hand while the program runs, and left cut off.
    const auto damaged = UserPrefs::file().loadFileAsString().dropLastCharacters (20);
    // The cut removes the closing tag, so the file no longer parses. Only chatOpen is pending
    // after this, so nickname and part have to come from the holder's memory.
    ASSERT_TRUE (UserPrefs::file().replaceWithText (damaged));
    prefs.setChatOpen (false);
    ASSERT_TRUE (prefs.save());

    EXPECT_EQ (prefs.nickname(), "N");
    EXPECT_EQ (stored ("nickname"), "N");
    EXPECT_EQ (stored ("part"), "bass");
    EXPECT_EQ (stored ("chatOpen"), "0");
    const auto copies = ravu::core::damagedfile::copiesOf (UserPrefs::file());
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (copies[0].loadFileAsString(), damaged);
    EXPECT_EQ (log.count ("prefs", "사용자 설정 파일을 읽지 못해 따로 두고 이 실행의 설정으로 다시 씀 (전 파일: RAVUUser.settings "), 1);
}

TEST_F (UserPrefsTest, AnUnreadableFileIsSetAsideWithALogLineAndNeverOverwritten)
{
    ravu::test::LogCapture log;
    ASSERT_TRUE (UserPrefs::folder().createDirectory());
    // The framework's binary layout (its magic "PROP", compressed "CPRP") is no settings file either.
    const juce::String damaged[] { "<PROPERTIES><VALUE name=\"nick", "not xml at all", "PROP and then anything", "CPRP and then anything" };
    for (const auto& text : damaged)
    {
        // Each pass overwrites the good file saved by the one before, so only the damaged texts
        // end up as copies.
        ASSERT_TRUE (UserPrefs::file().replaceWithText (text));
        UserPrefs prefs;
        EXPECT_EQ (prefs.nickname(), "");
        EXPECT_TRUE (prefs.setNickname ("new"));
        EXPECT_EQ (stored ("nickname"), "new");
    }

    // Every damaged file is kept, even when they were set aside in the same second.
    const auto copies = ravu::core::damagedfile::copiesOf (UserPrefs::file());
    // The size is asserted first because the loop uses the same index for damaged, which has four
    // entries. The copies must also come back in the order they were set aside.
    ASSERT_EQ (copies.size(), (int) std::size (damaged));
    for (int i = 0; i < copies.size(); ++i)
        EXPECT_EQ (copies[i].loadFileAsString(), damaged[i]);
    EXPECT_EQ (log.count ("prefs", "사용자 설정 파일을 읽지 못해 처음 상태로 시작함 (전 파일: RAVUUser.settings "), (int) std::size (damaged));
}
