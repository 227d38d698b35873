// The window's frame clock: at the display's rate while something repaints, slow while nothing
// does. The clock is a timer descriptor of the process; its period is read from /proc, so the
// checks wait on states, never on how fast frames come.
#include "engine/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace ravu::winframe
{
namespace
{

using test::pumpMessagesUntil;

constexpr int idlePeriodMs = 500;

/** The repeat periods (ms) of the process's timer descriptors. */
std::vector<int> timerPeriodsMs()
{
    std::vector<int> periods;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/fd"), false, "*",
                                                            juce::File::findFilesAndDirectories))
    {
        char target[64] = {};
        if (readlink (entry.getFile().getFullPathName().toRawUTF8(), target, sizeof (target) - 1) <= 0
            || std::string (target) != "anon_inode:[timerfd]")
            continue;
        std::ifstream info ("/proc/self/fdinfo/" + entry.getFile().getFileName().toStdString());
        for (std::string line; std::getline (info, line);)
            if (long seconds = 0, nanos = 0; std::sscanf (line.c_str(), "it_interval: (%ld, %ld)", &seconds, &nanos) == 2)
                periods.push_back (int (seconds * 1000 + nanos / 1000000));
    }
    return periods;
}

std::optional<int> framePeriodMs()
{
    const auto periods = timerPeriodsMs();
    return periods.size() == 1 ? std::optional<int> (periods.front()) : std::nullopt;
}

/** A shown window whose content can be told to repaint on each of its next frames. */
struct FrameClockFixture : ::testing::Test
{
    struct Content : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::teal); }
    };

    FrameClockFixture()
    {
        content.setBounds (100, 100, 300, 200);
        content.addToDesktop (0);
        content.setVisible (true);
    }

    bool settlesIdle()
    {
        return pumpMessagesUntil ([] { return framePeriodMs() == idlePeriodMs; }, 20000);
    }

    Content content;
};

TEST_F (FrameClockFixture, AWindowWithNothingToRepaintSlowsItsFramesToTheIdleRate)
{
    ASSERT_TRUE (pumpMessagesUntil ([&] { return content.isShowing(); }, 10000));
    EXPECT_TRUE (settlesIdle()) << "frame period " << framePeriodMs().value_or (-1) << " ms";
}

TEST_F (FrameClockFixture, ARepaintBringsTheDisplaysRateBackAtOnceAndAnAnimationKeepsIt)
{
    ASSERT_TRUE (settlesIdle());

    content.repaint();
    const auto fast = framePeriodMs();
    ASSERT_TRUE (fast.has_value());
    EXPECT_LT (*fast, idlePeriodMs);

    // An animation repaints on each of its frames; the frames keep the display's rate while it runs.
    int frames = 0;
    std::vector<int> periodsSeen;
    const juce::VBlankAttachment animation (&content, [&] {
        if (++frames > 12)
            return;
        periodsSeen.push_back (framePeriodMs().value_or (-1));
        content.repaint (0, 0, 10, 10);
    });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return frames > 12; }, 20000));
    for (const auto period : periodsSeen)
        EXPECT_EQ (period, *fast);

    EXPECT_TRUE (settlesIdle());
}

} // namespace
} // namespace ravu::winframe
