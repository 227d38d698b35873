/*
 * Checks that makePrivateFolder leaves a folder only its owner can enter, and that it returns an
 * errno value when it refuses. Each test works in a temporary root of its own, sets up modes or
 * links there, and then reads back what is on disk.
 */
#include "core/base/PrivateFolder.h"

#include "support/FileMode.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

using namespace ravu::core;
using ravu::test::fileMode;

namespace
{

struct PrivateFolder : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE (root.createDirectory()); }
    void TearDown() override { root.deleteRecursively(); }

    juce::File root = ravu::test::uniqueTempFolder ("ravu-private");
};

TEST_F (PrivateFolder, AFreshFolderAndEachMissingParentAreMadeForThisUserAlone)
{
    // With a mask of 000 a plain mkdir with mode 0777 would leave the folder open to all, so the
    // result must not rest on the umask.
    for (const mode_t mask : { 022, 002, 000 })
    {
        const ravu::test::ScopedUmask umask (mask);
        const auto top = root.getChildFile ("a");
        const auto nested = top.getChildFile ("b/c");

        EXPECT_EQ (makePrivateFolder (nested), 0) << mask;
        EXPECT_TRUE (nested.isDirectory()) << mask;
        EXPECT_EQ (ravu::test::foldersOpenToOthers (top), "") << mask;
        // Removed so that the next mask starts with every level missing again.
        EXPECT_TRUE (top.deleteRecursively());
    }
}

TEST_F (PrivateFolder, AnExistingFolderIsMendedAndItsParentsLeftAsTheyAre)
{
    const auto folder = root.getChildFile ("open");
    ASSERT_TRUE (folder.createDirectory());
    // Set outright, since the modes createDirectory gives depend on the umask.
    for (const auto& f : { root, folder })
        ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), 0755), 0);

    EXPECT_EQ (makePrivateFolder (folder), 0);
    EXPECT_EQ (fileMode (folder), 0700);
    EXPECT_EQ (fileMode (root), 0755);
}

// A log or settings file put straight into the temporary folder must not take that folder from
// every other user, as it would when the program runs as root.
TEST_F (PrivateFolder, ASharedStickyFolderIsRefusedAndLeftAsItIs)
{
    const auto shared = root.getChildFile ("shared");
    ASSERT_TRUE (shared.createDirectory());
    const auto path = shared.getFullPathName().toStdString();
    ASSERT_EQ (::chmod (path.c_str(), 01777), 0);

    EXPECT_EQ (makePrivateFolder (shared), EPERM);
    struct stat st {};
    ASSERT_EQ (::stat (path.c_str(), &st), 0);
    // 07777 keeps the sticky bit in the comparison; 0777 would hide its loss.
    EXPECT_EQ (st.st_mode & 07777, 01777u);
    EXPECT_EQ (makePrivateFolder (shared.getChildFile ("mine")), 0) << "a folder of its own inside is still made";
    EXPECT_EQ (fileMode (shared.getChildFile ("mine")), 0700);
}

TEST_F (PrivateFolder, AFileWhereTheFolderBelongsIsRefusedAndALinkToAFolderStandsForIt)
{
    const auto file = root.getChildFile ("file");
    ASSERT_TRUE (file.replaceWithText ("not a folder"));
    const auto toFile = root.getChildFile ("to-file");
    ASSERT_TRUE (file.createSymbolicLink (toFile, true));
    const auto elsewhere = root.getChildFile ("elsewhere");
    const auto link = root.getChildFile ("link");
    // The link is made before its target exists, which a symbolic link allows.
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, true));
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_EQ (::chmod (elsewhere.getFullPathName().toRawUTF8(), 0755), 0);

    EXPECT_EQ (makePrivateFolder (file), EPERM);
    EXPECT_EQ (makePrivateFolder (toFile), EPERM);
    // Here the file stands in the middle of the path, so the error is ENOTDIR; as the last part it
    // gives EPERM.
    EXPECT_EQ (makePrivateFolder (file.getChildFile ("below")), ENOTDIR);
    EXPECT_EQ (makePrivateFolder (link), 0);
    // The mode changes on the folder the link points to.
    EXPECT_EQ (fileMode (elsewhere), 0700);
    EXPECT_EQ (makePrivateFolder (link.getChildFile ("logs")), 0);
    EXPECT_EQ (fileMode (elsewhere.getChildFile ("logs")), 0700);
}

} // namespace
