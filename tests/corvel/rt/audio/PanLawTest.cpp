/*
 * Checks the gains PanPlacement gives mono and stereo sources against tables of pan positions, to
 * within 1e-6.
 */
#include "rt/audio/PanLaw.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvel {
namespace {

TEST (PanLawTest, MonoSourceGains)
{
    // The nearer side rises linearly from 0.596 to 1 and the farther side is that gain times 1 -
    // |pan|: at 0.5, 0.596 + 0.404 * 0.5 = 0.798 and 0.798 * 0.5 = 0.399. A NaN pan must give the
    // centre gains.
    const struct { float pan; float left; float right; } cases[] = {
        { 0.0f, 0.596f, 0.596f }, { 1.0f, 0.0f, 1.0f }, { -1.0f, 1.0f, 0.0f },
        { 0.5f, 0.798f * 0.5f, 0.798f }, { std::numeric_limits<float>::quiet_NaN(), 0.596f, 0.596f },
    };
    for (const auto& c : cases)
    {
        const auto p = PanPlacement::mono (c.pan);
        EXPECT_NEAR (p.leftOf (1.0f, 1.0f), c.left, 1e-6f) << c.pan;
        EXPECT_NEAR (p.rightOf (1.0f, 1.0f), c.right, 1e-6f) << c.pan;
    }
}

TEST (PanLawTest, StereoSourceKeepsItsSidesAtTheCentre)
{
    // Panning right moves only the left channel, from -1 to 2 * pan - 1, so 0.5 puts it at 0 with
    // the mono centre gain.
    const struct { float pan; float leftToLeft; float rightToLeft; float leftToRight; float rightToRight; } cases[] = {
        { 0.0f, 1.0f, 0.0f, 0.0f, 1.0f },
        { 1.0f, 0.0f, 0.0f, 1.0f, 1.0f },     // both channels fully right
        { -1.0f, 1.0f, 1.0f, 0.0f, 0.0f },
        { 0.5f, 0.596f, 0.0f, 0.596f, 1.0f }, // left channel in the middle
    };
    for (const auto& c : cases)
    {
        const auto p = PanPlacement::stereo (c.pan);
        EXPECT_NEAR (p.leftToLeft, c.leftToLeft, 1e-6f) << c.pan;
        EXPECT_NEAR (p.rightToLeft, c.rightToLeft, 1e-6f) << c.pan;
        EXPECT_NEAR (p.leftToRight, c.leftToRight, 1e-6f) << c.pan;
        EXPECT_NEAR (p.rightToRight, c.rightToRight, 1e-6f) << c.pan;
    }
}

} // namespace
} // namespace corvel
