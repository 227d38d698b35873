/*
 * Runs the CMake script that fetches an npm package, as a child process with its own HOME, and
 * judges it by output and exit code. A listener that accepts no request stands in for the
 * registry, so one test sees the deadline pass and the other proves that a cached tarball with the
 * right hash needs no network.
 */
#include "support/SilentServers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

namespace
{

/** The configure-time npm fetch run as a script against a registry on loopback, in a fresh HOME. */
class FetchNpmPackage : public ::testing::Test
{
protected:
    juce::File home = ravu::test::uniqueTempFolder ("ravu-npm-fetch");
    // Built from home, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    juce::File tarball = home.getChildFile (".cache/ravu/pkg-1.0.0.tgz");

    void SetUp() override { ASSERT_TRUE (home.createDirectory().wasOk()); }
    void TearDown() override { home.deleteRecursively(); }

    std::pair<juce::String, int> fetch (int registryPort, const juce::String& sha256)
    {
        juce::ChildProcess p;
        // env sets HOME and the registry for the child alone; the test's own environment stays as
        // it is.
        const juce::StringArray args { "env", "HOME=" + home.getFullPathName(),
                                       "npm_config_registry=http://127.0.0.1:" + juce::String (registryPort) + "/",
                                       RAVU_CMAKE_COMMAND, "-DNPM_PACKAGE=pkg@1.0.0", "-DNPM_FILE=" + tarball.getFullPathName(),
                                       "-DNPM_SHA256=" + sha256, "-DNPM_TIMEOUT=3", "-P", RAVU_FETCH_SCRIPT };
        if (! p.start (args))
            return { {}, -1 };
        // Reads until the child closes its output and waits for its exit afterwards; the other way
        // round, a full pipe could block the child.
        const auto output = p.readAllProcessOutput();
        p.waitForProcessToFinish (120000);
        return { output, (int) p.getExitCode() };
    }
};

TEST_F (FetchNpmPackage, ARegistryThatNeverAnswersEndsAtTheDeadlineSayingWhatToDo)
{
    ravu::test::SilentListener registry (ravu::test::SilentListener::answersNever);
    const auto [output, code] = fetch (registry.port(), "00");
    // A script that could not be started gives -1 and would pass this check, but its empty output
    // fails the next ones.
    EXPECT_NE (code, 0) << output;
    EXPECT_TRUE (output.contains ("Fetching pkg@1.0.0 from the npm registry (at most 3 s)")) << output;
    EXPECT_TRUE (output.contains ("pkg@1.0.0 could not be fetched from the npm registry")) << output;
    EXPECT_TRUE (output.contains ("place the package's tarball")) << output;
    EXPECT_FALSE (tarball.exists());
}

TEST_F (FetchNpmPackage, ACachedTarballWithItsHashAsksNoRegistry)
{
    ASSERT_TRUE (tarball.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (tarball.replaceWithText ("package"));
    juce::MemoryBlock bytes;
    tarball.loadFileAsData (bytes);
    const auto sha = juce::SHA256 (bytes).toHexString();
    // Had the script asked this registry, it would have run into the deadline and failed, so exit
    // code 0 shows that the cache was enough.
    ravu::test::SilentListener registry (ravu::test::SilentListener::answersNever);
    const auto [output, code] = fetch (registry.port(), sha);
    EXPECT_EQ (code, 0) << output;
    EXPECT_FALSE (output.contains ("Fetching")) << output;
}

} // namespace
