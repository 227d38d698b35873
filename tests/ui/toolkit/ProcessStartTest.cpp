#include "ui/toolkit/ProcessStart.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

namespace
{

const char* const insideMarker = "RAVU_TEST_WITHOUT_SETSID";

/** The states ("R", "S", "Z" ...) of this process's children. */
juce::StringArray childStates()
{
    juce::StringArray states;
    const auto self = juce::String ((int) ::getpid());
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        if (! entry.getFileName().containsOnly ("0123456789"))
            continue;
        juce::StringArray fields;
        fields.addTokens (entry.getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false), " ", {});
        fields.removeEmptyStrings();
        if (fields.size() > 1 && fields[1] == self)
            states.add (fields[0]);
    }
    return states;
}

bool eventually (const std::function<bool()>& condition)
{
    for (int i = 0; i < 6000; ++i, juce::Thread::sleep (10))
        if (condition())
            return true;
    return false;
}

/** Starts a program that ends at once and expects it, once no child of ours runs any longer,
    to have left none to reap. */
void expectNoZombieAfterAStart()
{
    const auto folder = ravu::test::uniqueTempFolder ("ravu-start");
    ASSERT_TRUE (folder.createDirectory());
    const auto ran = folder.getChildFile ("ran");
    ASSERT_TRUE (ravu::ui::startDetached ({ "touch", ran.getFullPathName() }));
    ASSERT_TRUE (eventually ([&] { return ran.exists(); }));

    const auto running = [] { auto states = childStates(); states.removeString ("Z"); return states.size(); };
    ASSERT_TRUE (eventually ([&] { return running() == 0; }));
    EXPECT_FALSE (childStates().contains ("Z"));
    folder.deleteRecursively();
}

} // namespace

// The started program is never left as this process's zombie, whether the system's setsid
// starts it or, where setsid is missing, this process does.
TEST (ProcessStart, AStartedProgramThatEndsLeavesNoZombie)
{
    expectNoZombieAfterAStart();
}

TEST (ProcessStart, WithoutSetsidAStartedProgramThatEndsLeavesNoZombie)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::ChildProcess hidden;
    ASSERT_TRUE (hidden.start (juce::StringArray { "unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
                                                   "mount --bind /dev/null /usr/bin/setsid || exit 97; export " + juce::String (insideMarker)
                                                       + "=1; exec \"$0\" \"$@\"",
                                                   self, "--gtest_also_run_disabled_tests",
                                                   "--gtest_filter=ProcessStartInside.DISABLED_NoZombie" }));
    const auto out = hidden.readAllProcessOutput();
    hidden.waitForProcessToFinish (60'000);
    EXPECT_EQ (hidden.getExitCode(), 0u) << out;
    EXPECT_TRUE (out.contains ("[  PASSED  ] 1 test")) << out;
}

TEST (ProcessStartInside, DISABLED_NoZombie)
{
    ASSERT_NE (std::getenv (insideMarker), nullptr) << "runs where /usr/bin/setsid is hidden";
    ASSERT_NE (::access ("/usr/bin/setsid", X_OK), 0);
    expectNoZombieAfterAStart();
    EXPECT_FALSE (ravu::ui::startDetached ({ "ravu-no-such-program" }));
}
