/*
 * Checks how copies of an unreadable file are named, listed and pruned. setAside moves the file
 * away, keepCopy copies it and leaves it in place, and copiesOf finds the copies again by their
 * names alone. Because the name is the only link between a file and its copies, several tests
 * place lookalike names next to the real ones.
 */
#include "core/base/DamagedFile.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace ravu::core;

namespace
{

/** A folder holding "RAVUUser.settings", and a fixed time for the copies' names. */
struct DamagedFolder : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File writeFile (const juce::String& text)
    {
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    ravu::test::LogCapture log;
    juce::File folder = ravu::test::uniqueTempFolder ("ravu-damaged");
    juce::File file = folder.getChildFile ("RAVUUser.settings");
    // juce::Time counts months from 0, so the 2 is March and shows up as 03 in the copies' names.
    juce::Time at { 2026, 2, 14, 9, 5, 7, 0 }; // 14 March 2026, local time
};

} // namespace

TEST_F (DamagedFolder, CopiesNeverReplaceEachOtherAndTheNewestTenAreKept)
{
    for (int i = 0; i < 12; ++i)
    {
        // The integer division puts three copies into each second: 0 to 2 at 09:05:07, and so on
        // up to 9 to 11 at 09:05:10. Within a second the first copy has no number and the next
        // ones end in -2 and -3.
        const auto copy = damagedfile::setAside (writeFile ("damaged " + juce::String (i)), at + juce::RelativeTime::seconds (i / 3));
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (copy.loadFileAsString(), "damaged " + juce::String (i));
    }

    // The list runs from oldest to newest. Twelve copies less the ten kept drop "damaged 0" and
    // "damaged 1", so index 0 holds "damaged 2", the third copy of the first second.
    const auto copies = damagedfile::copiesOf (file);
    ASSERT_EQ (copies.size(), damagedfile::copiesKept);
    for (int i = 0; i < copies.size(); ++i)
        EXPECT_EQ (copies[i].loadFileAsString(), "damaged " + juce::String (i + 2)) << copies[i].getFileName();
    EXPECT_EQ (copies.getFirst().getFileName(), "RAVUUser.settings 20260314-090507-3.bad");
    EXPECT_EQ (copies.getLast().getFileName(), "RAVUUser.settings 20260314-090510-3.bad");
    // Each pruned copy is logged once, under its own name.
    EXPECT_EQ (log.count ("files", "읽지 못한 파일의 사본이 10개를 넘어 오래된 사본을 지움: RAVUUser.settings 20260314-090507.bad"), 1);
    EXPECT_EQ (log.count ("files", "읽지 못한 파일의 사본이 10개를 넘어 오래된 사본을 지움: RAVUUser.settings 20260314-090507-2.bad"), 1);
}

// Files of one name but for the extension keep and prune only their own copies.
TEST_F (DamagedFolder, FilesOfOneStemKeepTheirOwnCopies)
{
    const auto other = folder.getChildFile ("RAVUUser.xml");
    for (int i = 0; i < 12; ++i)
    {
        ASSERT_TRUE (other.replaceWithText ("other " + juce::String (i)));
        // All twelve copies share one second, so pruning has to work among names that differ only
        // in their number.
        damagedfile::setAside (other, at);
    }
    damagedfile::keepCopy (writeFile ("mine"), at);

    EXPECT_EQ (damagedfile::copiesOf (other).size(), damagedfile::copiesKept);
    const auto mine = damagedfile::copiesOf (file);
    ASSERT_EQ (mine.size(), 1);
    EXPECT_EQ (mine[0].getFileName(), "RAVUUser.settings 20260314-090507.bad");
    EXPECT_EQ (mine[0].loadFileAsString(), "mine");
}

TEST_F (DamagedFolder, KeepCopyLeavesTheFileAndOtherFilesAreNoCopies)
{
    // The first copy of a second bears no number and the second bears -2, so a name ending in -1
    // is never a copy. A time without seconds, a non-numeric suffix, or another name or extension
    // rules a file out as well.
    writeFile ("kept");
    EXPECT_EQ (damagedfile::keepCopy (file, at).getFileName(), "RAVUUser.settings 20260314-090507.bad");
    EXPECT_EQ (file.loadFileAsString(), "kept");

    // Copies named by the stem alone (as older builds did) may be another file's: left alone.
    for (const char* name : { "RAVUUser.settings 20260314-0905.bad", "RAVUUser.settings 20260314-090507-1.bad",
                              "RAVUUser.settings 20260314-090507-x.bad", "RAVUUser.settingsX 20260314-090507.bad",
                              "RAVUDevice.settings 20260314-090507.bad", "RAVUUser.settings 20260314-090507.txt",
                              "RAVUUser 20260314-090508.bad" })
        EXPECT_TRUE (folder.getChildFile (name).replaceWithText ("other"));
    EXPECT_EQ (damagedfile::copiesOf (file).size(), 1);

    // With no file to save, both calls return an empty juce::File in place of a copy's path.
    EXPECT_EQ (damagedfile::setAside (folder.getChildFile ("missing.settings"), at), juce::File());
    EXPECT_EQ (damagedfile::keepCopy (folder.getChildFile ("missing.settings"), at), juce::File());
}
