/*
 * Checks that atomicfile::replace swaps a file's whole content and applies the mode asked for,
 * that canWriteIn notices a folder which takes no bytes, and that leftover temporaries go only
 * when the process named in them has ended. Each test works in a folder of its own, made in SetUp
 * and deleted in TearDown. Real system calls set the scene: a planted symlink, a file size limit,
 * and a forked child whose pid is known to be over.
 */
#include "core/base/AtomicFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ravu::core;

namespace
{

struct AtomicFolder : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // Masks the result down to the nine permission bits. A file that cannot be examined gives 0,
    // which differs from the 0600 expected below.
    static mode_t modeOf (const juce::File& f)
    {
        struct stat info {};
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 0777 : 0;
    }

    /** The pid of a process that has ended. */
    static pid_t endedProcess()
    {
        // The child leaves by _exit, so it runs none of the test program's exit handlers and
        // flushes none of its copied buffers. waitpid then reaps it; until then the pid would
        // still name a zombie process.
        const pid_t pid = ::fork();
        if (pid == 0)
            ::_exit (0);
        ::waitpid (pid, nullptr, 0);
        return pid;
    }

    juce::File folder = ravu::test::uniqueTempFolder ("ravu-atomic");
    // Built from folder, so it has to be declared after it.
    juce::File file = folder.getChildFile ("state.json");
};

} // namespace

TEST_F (AtomicFolder, ReplacesWholeWithTheGivenModeAndLeavesNothingBeside)
{
    EXPECT_EQ (atomicfile::replace (file, "first", 0600), 0);
    EXPECT_EQ (atomicfile::replace (file, juce::String::fromUTF8 ("둘째"), 0600), 0);
    EXPECT_EQ (file.loadFileAsString(), juce::String::fromUTF8 ("둘째"));
    EXPECT_EQ (modeOf (file), 0600u);
    // A count of one shows that neither replacement left its temporary behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // A link planted where the file goes is replaced, never followed.
    const auto elsewhere = folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.replaceWithText ("kept"));
    // symlink fails when the name already exists, so the regular file has to go first.
    file.deleteFile();
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (atomicfile::replace (file, "new", 0600), 0);
    EXPECT_EQ (elsewhere.loadFileAsString(), "kept");
    EXPECT_FALSE (file.isSymbolicLink());

    // A folder that is not there: an error, nothing written.
    EXPECT_NE (atomicfile::replace (folder.getChildFile ("missing/state.json"), "x"), 0);

    EXPECT_EQ (atomicfile::remove (file), 0);
    EXPECT_FALSE (file.exists());
    // Removing what is already gone counts as success.
    EXPECT_EQ (atomicfile::remove (file), 0);
}

TEST_F (AtomicFolder, AFolderOnAFullDiskCannotBeWrittenIn)
{
    EXPECT_TRUE (atomicfile::canWriteIn (folder));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0) << "the probe is removed";

    // A full disk still takes a new empty file, but no byte in it: a size limit of 0 does the same.
    rlimit saved {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &saved), 0);
    // A write past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error instead.
    auto* const previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit none = saved;
    // Only the soft limit drops; the hard limit stays, so the process may raise the soft one again
    // without privileges.
    none.rlim_cur = 0;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &none), 0);
    // Held in a variable because the limit covers the whole process: it is lifted before a failing
    // expectation might have to write to a report file.
    const bool writable = atomicfile::canWriteIn (folder);
    ::setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (writable);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0) << "nothing is left behind";
}

TEST_F (AtomicFolder, InterruptedWritesOfEndedProcessesAreRemoved)
{
    const auto ended = juce::String ((int) endedProcess());
    const auto own = juce::String ((int) ::getpid());
    // A name matches only with a numeric pid after ".new-", with or without a further number. A
    // bare ".new-" or a word in its place leaves the file alone.
    const struct { juce::String name; bool removed; } cases[] = {
        { "state.json.new-" + ended + "-3", true },
        { "token.new-" + ended, true },                // as the credential store once named them
        { "state.json.new-" + own + "-1", false },      // a live writer's
        { "state.json.new-" + ended + "-x", false },
        { "state.json.new-", false },
        { "state.json", false },
        { "notes.new-draft", false },
    };
    for (const auto& c : cases)
        ASSERT_TRUE (folder.getChildFile (c.name).replaceWithText ("partial"));

    EXPECT_EQ (atomicfile::removeInterruptedWrites (folder), 2);
    for (const auto& c : cases)
        EXPECT_EQ (folder.getChildFile (c.name).exists(), ! c.removed) << c.name;
    EXPECT_EQ (atomicfile::removeInterruptedWrites (folder.getChildFile ("missing")), 0);
}

TEST_F (AtomicFolder, OneFilesInterruptedWritesAreOnlyItsOwn)
{
    const auto ended = juce::String ((int) endedProcess());
    const auto file = folder.getChildFile ("Ravu.AppImage");
    // What stands before the last ".new-" has to be this file's name, with or without a leading
    // dot. "Ravu.AppImage.new-x.new-<pid>-1" therefore belongs to a file called
    // "Ravu.AppImage.new-x" and stays.
    const struct { juce::String name; bool removed; } cases[] = {
        { ".Ravu.AppImage.new-" + ended + "-3", true },
        { "Ravu.AppImage.new-" + ended + "-4", true },
        { ".Ravu.AppImage.new-" + juce::String ((int) ::getpid()) + "-1", false }, // a live writer's
        { "Ravu.AppImage", false },
        { ".Ravu.AppImage.old.new-" + ended + "-1", false },
        { "Ravu.AppImage.new-x.new-" + ended + "-1", false },
        { ".Other.AppImage.new-" + ended + "-1", false },
    };
    for (const auto& c : cases)
        ASSERT_TRUE (folder.getChildFile (c.name).replaceWithText ("partial"));

    EXPECT_EQ (atomicfile::removeInterruptedWritesOf (file), 2);
    for (const auto& c : cases)
        EXPECT_EQ (folder.getChildFile (c.name).exists(), ! c.removed) << c.name;
    // The trailing number is cut off, as the test does not fix its value: in process 4321,
    // ".Ravu.AppImage.new-4321-7" becomes ".Ravu.AppImage.new-4321".
    EXPECT_EQ (atomicfile::temporaryFor (file, true).getFileName().upToLastOccurrenceOf ("-", false, false),
               ".Ravu.AppImage.new-" + juce::String ((int) ::getpid()));
}
