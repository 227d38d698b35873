#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace
{

/** Points HOME at a fresh temporary folder for the whole test program, so that the per-user
    RAVU folder (preferences, logs) is never the real user's. */
class TemporaryHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE (home.createDirectory().wasOk());
        ASSERT_EQ (::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1), 0);
    }

    void TearDown() override { home.deleteRecursively(); }

private:
    juce::File home = ravu::test::uniqueTempFolder ("ravu-home");
};

[[maybe_unused]] auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome);

} // namespace
