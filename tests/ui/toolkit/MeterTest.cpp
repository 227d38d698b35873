/*
 * Drives a Meter with a made-up amplitude and a made-up clock and reads its channels back. Each
 * advance takes the source's present amplitude, turns it into decibels and lets bar and peak rise
 * or fall by the time passed. The scale that maps decibels to positions and colours is checked on
 * its own first.
 */
#include "ui/toolkit/Meter.h"
#include "ui/toolkit/Palette.h"

#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

namespace ui = ravu::ui;

TEST (MeterScaleTest, PositionsAndColoursAtTheScalePoints)
{
    // The scale is linear between fixed points: -39 is midway from -60 (0) to -18 (0.5), giving
    // 0.25, and 3 is midway from 0 (0.9) to 6 (1.0).
    const struct { float dB, position; } cases[] = {
        { -100.0f, 0.0f }, { -60.0f, 0.0f }, { -39.0f, 0.25f }, { -18.0f, 0.5f }, { -12.0f, 0.625f },
        { -6.0f, 0.75f }, { 0.0f, 0.9f }, { 3.0f, 0.95f }, { 6.0f, 1.0f }, { 20.0f, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ui::meterPosition (c.dB), c.position, 1e-6f) << c.dB;

    EXPECT_EQ (ui::meterColourAt (0.3f), ui::palette::positive);
    // A colour band includes its lower edge, so exactly 0.75 is already the high colour.
    EXPECT_EQ (ui::meterColourAt (0.75f), ui::palette::levelHigh);
    EXPECT_EQ (ui::meterColourAt (0.9f), ui::palette::levelHot);
    EXPECT_EQ (ui::meterColourAt (0.95f), ui::palette::levelClip);
    EXPECT_EQ (ui::meterColourAt (1.5f), ui::palette::levelClip);
}

struct MeterFixture : ::testing::Test
{
    ui::Meter meter;
    float amplitude = 0.0f;
    double now = 10000.0;

    // The source reads the member on each call, so a test just assigns amplitude before the next
    // advance.
    void SetUp() override { meter.setSource (1, [this] (int) { return amplitude; }); }
    // The 50 ms step stays below the 200 ms cap on a single advance, so the full time counts.
    void run (double ms, double stepMs = 50.0)
    {
        for (double end = now + ms; now < end;)
            meter.advance (now += stepMs);
    }
    const ui::Meter::Channel& channel() const { return meter.channels()[0]; }
};

TEST_F (MeterFixture, BarFallsAt26DbPerSecondPeakHoldsThenFalls)
{
    amplitude = std::pow (10.0f, -6.0f / 20.0f);
    meter.advance (now);
    EXPECT_NEAR (channel().level, -6.0f, 1e-3f) << "the bar rises at once";

    amplitude = 0.0f;
    run (1000.0);
    EXPECT_NEAR (channel().level, -32.0f, 1e-3f);
    EXPECT_NEAR (channel().peak, -6.0f, 1e-3f) << "the peak holds";
    run (500.0);
    EXPECT_NEAR (channel().peak, -6.0f, 1e-3f) << "still held at 1.5 s";
    run (1000.0);
    EXPECT_NEAR (channel().level, -60.0f, 1e-3f);
    // After a hold of 1.5 s, one second of falling gives -16. A step is worth 0.5 dB, so the
    // accepted -16.1 to -14.9 lets the fall begin up to two steps late.
    EXPECT_NEAR (channel().peak, -16.0f + 0.5f, 0.6f) << "then falls at 10 dB per second";
    run (10000.0);
    EXPECT_GE (channel().peak, channel().level);
    EXPECT_NEAR (channel().peak, -60.0f, 1e-3f);
}

TEST_F (MeterFixture, StepsAreCappedAtAFifthOfASecond)
{
    amplitude = 1.0e-2f; // -40 dB
    meter.advance (now);
    amplitude = 0.0f;
    meter.advance (now += 5000.0);
    // The 5 s gap counts as 0.2 s, giving -45.2; uncapped, the bar would be at the floor of -60.
    EXPECT_NEAR (channel().level, -40.0f - 26.0f * 0.2f, 1e-3f);
}

TEST_F (MeterFixture, ClipLatchesUntilClickedAndSilenceReadsTheFloor)
{
    amplitude = -1.0f;
    meter.advance (now);
    EXPECT_FLOAT_EQ (channel().level, -60.0f);
    EXPECT_FALSE (meter.isClipped());

    amplitude = 2.0f;
    meter.advance (now += 16.0);
    // Twice full scale is 20 * log10 (2) = 6.02 dB; the level is kept even though the scale ends
    // at 6.
    EXPECT_NEAR (channel().level, 6.02f, 0.01f);
    EXPECT_TRUE (meter.isClipped());
    amplitude = 0.0f;
    run (5000.0);
    EXPECT_TRUE (meter.isClipped()) << "the clip indicator is a latch";
    meter.mouseUp (ravu::test::mouseAt (meter, { 1, 1 }));
    EXPECT_FALSE (meter.isClipped());
    // The peak had fallen only to about -29 by now, so equality shows that the click resets it as
    // well.
    EXPECT_EQ (channel().peak, channel().level);
}

TEST_F (MeterFixture, AMeterThatIsNotLiveReadsSilenceAndChannelsAreClamped)
{
    amplitude = 0.5f;
    meter.setLive (false);
    meter.advance (now);
    EXPECT_FLOAT_EQ (channel().level, -60.0f);

    meter.setSource (0, {});
    EXPECT_EQ (meter.channels().size(), 1u);
    meter.setSource (5, {});
    EXPECT_EQ (meter.channels().size(), 2u);
}

} // namespace
