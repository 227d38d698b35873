/*
 * Drives the audio dock inside a plain screen, against the core of a test host that has entered
 * its own room. The fixture builds host, room, screen and dock in that order, and the tests then
 * fold the dock's two panels, change the session directly or feed levels into the host's engine,
 * and read the result back from the dock's widgets. Session calls show at once, while meter data
 * arrives later and has to be waited for.
 */
#include "UiHost.h"

#include "support/Utf8.h"
#include "ui/app/AudioDock.h"
#include "ui/toolkit/PictureCheck.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

/** The lobby or room screen the dock sits in. */
struct Screen : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFFF7F7F7)); }
};

struct DockInARoom : ::testing::Test
{
    DockInARoom()
    {
        // A constructor cannot use ASSERT macros, so failure is kept in this flag and each test
        // asserts it before touching the dock, which stays null in that case.
        inRoom = host.enterOwnRoom (u ("새벽 합주")) && host.core().jamSession() != nullptr;
        if (! inRoom)
            return;
        dock = std::make_unique<AudioDock> (host.core(), *host.core().jamSession());
        screen.setSize (600, 160);
        screen.addAndMakeVisible (*dock);
        // The content sits 34 in from every edge: 34 + 532 + 34 is the screen's 600, and 34 + 92 +
        // 34 its 160.
        dock->setContentBounds ({ 34, 34, 532, 92 });
    }

    test::UiHost host;
    bool inRoom = false;
    Screen screen;
    // Declared last so that it is destroyed first, while the screen and the session it was built
    // on still exist.
    std::unique_ptr<AudioDock> dock;
};

TEST_F (DockInARoom, CardWidthsForEveryFoldState)
{
    ASSERT_TRUE (inRoom);
    ASSERT_EQ (dock->getWidth(), 600);
    // Button widths depend on their text, so the expected meter widths are computed from them.
    // With J at 70, an open send card of 262 leaves 70, which is raised to 84; at 283 it leaves
    // 91.
    const int J = dock->getSendButton().preferredWidth(), K = dock->getMuteAllButton().preferredWidth();
    struct Case
    {
        bool send, monitor;
        int sendWidth, monitorWidth, inputMeter, outputMeter;
    };
    // With either panel open, the two cards and the gap of 9 fill the content width: 262 + 261 + 9
    // and 283 + 240 + 9 are both 532. With both folded, they take only 489.
    const Case cases[] = {
        { true, true, 262, 261, juce::jlimit (84, 150, 262 - J - 122), juce::jlimit (84, 150, 261 - K - 122) },
        { true, false, 283, 240, juce::jlimit (84, 150, 283 - J - 122), 202 },
        { false, true, 240, 283, 202, juce::jlimit (84, 150, 283 - K - 122) },
        { false, false, 240, 240, 202, 202 },
    };
    for (const auto& c : cases)
    {
        // A toggle only flips the state, so it is called just when the panel differs from the
        // wanted one.
        if (dock->isSendOpen() != c.send)
            dock->togglePanel ("send");
        if (dock->isMonitorOpen() != c.monitor)
            dock->togglePanel ("mon");
        EXPECT_EQ (dock->getSendCard().getWidth(), c.sendWidth) << c.send << c.monitor;
        EXPECT_EQ (dock->getMonitorCard().getWidth(), c.monitorWidth) << c.send << c.monitor;
        EXPECT_EQ (dock->getMonitorCard().getX(), 34 + c.sendWidth + 9);
        EXPECT_EQ (dock->getInputBox().getWidth(), c.inputMeter);
        EXPECT_EQ (dock->getOutputBox().getWidth(), c.outputMeter);
        EXPECT_EQ (dock->getSendButton().isVisible(), c.send);
        EXPECT_EQ (dock->getMasterFader().isVisible(), c.monitor);
    }
    // An unknown panel name must change nothing; send is still folded from the last case.
    dock->togglePanel ("other");
    EXPECT_FALSE (dock->isSendOpen());

    // Half-way through a fold the controls keep their size and fade.
    dock->togglePanel ("send");
    const int buttonWidth = dock->getSendButton().getWidth();
    dock->setPanelFold ("send", 0.5);
    EXPECT_EQ (dock->getSendButton().getWidth(), buttonWidth);
    EXPECT_NEAR (dock->getSendButton().getAlpha(), 0.5f, 0.01f); // alpha is kept in 8 bits
    EXPECT_TRUE (dock->getSendFader().isVisible());
    EXPECT_GT (dock->getSendCard().getWidth(), 240);
    EXPECT_LT (dock->getSendCard().getWidth(), 283);
    // A fold below zero counts as fully folded.
    dock->setPanelFold ("send", -1.0);
    EXPECT_EQ (dock->getSendCard().getWidth(), 240);
    EXPECT_FALSE (dock->getSendButton().isVisible());
}

TEST_F (DockInARoom, FollowsTheSessionAndLetsClicksThroughItsMargin)
{
    ASSERT_TRUE (inRoom);
    auto& jam = *host.core().jamSession();
    jam.setSendMuted (true); // as a keyboard shortcut would
    EXPECT_EQ (dock->getSendButton().getButtonText(), u ("송출 재개"));
    jam.setSendMuted (false);
    EXPECT_EQ (dock->getSendButton().getButtonText(), u ("송출 정지"));

    dock->getMuteAllButton().onPress();
    EXPECT_TRUE (jam.isMonitorMuted());
    EXPECT_EQ (dock->getMuteAllButton().getButtonText(), u ("음소거 해제"));
    dock->getMuteAllButton().onPress();
    EXPECT_FALSE (jam.isMonitorMuted());

    // The session's monitor pass reports the audio state a few times a second.
    host.engine().channelCount = 2;
    jam.setSendGainDb (-3.0f);
    EXPECT_TRUE (host.settle ([&] { return dock->getInputBox().meter.channels().size() == 2; }, 10000)) << "a stereo input shows two bars";
    EXPECT_EQ (dock->getSendFader().getValue(), -3.0f);

    EXPECT_FALSE (dock->hitTest (10, 50)) << "the shadow margin lets clicks through";
    // x is 300, inside the gap from 296 to 305, which holds only while both panels are open.
    EXPECT_FALSE (dock->hitTest (34 + 262 + 4, 60)) << "so does the gap";
    EXPECT_TRUE (dock->hitTest (60, 60));

    EXPECT_EQ (dock->getInputBox().getParentComponent(), &screen);
    // The meter boxes are the screen's children, not the dock's, and take the next two indexes in
    // either order.
    const int above = screen.getIndexOfChildComponent (dock.get()) + 1;
    for (auto* box : { &dock->getInputBox(), &dock->getOutputBox() })
        EXPECT_TRUE (screen.getIndexOfChildComponent (box) == above || screen.getIndexOfChildComponent (box) == above + 1)
            << "just above the dock";
    screen.removeChildComponent (dock.get());
    EXPECT_EQ (dock->getInputBox().getParentComponent(), nullptr) << "no parent, no meter boxes";
    Screen other;
    other.setSize (600, 160);
    other.addAndMakeVisible (*dock);
    EXPECT_EQ (dock->getOutputBox().getParentComponent(), &other);
    EXPECT_TRUE (dock->getOutputBox().isVisible());
    // The local screen dies before the fixture's dock, so the dock is detached first.
    other.removeChildComponent (dock.get());
}

TEST_F (DockInARoom, PicturedWithLevels)
{
    ASSERT_TRUE (inRoom);
    auto& engine = host.engine();
    engine.channelCount = 2;
    engine.send[0] = 0.5f;
    engine.send[1] = 0.25f;
    engine.output[0] = engine.output[1] = 0.35f;
    ASSERT_TRUE (host.show (screen, 600, 160));
    const auto metering = [] (const Meter& m, size_t channels)
    {
        // Checked first, since the loop below would accept a meter without channels.
        if (m.channels().size() != channels)
            return false;
        for (const auto& c : m.channels())
            if (c.level <= -59.0f)
                return false;
        return true;
    };
    ASSERT_TRUE (host.settle ([&] { return metering (dock->getInputBox().meter, 2) && metering (dock->getOutputBox().meter, 2); }, 5000));
    test::expectMatchesPicture (host.picture(), "ui/app/references/dock");
    dock.reset();
}

} // namespace
} // namespace ravu::ui
