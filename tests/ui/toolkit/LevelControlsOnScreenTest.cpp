#include "engine/MessagePump.h"
#include "ui/toolkit/DbSlider.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/PanKnob.h"

#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

/** A window on the test's display with a pan knob and a fader; the pointer's events reach them
    through the window, as the display's do. */
struct LevelControlsFixture : ::testing::Test
{
    LevelControlsFixture()
    {
        window.setBounds (40, 40, 400, 200);
        window.addAndMakeVisible (knob);
        window.addAndMakeVisible (fader);
        knob.setBounds (40, 100, 24, 24);
        fader.setBounds (120, 100, 219, 19);
        window.addToDesktop (0);
        window.setVisible (true);
        test::pumpMessagesUntil ([this] { return window.isShowing(); }, 10000);
    }

    ~LevelControlsFixture() override { window.removeFromDesktop(); }

    juce::SharedResourcePointer<theme::Fonts> fonts; // the value bubble's text
    juce::Component window;
    PanKnob knob;
    DbSlider fader { -60.0f, 6.0f };
};

/** A press at the middle of the control, a drag 40 px up and right in two steps, a release. */
void drag (juce::Component& c)
{
    const auto at = c.getLocalBounds().getCentre();
    test::pointInWindow (c, { { at, false }, { at, true }, { at.translated (10, -10), true }, { at.translated (40, -40), true },
                              { at.translated (40, -40), false } });
}

void doubleClick (juce::Component& c)
{
    const auto at = c.getLocalBounds().getCentre();
    test::pointInWindow (c, { { at, false }, { at, true }, { at, false }, { at, true }, { at, false } });
}

// The framework hands the pointer's events to a disabled component too: a greyed-out knob or
// fader neither turns nor reports under a drag or a double-click, an enabled one does both.
TEST_F (LevelControlsFixture, OnlyAnEnabledControlAnswersTheDragAndTheDoubleClick)
{
    const struct
    {
        const char* what;
        bool onKnob;
        bool enabled;
        void (*gesture) (juce::Component&);
        float valueAfter;
    } cases[] = {
        { "an enabled knob drags", true, true, drag, 70.0f },
        { "an enabled knob centres", true, true, doubleClick, 0.0f },
        { "a disabled knob stays under a drag", true, false, drag, 30.0f },
        { "a disabled knob stays under a double-click", true, false, doubleClick, 30.0f },
        { "a disabled fader stays under a drag", false, false, drag, -12.0f },
        { "a disabled fader stays under a double-click", false, false, doubleClick, -12.0f },
    };
    ASSERT_TRUE (window.isShowing());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        knob.setValue (30, false);
        fader.setValue (-12.0f, false);
        std::vector<float> reported;
        knob.onChange = [&] (int v) { reported.push_back ((float) v); };
        fader.onChange = [&] (float v) { reported.push_back (v); };
        juce::Component& control = c.onKnob ? static_cast<juce::Component&> (knob) : fader;
        control.setEnabled (c.enabled);

        c.gesture (control);
        EXPECT_FLOAT_EQ (c.onKnob ? (float) knob.getValue() : fader.getValue(), c.valueAfter);
        EXPECT_EQ (reported.empty(), ! c.enabled) << "only an enabled control reports";
        if (! reported.empty())
            EXPECT_FLOAT_EQ (reported.back(), c.valueAfter);
        control.setEnabled (true);
    }
}

} // namespace
} // namespace ravu::ui
