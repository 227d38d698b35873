#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

TEST (TestProgramDisplay, AProgramWithoutAnXvfbOfItsOwnIsOnNoDisplay)
{
    // No display found: none that another test's end could take away under this program.
    EXPECT_TRUE (juce::Desktop::getInstance().getDisplays().displays.isEmpty());
}
