/*
 * Exercises the fader, the pan knob, their text and the tween without a window on the display.
 * Mouse events are built by hand and passed straight to the handlers, and the tween takes its
 * times as arguments, so nothing here waits. Callbacks collect what the controls report, which
 * lets the tests check both the values and the absence of needless reports.
 */
#include "ui/toolkit/DbSlider.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/PanKnob.h"
#include "ui/toolkit/Tween.h"

#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

namespace
{

namespace ui = ravu::ui;
using ravu::test::mouseAt;

TEST (FormatDbTest, OneDecimalAndAPlusOnlyAboveZero)
{
    // The sign comes from the value before rounding: 0.04 prints as +0.0, while exactly 0 has no
    // plus.
    const struct { float dB; const char* text; } cases[] = {
        { 3.5f, "+3.5 dB" }, { 0.0f, "0.0 dB" }, { -12.0f, "-12.0 dB" }, { 0.04f, "+0.0 dB" }, { 6.0f, "+6.0 dB" }, { -60.0f, "-60.0 dB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::formatDb (c.dB), c.text) << c.dB;
}

TEST (DbSliderTest, StepsHalfDecibelsAndSnapsToZeroWithinOne)
{
    ui::DbSlider slider (-60.0f, 6.0f);
    // Turns decibels into the fraction of travel valueAt expects: -12 dB is 48 / 66, about 0.727.
    const auto fractionOf = [] (float dB) { return (dB + 60.0f) / 66.0f; };
    // Stepping comes before the snap: 1.24 lies outside one decibel but rounds to 1.0, which then
    // snaps to 0, while 1.25 rounds away from zero to 1.5 and stays.
    const struct { float dragged; float reported; } cases[] = {
        { -0.7f, 0.0f }, { -1.2f, 0.0f }, { 1.24f, 0.0f }, { -1.25f, -1.5f }, { 1.25f, 1.5f },
        { -3.2f, -3.0f }, { -3.3f, -3.5f }, { 5.9f, 6.0f }, { -59.9f, -60.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (slider.valueAt (fractionOf (c.dragged)), c.reported) << c.dragged;
    // Fractions outside 0 to 1, as when the pointer leaves the track, stop at the ends.
    EXPECT_FLOAT_EQ (slider.valueAt (-1.0f), -60.0f);
    EXPECT_FLOAT_EQ (slider.valueAt (2.0f), 6.0f);

    // With the third argument true the value is neither stepped nor snapped, so -0.7 comes back as
    // it is.
    ui::DbSlider plain (-60.0f, 6.0f, true);
    EXPECT_NEAR (plain.valueAt (fractionOf (-0.7f)), -0.7f, 1e-4f);
}

TEST (DbSliderTest, DragReportsSteppedValuesShowsTheBubbleAndEnds)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    juce::Component top;
    top.setSize (400, 100);
    ui::DbSlider slider (-60.0f, 6.0f);
    top.addAndMakeVisible (slider);
    slider.setBounds (50, 50, 219, 19); // 200 px of travel
    std::vector<float> reported;
    int ends = 0;
    slider.onChange = [&] (float v) { reported.push_back (v); };
    slider.onDragEnd = [&] { ++ends; };

    // The travel begins 9.5 px in, half of the 19 px by which the width exceeds it; -12 dB is then
    // at about x 154.95.
    const float x = 9.5f + 200.0f * (60.0f - 12.0f) / 66.0f; // -12 dB
    slider.mouseDown (mouseAt (slider, { x, 9.0f }));
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_FLOAT_EQ (reported[0], -12.0f);
    ASSERT_TRUE (slider.isBubbleShown());
    EXPECT_EQ (slider.getBubble()->getText(), "-12.0 dB");
    // The bubble belongs to the topmost component, not to the slider, whose 19 px height would
    // clip it.
    EXPECT_EQ (slider.getBubble()->getParentComponent(), &top);

    // At 66 dB over 200 px, 0.2 px is 0.066 dB, which still rounds to -12.
    slider.mouseDrag (mouseAt (slider, { x + 0.2f, 9.0f }, juce::Point<float> (x, 9.0f)));
    EXPECT_EQ (reported.size(), 1u) << "a move within the same half-decibel step reports nothing";
    slider.mouseUp (mouseAt (slider, { x, 9.0f }));
    EXPECT_FALSE (slider.isBubbleShown());
    EXPECT_EQ (ends, 1);

    slider.setMuted (true);
    slider.mouseDown (mouseAt (slider, { 9.5f, 9.0f }));
    EXPECT_FLOAT_EQ (reported.back(), -60.0f) << "a muted fader still drags";
    slider.mouseUp (mouseAt (slider, { 9.5f, 9.0f }));
}

TEST (DbSliderTest, DoubleClickResetsToZeroOrTheNearestEnd)
{
    // The reset value is 0 brought into the range: 1 to 10 gives 1, and -30 to -3 gives -3.
    const struct { float min, max, reset; } cases[] = { { -60.0f, 6.0f, 0.0f }, { 1.0f, 10.0f, 1.0f }, { -30.0f, -3.0f, -3.0f } };
    for (const auto& c : cases)
    {
        ui::DbSlider slider (c.min, c.max);
        slider.setSize (219, 19);
        // Starting halfway, at -27 in the first case, makes the reset a real change that has to be
        // reported.
        slider.setValue (c.min + (c.max - c.min) * 0.5f, false);
        float reported = 999.0f;
        slider.onChange = [&] (float v) { reported = v; };
        slider.mouseDoubleClick (mouseAt (slider, { 100.0f, 9.0f }, {}, 2));
        EXPECT_FLOAT_EQ (slider.getValue(), c.reset);
        EXPECT_FLOAT_EQ (reported, c.reset);
    }
}

TEST (DbSliderTest, SetValueClampsAndNotifiesOnlyWhenAsked)
{
    ui::DbSlider slider (-60.0f, 6.0f);
    int calls = 0;
    slider.onChange = [&] (float) { ++calls; };
    slider.setValue (20.0f, false);
    EXPECT_FLOAT_EQ (slider.getValue(), 6.0f);
    slider.setValue (-100.0f, true);
    EXPECT_FLOAT_EQ (slider.getValue(), -60.0f);
    // The value is already -60, so even a call that asks for notification stays silent and the
    // count remains 1.
    slider.setValue (-60.0f, true);
    EXPECT_EQ (calls, 1);
}

TEST (PanKnobTest, TextSnapAndDrag)
{
    EXPECT_EQ (ui::panText (0), "C");
    EXPECT_EQ (ui::panText (-35), "L 35");
    EXPECT_EQ (ui::panText (100), "R 100");

    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    juce::Component top;
    top.setSize (300, 300);
    ui::PanKnob knob;
    top.addAndMakeVisible (knob);
    knob.setBounds (100, 200, 24, 24);
    // Values within 2 of the centre snap to 0 when set from code too, not just under a drag.
    knob.setValue (2, false);
    EXPECT_EQ (knob.getValue(), 0);
    knob.setValue (-2, false);
    EXPECT_EQ (knob.getValue(), 0);

    std::vector<int> reported;
    knob.onChange = [&] (int v) { reported.push_back (v); };
    const juce::Point<float> start (12, 12);
    knob.mouseDown (mouseAt (knob, start));
    ASSERT_TRUE (knob.isBubbleShown());
    EXPECT_EQ (knob.getBubble()->getText(), "C");
    knob.mouseDrag (mouseAt (knob, { 12, 10 }, start));
    EXPECT_TRUE (reported.empty()) << "2 px up stays in the centre's snap";
    knob.mouseDrag (mouseAt (knob, { 12, -188 }, start));
    EXPECT_EQ (knob.getValue(), 100);
    EXPECT_EQ (knob.getBubble()->getText(), "R 100");
    knob.mouseUp (mouseAt (knob, { 12, -188 }, start));
    EXPECT_FALSE (knob.isBubbleShown());
    knob.mouseDoubleClick (mouseAt (knob, start, {}, 2));
    // The exact list shows that neither the press nor the release reported anything, and that the
    // double-click went back to the centre.
    EXPECT_EQ (reported, (std::vector<int> { 100, 0 }));
}

TEST (TweenTest, EasesInAndOutAndIgnoresTheSameTarget)
{
    ui::Tween t;
    t.setTarget (1.0f, 100.0, 1000.0);
    // The values follow a quadratic ease: a quarter of the way gives 2 * 0.25 * 0.25 = 0.125, and
    // three quarters mirrors it at 0.875.
    const struct { double at; float value; } steps[] = { { 1000.0, 0.0f }, { 1025.0, 0.125f }, { 1050.0, 0.5f }, { 1075.0, 0.875f }, { 1100.0, 1.0f } };
    for (const auto& s : steps)
    {
        // The step that arrives at the target still returns true, so its last value gets painted;
        // the next update returns false.
        EXPECT_TRUE (t.update (s.at));
        EXPECT_NEAR (t.current, s.value, 1e-6f) << s.at;
    }
    EXPECT_FALSE (t.update (1200.0));

    t.setTarget (0.0f, 100.0, 2000.0);
    t.update (2050.0);
    t.setTarget (0.0f, 100.0, 2060.0);
    EXPECT_EQ (t.startTime, 2000.0) << "the same target does not restart the move";
    // A duration of zero takes the target at once, without an update.
    t.setTarget (5.0f, 0.0, 2070.0);
    EXPECT_EQ (t.current, 5.0f);
}

} // namespace
