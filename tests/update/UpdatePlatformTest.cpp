/*
 * Tests starting a program that must wait for a pipe to close, finding the AppImage file the
 * process runs from, and reading the system version from an os-release file. Each test works in a
 * Folder of its own, made on entry and deleted when the test ends, also after a failed ASSERT.
 */
#include "update/UpdatePlatform.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

/** A temporary folder for one test. */
struct Folder
{
    Folder() { folder.createDirectory(); }
    ~Folder() { folder.deleteRecursively(); }
    juce::File folder = ravu::test::uniqueTempFolder ("ravu-update-platform");
};

TEST (UpdatePlatform, StartsTheProgramOnlyOnceTheWaitIsOver)
{
    Folder f;
    const auto marker = f.folder.getChildFile ("marker");
    const auto program = f.folder.getChildFile ("new program");
    // The space in the file name tests that the path is passed whole. The nullptr line ending
    // leaves "\n" as written; JUCE's default of "\r\n" would put a carriage return in the "#!"
    // line and the script would not start.
    ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\necho \"started $$\" > \"" + marker.getFullPathName() + "\"\n", false, false, nullptr));
    ASSERT_TRUE (program.setExecutePermission (true));

    int ends[2] {};
    // Both ends close on exec, so the started program inherits neither.
    ASSERT_EQ (::pipe2 (ends, O_CLOEXEC), 0);
    const auto pid = ravu::update::startWhenClosed (program, ends[0]);
    ::close (ends[0]);
    ASSERT_GT (pid, 0);

    // The child is held on the pipe: until its write end closes, the program cannot have run.
    EXPECT_FALSE (marker.exists());
    ::close (ends[1]);
    int status = -1;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    // $$ is the shell's own process id, so a match shows that the waiting child itself became the
    // program rather than starting another process.
    EXPECT_EQ (marker.loadFileAsString().trim(), "started " + juce::String (pid));
}

// The image's runtime sets both variables for the program it starts; a program that merely
// inherited them from another image's program must not take that program's file for its own.
TEST (UpdatePlatform, TheRunningAppImageIsOnlyTheOneWhoseMountHoldsTheProgram)
{
    Folder f;
    const auto image = f.folder.getChildFile ("Ravu.AppImage");
    ASSERT_TRUE (image.replaceWithText ("image"));
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getLinkedTarget();
    const struct { const char* name; juce::String appImage, appDir; bool found; } cases[] {
        { "its own mount", image.getFullPathName(), self.getParentDirectory().getFullPathName(), true },
        { "another program's mount", image.getFullPathName(), f.folder.getFullPathName(), false },
        { "no mount", image.getFullPathName(), {}, false },
        { "no image file", f.folder.getChildFile ("gone").getFullPathName(), self.getParentDirectory().getFullPathName(), false },
        { "no image", {}, self.getParentDirectory().getFullPathName(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // An empty value stands for an unset variable. Each case sets or clears both, so nothing
        // carries over from the case before.
        for (const auto& [name, value] : { std::pair { "APPIMAGE", c.appImage }, std::pair { "APPDIR", c.appDir } })
            if (value.isEmpty())
                ::unsetenv (name);
            else
                ::setenv (name, value.toRawUTF8(), 1);
        EXPECT_EQ (ravu::update::runningAppImage(), c.found ? image : juce::File());
    }
    ::unsetenv ("APPIMAGE");
    ::unsetenv ("APPDIR");
}

TEST (UpdatePlatform, OperatingSystemVersion)
{
    Folder f;
    const auto file = f.folder.getChildFile ("os-release");
    const std::pair<const char*, const char*> rows[] {
        { "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", "12" },
        { "VERSION_ID=22.04\n", "22.04" },
        { "VERSION_ID=rolling\n", "" },
        { "NAME=x\n", "" },
    };
    for (const auto& [text, version] : rows)
    {
        file.replaceWithText (text);
        // A value that is not a number, such as rolling, gives an empty version, as a missing line
        // does.
        EXPECT_EQ (ravu::update::osVersionName (file), version) << text;
    }
}

} // namespace
