/*
 * Checks two static helpers at the edges of their ranges, one turning a number into a level and
 * one turning seconds into text, without creating a UI host.
 */
#include "ui/screens/FilePlayer.h"
#include "ui/screens/MemberRow.h"

#include <gtest/gtest.h>

using namespace ravu::ui;

namespace
{

TEST (MemberRowLatency, LevelsChangeAt25AndAbove40)
{
    const std::pair<int, int> cases[] = { { 0, 0 }, { 24, 0 }, { 25, 1 }, { 40, 1 }, { 41, 2 }, { 500, 2 } };
    for (const auto& [sum, level] : cases)
        EXPECT_EQ (MemberRow::latencyLevel (sum), level) << sum;
}

TEST (FilePlayerTime, MinutesAndTwoDigitSeconds)
{
    // Fractions are dropped, so 4503.7 becomes 75 * 60 + 3; minutes run past 59 without an hours
    // part.
    const std::pair<double, const char*> cases[] = {
        { 0.0, "0:00" }, { 0.99, "0:00" }, { 9.5, "0:09" }, { 61.0, "1:01" }, { 4503.7, "75:03" }, { -3.0, "0:00" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (FilePlayer::playTimeText (seconds), text) << seconds;
}

} // namespace
