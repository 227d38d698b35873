/*
 * Drives ChatLog through begin, append and end and compares the text files it leaves on disk. The
 * fixture supplies the folder and a clock that moves just when a test changes it, so stamps and
 * generated file names can be checked exactly. The failure tests block the folder or the file,
 * clear the obstacle again, and then show that the transcript stays silent until another begin.
 */
#include "core/model/ChatLog.h"
#include "core/base/Text.h"
#include "support/TempFolder.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using ravu::core::text::utf8;
using ravu::core::ChatLog;

namespace
{


/** A transcript writer over a temporary "chat" folder with a clock the test sets. */
class ChatLogTest : public ::testing::Test
{
protected:
    void TearDown() override { root.deleteRecursively(); }

    // Members initialise in this order, and each later one uses an earlier one: folder is derived
    // from root, and log takes folder plus a lambda that reads time through this.
    juce::File root = ravu::test::uniqueTempFolder ("ravu-chat");
    juce::File folder = root.getChildFile ("chat");
    // juce::Time counts months from zero, so 2 is March and the expected stamps read 2026-03-01.
    juce::Time time { 2026, 2, 1, 14, 5, 9, 0, true };
    ChatLog log { folder, [this] { return time; } };
};

TEST_F (ChatLogTest, WritesHeaderEntriesAndEndLine)
{
    log.begin ("ravu-session-20260301-140509", utf8 ("금요 합주"), "AB12");
    log.append (ChatLog::memberMessage, "N", "a\nb");
    log.append (ChatLog::notice, "", utf8 ("N님이 입장했어요"));
    // Moves 14:05:09 on by 51 seconds to 14:06:00, the stamp expected on both the next entry and
    // the end line.
    time = time + juce::RelativeTime::seconds (51);
    // A "\r\n" pair and a lone "\r" each count as one line break. Continuation lines get a
    // two-space indent and no stamp.
    log.append (ChatLog::ownMessage, "me", "x\r\ny\rz");
    log.end();

    EXPECT_EQ (log.currentFile(), folder.getChildFile ("ravu-session-20260301-140509.txt"));
    EXPECT_EQ (log.currentFile().loadFileAsString(),
               utf8 ("# Ravu 채팅 기록\n# 방: 금요 합주 (AB12)\n# 시작: 2026-03-01 14:05:09\n"
                  "[14:05:09] N: a\n  b\n"
                  "[14:05:09] * N님이 입장했어요\n"
                  "[14:06:00] me: x\n  y\n  z\n"
                  "# 끝: 2026-03-01 14:06:00\n"));
}

// The file and its folder come with the first entry, not with begin, and an entry after end is
// dropped.
TEST_F (ChatLogTest, AStayWithoutChatLeavesNoFile)
{
    log.begin ("quiet", "Room", "");
    log.end();
    log.append (ChatLog::memberMessage, "N", "after the end");
    EXPECT_FALSE (log.isActive());
    EXPECT_FALSE (folder.exists());
}

TEST_F (ChatLogTest, ANewBeginEndsTheOldTranscriptAndTakesTheNextFreeName)
{
    log.begin ("same", "Room", "");
    log.append (ChatLog::memberMessage, "N", "one");
    log.begin ("same", "Room", "");
    log.append (ChatLog::memberMessage, "N", "two");
    // An empty name falls back to "ravu-session-" plus the clock's date and time.
    log.begin ({}, "Room", "");
    log.append (ChatLog::memberMessage, "N", "three");

    EXPECT_TRUE (folder.getChildFile ("same.txt").loadFileAsString().endsWith (utf8 ("# 끝: 2026-03-01 14:05:09\n")));
    EXPECT_TRUE (folder.getChildFile ("same-2.txt").loadFileAsString().contains (utf8 ("# 방: Room\n")));
    EXPECT_EQ (log.currentFile(), folder.getChildFile ("ravu-session-20260301-140509.txt"));
}

TEST_F (ChatLogTest, AFailureSilencesTheTranscriptUntilTheNextBegin)
{
    const ravu::test::LogCapture capture;
    ASSERT_TRUE (root.createDirectory().wasOk());
    ASSERT_TRUE (folder.replaceWithText ("a file where the folder belongs"));

    log.begin ("s", "Room", "");
    log.append (ChatLog::memberMessage, "N", "lost");
    // With the obstacle gone a retry would succeed and create the folder, so its absence below
    // proves that none was made.
    ASSERT_TRUE (folder.deleteFile());
    log.append (ChatLog::memberMessage, "N", "not attempted");
    log.end();
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (capture.count ("chat", "채팅 기록 폴더를 만들지 못함: "), 1);

    log.begin ("s", "Room", "");
    log.append (ChatLog::memberMessage, "N", "written");
    EXPECT_TRUE (folder.getChildFile ("s.txt").loadFileAsString().endsWith ("N: written\n"));
}

TEST_F (ChatLogTest, AFailedWriteStopsLaterEntriesOfTheSameTranscript)
{
    const ravu::test::LogCapture capture;
    log.begin ("s", "Room", "");
    log.append (ChatLog::memberMessage, "N", "one");
    const auto file = log.currentFile();
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory().wasOk()); // the file can no longer be opened

    log.append (ChatLog::memberMessage, "N", "two");
    // Frees the path again, so a third entry that was still attempted would leave a file behind.
    ASSERT_TRUE (file.deleteRecursively());
    log.append (ChatLog::memberMessage, "N", "three");
    log.end();
    EXPECT_FALSE (file.exists()) << "nothing attempted after the failure";
    EXPECT_EQ (capture.count ("chat", (utf8 ("채팅 기록을 쓰지 못함: ") + file.getFullPathName() + " (").toRawUTF8()), 1);

    log.begin ("s", "Room", "");
    log.append (ChatLog::memberMessage, "N", "four");
    EXPECT_TRUE (file.loadFileAsString().endsWith ("N: four\n"));
}

TEST (ChatLogFolder, AnEmptyFolderWritesNothingAndLogsNothing)
{
    const ravu::test::LogCapture capture;
    ChatLog log { juce::File() };
    log.begin ("s", "Room", "");
    log.append (ChatLog::memberMessage, "N", "x");
    log.end();
    EXPECT_EQ (log.currentFile(), juce::File());
    EXPECT_EQ (capture.count ("chat", ""), 0);
}

} // namespace
