/*
 * Runs modals through opening, pinning and closing on a clock moved by hand, while real messages
 * let the animation's timer notice the new time. Closing hands the fade to a separate ghost
 * component in the parent, so the modal itself can be deleted at once. The tests therefore check
 * three things: the frame a modal reports, the ghost's presence, and pixels of snapshots where the
 * dimming has to be seen. The last part checks that a window's frame darkens together with its
 * content.
 */
#include "AnimationTesting.h"
#include "engine/MessagePump.h"

#include "ui/toolkit/CubicBezier.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/ModalBase.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PictureCheck.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using test::pumpMessagesUntil;

// The fixed card spans 100 to 300 by 80 to 200. Pixel tests rely on this: 10, 10 shows the
// backdrop alone and 200, 140 is the middle of the blue card.
struct TestModal : ModalBase
{
    juce::Rectangle<int> cardBounds() const override { return { 100, 80, 200, 120 }; }
    void paintCard (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::blue);
        g.fillRect (cardBounds());
    }
};

// Exact equality is intended: with the clock set by hand, the modal and openFrameAt work from the
// same time and must agree to the last bit.
void expectFrame (const ModalBase::AnimFrame& actual, const ModalBase::AnimFrame& expected)
{
    EXPECT_EQ (actual.opacity, expected.opacity);
    EXPECT_EQ (actual.motion, expected.motion);
    EXPECT_EQ (actual.offset, expected.offset);
    EXPECT_EQ (actual.scale, expected.scale);
}

/** A parent window on the test's display with modals opened in it on a hand-driven clock. */
struct ModalFixture : ::testing::Test
{
    ModalFixture()
    {
        parent.setBounds (50, 50, 400, 300);
        parent.addToDesktop (0);
        parent.setVisible (true);
        pumpMessagesUntil ([this] { return parent.isShowing(); }, 5000);
    }

    // The caller owns the modal. The parent holds a mere pointer, so resetting the result also
    // takes the modal out of the parent.
    std::unique_ptr<TestModal> open()
    {
        auto modal = std::make_unique<TestModal>();
        modal->setBounds (parent.getLocalBounds());
        parent.addAndMakeVisible (*modal);
        return modal;
    }

    /** Lets the animation's timer take a step at the clock's current time. */
    void step (const ModalBase& modal, float motionAbove)
    {
        // The timer still fires in real time, so this waits until motion passes the given value or
        // the animation ends. A timeout is not reported here; the caller's check of the frame
        // catches it.
        pumpMessagesUntil ([&] { return modal.currentFrame().motion > motionAbove || ! modal.isAnimating(); }, 5000);
    }

    juce::Component* ghost() { return parent.findChildWithID (ModalBase::ghostId); }

    // Declared before the parent, so the clock is in place first and goes last.
    test::ManualAnimationClock clock;
    juce::Component parent;
};

TEST_F (ModalFixture, OpensThroughItsFramesToRest)
{
    ASSERT_TRUE (parent.isShowing());
    auto modal = open();
    EXPECT_TRUE (modal->isAnimating());
    // The fields are opacity, motion, offset and scale: the card starts transparent, 8 px off its
    // place and at 98 percent of its size.
    expectFrame (modal->currentFrame(), { 0.0f, 0.0f, 8.0f, 0.98f });

    clock.advance (120.0);
    step (*modal, 0.0f);
    expectFrame (modal->currentFrame(), ModalBase::openFrameAt (120.0));
    EXPECT_FALSE (modal->findChildWithID (ModalBase::layerId)->getTransform().isIdentity());

    // Now 240 ms in total have passed, enough to finish the opening.
    clock.advance (120.0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! modal->isAnimating(); }, 5000));
    // A default-constructed frame is the rest state.
    expectFrame (modal->currentFrame(), {});
    // The layer must drop its transform at rest, not keep one that merely comes close to identity.
    EXPECT_TRUE (modal->findChildWithID (ModalBase::layerId)->getTransform().isIdentity());
}

TEST_F (ModalFixture, ContentMovesIntoTheCardLayer)
{
    auto modal = open();
    juce::Component shown, hidden;
    modal->addAndMakeVisible (shown);
    modal->addChildComponent (hidden);
    auto* layer = modal->findChildWithID (ModalBase::layerId);
    // Children added to the modal are moved into its layer, so they fade and move with the card.
    // The move has to keep their visibility, and the layer stays the modal's one direct child.
    EXPECT_EQ (shown.getParentComponent(), layer);
    EXPECT_EQ (hidden.getParentComponent(), layer);
    EXPECT_TRUE (shown.isVisible());
    EXPECT_FALSE (hidden.isVisible());
    EXPECT_EQ (modal->getNumChildComponents(), 1);
}

TEST_F (ModalFixture, PinFreezesAndReleaseContinuesFromThePin)
{
    auto modal = open();
    modal->pinAnimationAt (60.0);
    expectFrame (modal->currentFrame(), ModalBase::openFrameAt (60.0));
    // Far longer than the opening takes, so an animation that was not really pinned would be
    // finished by the next check.
    clock.advance (500.0);
    pumpMessagesUntil ([] { return false; }, 50);
    expectFrame (modal->currentFrame(), ModalBase::openFrameAt (60.0));

    // A negative time releases the pin. The 500 ms spent pinned do not count: 60 plus the 30 that
    // follow gives the frame at 90.
    modal->pinAnimationAt (-1.0);
    clock.advance (30.0);
    // No message has run since the clock moved, so this is still the pinned frame's motion, the
    // value step has to see exceeded.
    const float pinned = modal->currentFrame().motion;
    step (*modal, pinned);
    expectFrame (modal->currentFrame(), ModalBase::openFrameAt (90.0));
}

TEST_F (ModalFixture, ClosingMidOpeningFadesOutFromTheFrameReached)
{
    auto modal = open();
    clock.advance (60.0);
    step (*modal, 0.0f);
    const auto reached = modal->currentFrame();
    // Makes sure the modal is caught partway; at 0 or 1 the check of the ghost's starting opacity
    // would prove little.
    ASSERT_GT (reached.opacity, 0.0f);
    ASSERT_LT (reached.opacity, 1.0f);

    ModalBase::closeAnimated (*modal);
    // The modal turns invisible at once, though in its resting place, since the ghost takes over
    // the picture.
    expectFrame (modal->currentFrame(), { 0.0f, 1.0f, 0.0f, 1.0f });
    ASSERT_NE (ghost(), nullptr);
    // Directly above the modal in the stacking order, so the ghost covers what the modal covered
    // and nothing that lay over it.
    EXPECT_EQ (parent.getIndexOfChildComponent (ghost()), parent.getIndexOfChildComponent (modal.get()) + 1);
    // The ghost must not need the modal from here on; the snapshots below are taken after its
    // deletion.
    modal.reset();

    // The ghost's backdrop starts at the opacity the opening had reached.
    const auto picture = parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f);
    EXPECT_NEAR (picture.getPixelAt (10, 10).getAlpha(), palette::scrim.getAlpha() * reached.opacity, 2.0f);
    EXPECT_GT (picture.getPixelAt (200, 140).getBlue(), 0); // the card's snapshot

    clock.advance (180.0);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ghost() == nullptr; }, 5000));
}

TEST_F (ModalFixture, TheBackdropFadesOutOnItsCurveAndIsGoneAfter180Ms)
{
    auto modal = open();
    clock.advance (500.0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! modal->isAnimating(); }, 5000));
    ModalBase::closeAnimated (*modal);
    modal.reset();
    ASSERT_NE (ghost(), nullptr);

    // The dim at each moment, read from the screen's picture: the scrim times what the ease-in
    // curve (0.42, 0) (1, 1) leaves of it.
    const CubicBezier fade { 0.42, 0.0, 1.0, 1.0 };
    // The list holds times since closing, while the clock takes steps, so each pass advances by
    // the difference.
    double at = 0.0;
    for (const double t : { 0.0, 30.0, 60.0, 90.0, 120.0, 150.0, 175.0 })
    {
        clock.advance (t - at);
        at = t;
        // No messages run between moving the clock and this picture, so the ghost has to work out
        // its opacity from the clock as it paints.
        const auto picture = parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f);
        const double left = 1.0 - fade.ease (t / 180.0);
        EXPECT_NEAR (picture.getPixelAt (10, 10).getAlpha(), palette::scrim.getAlpha() * left, 1.5) << t << " ms";
        // With little alpha left, a pixel's colour is too coarse to compare, so once a tenth or
        // less remains the tolerance of 255 accepts whatever red is there.
        EXPECT_NEAR (picture.getPixelAt (10, 10).getRed(), palette::scrim.getRed(), left > 0.1 ? 3 : 255) << t << " ms";
    }
    clock.advance (180.0 - at);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ghost() == nullptr; }, 5000));
    EXPECT_EQ (parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f).getPixelAt (10, 10).getAlpha(), 0);
}

TEST_F (ModalFixture, NoCloseAnimationWhereNoneIsWanted)
{
    {
        // Each case has its own block, so its modal is gone before the next one looks for a ghost.
        auto hiddenModal = open();
        hiddenModal->setVisible (false);
        ModalBase::closeAnimated (*hiddenModal);
        EXPECT_EQ (ghost(), nullptr);
    }
    {
        // The wish for no animation is read from the parent's properties, and it is removed again
        // for the cases below.
        parent.getProperties().set (ModalBase::noCloseAnimationProperty, true);
        auto modal = open();
        ModalBase::closeAnimated (*modal);
        EXPECT_EQ (ghost(), nullptr);
        parent.getProperties().remove (ModalBase::noCloseAnimationProperty);
    }
    TestModal orphan;
    // Without a parent there is no place for a ghost; the call simply has to return.
    ModalBase::closeAnimated (orphan);

    // Created before the modal opens, because the setting is needed at opening as well as at
    // closing.
    const test::ScopedReducedMotion reduced;
    auto modal = open();
    EXPECT_FALSE (modal->isAnimating()); // shown complete at once
    expectFrame (modal->currentFrame(), {});
    ModalBase::closeAnimated (*modal);
    EXPECT_EQ (ghost(), nullptr);
}

TEST (ModalCloseGhost, OneStillPlayingWhenItsWindowGoesIsFreedWithTheFrameworksTeardown)
{
    test::ManualAnimationClock clock;
    auto window = std::make_unique<juce::Component>();
    window->setBounds (50, 50, 400, 300);
    window->addToDesktop (0);
    window->setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window->isShowing(); }, 5000));
    // Becomes null when the component is deleted, which is how the test can tell that the ghost
    // was freed.
    juce::Component::SafePointer<juce::Component> ghost;
    {
        TestModal modal;
        modal.setBounds (window->getLocalBounds());
        window->addAndMakeVisible (modal);
        ModalBase::closeAnimated (modal);
        ghost = window->findChildWithID (ModalBase::ghostId);
    }
    ASSERT_NE (ghost.getComponent(), nullptr);

    // The program quits while the dialog fades: its window goes, and no message runs after that.
    window.reset();
    // A juce::Component does not delete its children, so the ghost outlives its window. With no
    // more messages to end its fade, this teardown is what has to free it.
    juce::DeletedAtShutdown::deleteAll();
    EXPECT_EQ (ghost.getComponent(), nullptr);
}

/** A resizable window on the test's display, in the program's look, with a white content and
    a modal over all of it on a hand-driven clock. */
struct FramedWindow
{
    FramedWindow()
    {
        window.setLookAndFeel (&lookAndFeel);
        window.setResizable (true, false);
        content.setOpaque (true);
        content.setSize (400, 300);
        // The content is a member, so the window must not own it; true makes the window size
        // itself around the 400 by 300 content.
        window.setContentNonOwned (&content, true);
        window.setTopLeftPosition (60, 60);
        window.addToDesktop();
        window.setVisible (true);
        pumpMessagesUntil ([this] { return content.isShowing(); }, 5000);
    }

    ~FramedWindow() { window.setLookAndFeel (nullptr); }

    /** The frame's pixel beside the content's left edge, and the content's pixel just inside it. */
    std::pair<juce::Colour, juce::Colour> frameAndContent()
    {
        const auto picture = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        // Three pixels inside the content at half its height, well left of the card at x 100, so
        // both samples show backdrop alone.
        const auto inside = window.getLocalPoint (&content, juce::Point<int> (3, 150));
        return { picture.getPixelAt (1, inside.y), picture.getPixelAt (inside.x, inside.y) };
    }

    struct White : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
    };

    test::ManualAnimationClock clock;
    ui::LookAndFeel lookAndFeel;
    // False keeps the window off the desktop at first, so the constructor can set the look and
    // resizing before it appears.
    juce::ResizableWindow window { "frame", juce::Colours::white, false };
    White content;
};

TEST (ModalFrame, TheWindowFrameDimsWithTheContent)
{
    FramedWindow framed;
    ASSERT_TRUE (framed.content.isShowing());
    // The sample at x 1 lies on the frame just because the border is 4 px wide.
    ASSERT_EQ (framed.window.getBorderThickness().getLeft(), 4);
    EXPECT_EQ (framed.frameAndContent().first, juce::Colours::white);

    auto modal = std::make_unique<TestModal>();
    modal->setBounds (framed.content.getLocalBounds());
    framed.content.addAndMakeVisible (*modal);
    // Compares frame and content with a tolerance of 2 and returns the content's colour, so a
    // caller can also check that it darkened.
    const auto sameShade = [&] (const char* when) {
        const auto [frame, content] = framed.frameAndContent();
        EXPECT_FALSE (test::pixelsDiffer (frame, content, 2)) << when << ": frame " << frame.toDisplayString (true)
                                                               << ", content " << content.toDisplayString (true);
        return content;
    };

    framed.clock.advance (60.0);
    pumpMessagesUntil ([&] { return modal->currentFrame().opacity > 0.0f; }, 5000);
    sameShade ("opening");
    framed.clock.advance (500.0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! modal->isAnimating(); }, 5000));
    // Equal shades alone would also hold if neither had dimmed, so the content must no longer be
    // white.
    EXPECT_NE (sameShade ("open"), juce::Colours::white);

    ModalBase::closeAnimated (*modal);
    modal.reset();
    // A third of the 180 ms fade, so the frame has to follow the ghost while it is still partly
    // dark.
    framed.clock.advance (60.0);
    sameShade ("closing");
    framed.clock.advance (500.0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return framed.content.findChildWithID (ModalBase::ghostId) == nullptr; }, 5000));
    EXPECT_EQ (framed.frameAndContent().first, juce::Colours::white) << "the frame is bright again once the dialog is gone";
}

} // namespace
} // namespace ravu::ui
