#include "../app/UiHost.h"

#include "engine/MessagePump.h"
#include "ui/app/AppRoot.h"
#include "ui/selftest/RepaintProbe.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

void pumpFor (int ms)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    test::pumpMessagesUntil ([&] { return juce::Time::getMillisecondCounter() > until; }, ms + 2000);
}

/** Repaints on every tick: a card that followed the meters, or a neighbour of the dock. */
struct RepaintEveryTick : juce::Timer
{
    explicit RepaintEveryTick (std::function<void()> r) : repaint (std::move (r)) { startTimer (20); }
    void timerCallback() override { repaint(); }
    std::function<void()> repaint;
};

/** The dock's meters moving on the test level, in the room screen and floating over the lobby:
    only the meter boxes repaint, no card shadow renders again, a repaint beside the cards is not
    the dock's; a see-through meter box is caught in both, a card that repaints on every tick in
    the room screen, where nothing of the dock may paint. */
TEST (RepaintProbe, AMeterTickRepaintsOnlyTheMeterCells)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    AppRoot root (host.core(), {});
    ASSERT_TRUE (host.show (root, 1280, 800));
    ASSERT_TRUE (host.enterOwnRoom (juce::String::fromUTF8 ("미터 시험")));
    ASSERT_TRUE (host.settle ([&] { return root.audioDock() != nullptr && root.audioDock()->isVisible(); }));
    for (const bool lobby : { false, true })
    {
        SCOPED_TRACE (lobby ? "over the lobby" : "in the room screen");
        root.setJamMinimised (lobby);
        auto& dock = *root.audioDock();
        ASSERT_TRUE (host.settle ([&] { return dock.isVisible() && dock.shadowOpacity() == (lobby ? 1.0f : 0.0f); }));
        pumpFor (500);
        dock.setTestLevel (true);
        pumpFor (300);
        const int shadows = dock.shadowRenderCount (true);
        RepaintProbe probe;
        probe.start ({ dock.getInputBox().getScreenBounds(), dock.getOutputBox().getScreenBounds() });
        pumpFor (1000);
        EXPECT_EQ (probe.meterOnlyFault (dock), juce::String()) << probe.paintedClasses();
        EXPECT_GT (probe.meterPaints(), 9);
        EXPECT_EQ (probe.paintsOf (dock.getSendCard()) + probe.paintsOf (dock.getMonitorCard()), 0);
        EXPECT_EQ (dock.shadowRenderCount (true), shadows) << "the shadow image is rendered once and reused";

        // The screen repainting under the dock's margin, left of its cards, is none of the dock's.
        {
            const auto margin = dock.getBounds().withWidth (16);
            RepaintEveryTick neighbour ([&] { root.repaint (margin); });
            probe.start ({ dock.getInputBox().getScreenBounds(), dock.getOutputBox().getScreenBounds() });
            pumpFor (500);
            EXPECT_EQ (probe.meterOnlyFault (dock), juce::String()) << probe.paintedClasses();
        }

        // A meter box that lets the card under it show through drags the card into its cell.
        dock.getInputBox().setOpaque (false);
        probe.start ({ dock.getInputBox().getScreenBounds(), dock.getOutputBox().getScreenBounds() });
        pumpFor (1000);
        dock.getInputBox().setOpaque (true);
        EXPECT_GT (probe.insideCount(), 0) << probe.paintedClasses();
        EXPECT_NE (probe.meterOnlyFault (dock), juce::String()) << "a see-through meter box is caught";

        if (! lobby)
        {
            RepaintEveryTick faulty ([&] { dock.getSendCard().repaint(); });
            probe.start ({ dock.getInputBox().getScreenBounds(), dock.getOutputBox().getScreenBounds() });
            pumpFor (1000);
            EXPECT_GT (probe.paintsOf (dock.getSendCard()), 9);
            EXPECT_NE (probe.meterOnlyFault (dock), juce::String()) << "a card repainting with the meters is caught";
        }
        dock.setTestLevel (false);
    }
}

} // namespace
} // namespace ravu::ui
