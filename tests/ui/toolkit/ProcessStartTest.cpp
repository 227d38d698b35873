#include "ui/toolkit/ProcessStart.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{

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

// Started means the program itself runs: a name nothing on PATH answers to, a path to no file
// and a script whose interpreter is missing are each reported as not started.
TEST (ProcessStart, ReportsWhetherTheProgramItselfStarted)
{
    const auto folder = ravu::test::uniqueTempFolder ("ravu-start");
    ASSERT_TRUE (folder.createDirectory());
    const auto script = folder.getChildFile ("ravu");
    ASSERT_TRUE (script.replaceWithText ("#!/nonexistent/interpreter\n", false, false, "\n"));
    ASSERT_TRUE (script.setExecutePermission (true));

    const struct { const char* what; juce::StringArray arguments; bool started; } cases[] = {
        { "a name on no folder of PATH", { "ravu-no-such-program" }, false },
        { "a path to no file", { "/nonexistent/ravu-no-such-program" }, false },
        { "a script whose interpreter is missing", { script.getFullPathName() }, false },
        { "a program that runs", { "/bin/true" }, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ravu::ui::startDetached (c.arguments), c.started) << c.what;
    folder.deleteRecursively();
}

// The started program is never left as this process's zombie.
TEST (ProcessStart, AStartedProgramThatEndsLeavesNoZombie)
{
    expectNoZombieAfterAStart();
}
