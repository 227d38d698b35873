#include "engine/MessagePump.h"
#include "ui/toolkit/HoverTooltips.h"
#include "ui/window/QueuedEventWake.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using test::pumpMessagesUntil;

juce::MouseEvent pointerAt (juce::Component& c, juce::Point<float> screen)
{
    const auto now = juce::Time::getCurrentTime();
    const auto local = c.getLocalPoint (nullptr, screen);
    return { juce::Desktop::getInstance().getMainMouseSource(), local, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, local, now, 0, false };
}

/** Whether the timer of a framework object that is a timer privately (the tooltip window, the
    desktop) runs: a C-style cast is the one way the language allows to name such a base. */
template <typename PrivatelyATimer>
bool polling (PrivatelyATimer& t)
{
    return ((juce::Timer&) t).isTimerRunning();
}

struct Tipped : juce::Component, juce::SettableTooltipClient
{
};

/** A window on the test's display with two components that have tips, watched by HoverTooltips
    with a short delay; the pointer is moved through the display. Its rest time is longer than
    any test, so the pointer rests only when the test says, never before the framework's tip came
    up, however late a busy machine lets the tooltip window look at the pointer. */
struct HoverFixture : ::testing::Test
{
    HoverFixture()
    {
        parent.setBounds (40, 40, 300, 200);
        first.setBounds (20, 20, 100, 40);
        second.setBounds (160, 20, 100, 40);
        first.setTooltip ("first");
        second.setTooltip ("second");
        parent.addAndMakeVisible (first);
        parent.addAndMakeVisible (second);
        parent.addToDesktop (0);
        parent.setVisible (true);
        pumpMessagesUntil ([this] { return parent.isShowing(); }, 10000);
        // The framework shows tips only while a window of the program is active.
        parent.toFront (true);
        pumpMessagesUntil ([] { return juce::Process::isForegroundProcess(); }, 10000);
    }

    ~HoverFixture() override { parent.removeFromDesktop(); }

    void pointTo (juce::Component& c, int dx = 0)
    {
        juce::Desktop::setMousePosition (c.getScreenBounds().getCentre().translated (dx, 0));
        juce::Desktop::getMousePosition(); // a round trip: the move leaves for the display now
    }

    /** Moves the pointer onto the window where no component has a tip, a step from where it was. */
    void pointOff()
    {
        offStep = offStep == 0 ? 5 : 0;
        pointTo (parent, -140 + offStep);
    }

    bool tipUp() const { return tips.window() != nullptr && tips.window()->isVisible(); }

    /** Whether the tooltip window shows this tip: up where the look and feel puts that text for
        the pointer. */
    bool showing (const juce::String& tip) const
    {
        auto* w = tips.window();
        return tipUp() && w->getBounds() == w->getLookAndFeel().getTooltipBounds (tip, parent.getLocalPoint (nullptr, juce::Desktop::getMousePosition()),
                                                                                  parent.getLocalBounds());
    }

    /** The pointer has rested for the rest time: what the rest timer does when it fires. */
    void rest() { ((juce::Timer&) tips).timerCallback(); }

    /** Brings the component's tip up under the pointer, which then rests. */
    bool restOn (Tipped& c)
    {
        pointTo (c);
        if (! pumpMessagesUntil ([&] { return showing (c.getTooltip()); }, 10000))
            return false;
        rest();
        return tips.isResting();
    }

    juce::Component parent;
    Tipped first, second;
    int offStep = 0;
    winframe::QueuedEventWake queueWake { parent };   // as the program's window has
    HoverTooltips tips { parent, 100, 24 * 3600 * 1000 };
};

// The tooltip window, and the pointer polling it brings with it, lives from pointer movement over
// the tree until the pointer rests, and comes back with the next movement; a made-up move where the
// pointer already is brings nothing.
TEST_F (HoverFixture, TheTooltipWindowLivesOnlyWhileThePointerMoves)
{
    pointOff();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return tips.window() != nullptr; }, 10000));
    EXPECT_EQ (&parent, tips.window()->getParentComponent());
    rest();
    ASSERT_EQ (nullptr, tips.window()) << "no tip is up";

    const auto where = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    tips.mouseMove (pointerAt (parent, where));
    EXPECT_EQ (nullptr, tips.window()) << "a move to where the pointer is";
    tips.mouseMove (pointerAt (parent, where + juce::Point<float> (3.0f, 0.0f)));
    EXPECT_NE (nullptr, tips.window());
    rest();
    EXPECT_EQ (nullptr, tips.window());
    EXPECT_EQ (2, parent.getNumChildComponents());
}

// A tip up under a resting pointer stays without the polling; whatever would have taken it down
// or changed it still does.
TEST_F (HoverFixture, ATipUnderARestingPointerStaysWithoutPolling)
{
    const struct
    {
        const char* what;
        std::function<void (HoverFixture&)> act;
        bool tipStays;
    } cases[] = {
        { "the pointer moves off", [] (HoverFixture& f) { f.pointOff(); }, false },
        { "a press where it rests", [] (HoverFixture& f) { f.tips.mouseDown (pointerAt (f.first, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition())); }, false },
        { "the component goes", [] (HoverFixture& f) { f.first.setVisible (false); }, false },
        { "its tip is taken away", [] (HoverFixture& f) { f.first.setTooltip ({}); }, false },
        { "the pointer moves to the other tip", [] (HoverFixture& f) { f.pointTo (f.second); }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        first.setVisible (true);
        first.setTooltip ("first");
        ASSERT_TRUE (restOn (first));
        EXPECT_FALSE (polling (*tips.window()));
        EXPECT_FALSE (polling (juce::Desktop::getInstance())) << "nor the desktop's pointer poll";

        c.act (*this);
        if (c.tipStays)
        {
            EXPECT_TRUE (pumpMessagesUntil ([this] { return showing (second.getTooltip()); }, 10000));
            rest();
            EXPECT_TRUE (tips.isResting() && showing (second.getTooltip()));
        }
        else
            EXPECT_TRUE (pumpMessagesUntil ([this] { return ! tipUp(); }, 10000));
        pointOff();
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! tipUp(); }, 10000));
    }
}

} // namespace
} // namespace ravu::ui
