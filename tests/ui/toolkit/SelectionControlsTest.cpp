/*
 * Drives the select, toggle, checkbox and choice controls without a window, through their setters
 * and simulated clicks, and checks both the resulting state and how often the callbacks run. The
 * recurring rule is that a user's change is reported, while setting options or state from code
 * stays silent unless the caller asks for a report. Toggle animation is moved on by passing times
 * to step(), so no test waits for it.
 */
#include "ui/toolkit/Checkbox.h"
#include "ui/toolkit/Choice.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Select.h"
#include "ui/toolkit/Toggle.h"

#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

namespace ui = ravu::ui;
using ravu::test::click;

TEST (SelectTest, OptionsKeepOrReplaceTheSelectionSilently)
{
    ui::Select select;
    juce::StringArray picks;
    select.onChange = [&] (const juce::String& id) { picks.add (id); };
    // With nothing selected before, the first option becomes the selection.
    select.setOptions ({ "a", "b", "c" }, { "Alpha", "Beta", "Gamma" });
    EXPECT_EQ (select.getSelectedId(), "a");
    EXPECT_EQ (select.getText(), "Alpha");
    select.setSelectedId ("c", false);
    // "c" is still among the new options, so it stays selected although its position changed. The
    // next list lacks it, and the selection falls back to the first option, "x".
    select.setOptions ({ "b", "c" });
    EXPECT_EQ (select.getSelectedId(), "c");
    EXPECT_EQ (select.getText(), "c") << "labels default to the ids";
    select.setOptions ({ "x", "y" });
    EXPECT_EQ (select.getSelectedId(), "x");
    // An id that is not among the options clears the selection and does not keep "x".
    select.setSelectedIdQuietly ("nope");
    EXPECT_EQ (select.getSelectedId(), "");
    EXPECT_TRUE (picks.isEmpty());

    // The second argument asks for the callback; this is the one change in the test that reaches
    // picks.
    select.setSelectedId ("y", true);
    EXPECT_EQ (picks, juce::StringArray ("y"));
}

TEST (SelectTest, ItemIconsComeFromThePainter)
{
    ui::Select select;
    EXPECT_FALSE (select.hasItemIcons());
    select.setOptions ({ "a", "b" });
    juce::StringArray painted;
    select.setIconPainter ([&] (juce::Graphics&, const juce::String& id, juce::Rectangle<float>) { painted.add (id); });
    EXPECT_TRUE (select.hasItemIcons());
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    juce::Graphics g (image);
    // Item numbers start at 1, so 2 is "b". Number 3 is past the end, and the painter is not
    // called for it.
    select.drawItemIcon (g, 2, { 0, 0, 16, 16 });
    select.drawItemIcon (g, 3, { 0, 0, 16, 16 });
    EXPECT_EQ (painted, juce::StringArray ("b"));
}

TEST (ToggleTest, ClickAnimatesToTheEndAndReversesFromWhereTheKnobIs)
{
    ui::Toggle toggle;
    toggle.setSize (30, 20);
    bool reported = false;
    int calls = 0;
    toggle.onChange = [&] (bool on) { reported = on; ++calls; };
    click (toggle, { 10, 10 });
    EXPECT_TRUE (toggle.isOn());
    EXPECT_TRUE (reported);
    // Read after the click, so the animation began no later than this; 75 ms on, the knob must be
    // strictly between its ends.
    const auto start = ui::nowMs();
    toggle.step (start + 75.0);
    const auto middle = toggle.knobPosition();
    EXPECT_GT (middle, 0.0f);
    EXPECT_LT (middle, 1.0f);

    click (toggle, { 10, 10 });
    EXPECT_FALSE (toggle.isOn());
    // The second click starts a new run at the current time. Stepping to about that same moment
    // leaves it hardly begun, so the knob must still be near middle and not jump to 1.
    toggle.step (ui::nowMs());
    EXPECT_NEAR (toggle.knobPosition(), middle, 0.05f) << "the reverse starts from the knob";
    toggle.step (ui::nowMs() + 1000.0);
    EXPECT_EQ (toggle.knobPosition(), 0.0f);
    EXPECT_EQ (calls, 2);

    toggle.setOn (true, true);
    const auto firstStart = ui::nowMs();
    // Asking again for the state the toggle is already moving to must not stop the knob from
    // arriving.
    toggle.setOn (true, true);
    toggle.step (firstStart + 1000.0);
    EXPECT_EQ (toggle.knobPosition(), 1.0f);
    EXPECT_EQ (calls, 2) << "setOn never calls back";
    // Without animation the knob is at its end at once, with no step() needed.
    toggle.setOn (false, false);
    EXPECT_EQ (toggle.knobPosition(), 0.0f);
}

TEST (ToggleTest, ReducedMotionJumpsToTheEnd)
{
    ::setenv ("RAVU_REDUCE_MOTION", "1", 1);
    // The environment belongs to the whole process, so the variable is removed again at the end.
    // While it is set, the click alone puts the knob at 1.
    ui::Toggle toggle;
    toggle.setSize (30, 20);
    click (toggle, { 10, 10 });
    EXPECT_EQ (toggle.knobPosition(), 1.0f);
    ::unsetenv ("RAVU_REDUCE_MOTION");
}

TEST (CheckboxTest, ClickTogglesIt)
{
    ui::Checkbox box;
    box.setBounds (0, 0, 16, 16);
    box.setVisible (true);
    click (box, { 8, 8 });
    EXPECT_TRUE (box.getToggleState());
}

TEST (ChoiceTest, SingleAndMultipleSelectionByClicks)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::Choice single (1, false, 60);
    single.setBounds (0, 0, 300, 32);
    single.setOptions ({ "a", "b", "c" });
    single.setSelectedId ("a");
    int changes = 0;
    single.onChange = [&] { ++changes; };
    click (single, single.itemBounds (0).getCentre().toFloat());
    EXPECT_EQ (changes, 0) << "clicking the selected item changes nothing";
    click (single, single.itemBounds (2).getCentre().toFloat());
    EXPECT_EQ (single.getSelectedId(), "c");
    EXPECT_EQ (changes, 1);
    click (single, { 299, 16 });
    EXPECT_EQ (changes, 1);

    ui::Choice multi (0, true);
    multi.setBounds (0, 0, 300, 19);
    multi.setOptions ({ "a", "b" });
    // This callback adds to the counter of the single choice, which stands at 1, so the three
    // clicks below bring it to 4.
    multi.onChange = [&] { ++changes; };
    click (multi, multi.itemBounds (1).getCentre().toFloat());
    click (multi, multi.itemBounds (0).getCentre().toFloat());
    // The ids come in the order they were clicked and not in the order of the options. Clicking a
    // selected item takes it out again.
    EXPECT_EQ (multi.getSelectedIds(), juce::StringArray ({ "b", "a" }));
    click (multi, multi.itemBounds (1).getCentre().toFloat());
    EXPECT_EQ (multi.getSelectedIds(), juce::StringArray ("a"));
    EXPECT_EQ (changes, 4);
}

TEST (ChoiceTest, WrappingChipsBreakIntoLines)
{
    ui::Choice rows (1, false, 40);
    rows.wrap = true;
    rows.setOptions ({ "a", "b", "c" });
    // Two chips of 40 with a gap of 6 take 86 of the 100 px; a third would need 132, so it starts
    // a second line of 32 below another gap of 6.
    EXPECT_EQ (rows.heightForWidth (100), 32 + 6 + 32);
    EXPECT_EQ (rows.preferredWidth(), 3 * 40 + 2 * 6);
    rows.wrap = false;
    EXPECT_EQ (rows.heightForWidth (100), 32);
}

TEST (ChoiceTest, ChipWidthsAreMeasuredInTheSelectedWeight)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::Choice chips (0, false);
    chips.setSize (400, 19);
    chips.setOptions ({ "guitar", "drums" });
    // Taken before anything is selected. If the width followed the current weight, selecting
    // "guitar" would widen it and push "drums" to the right.
    const auto before = chips.itemBounds (1);
    chips.setSelectedId ("guitar");
    EXPECT_EQ (chips.itemBounds (1), before);
    // The text width in weight 500 is rounded up to whole pixels, and 14 px are added for the
    // chip.
    const auto w = (int) std::ceil (ui::theme::stringWidth (ui::theme::font (500, 12.0f), "drums")) + 14;
    EXPECT_EQ (before.getWidth(), w);
}

} // namespace
