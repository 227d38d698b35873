#include "support/HangWatch.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{

/** The framework's message manager for the whole test program: components need one, and the
    test's main thread becomes the message thread. */
class UiTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ravu::test::printStacksOnCrash();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        const auto watch = ravu::test::watchTheEnd ("the framework's shutdown");
        juce.reset();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new UiTestEnvironment);

} // namespace
