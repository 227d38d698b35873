/*
 * Feeds hand-made mouse events straight into the caption buttons' handlers and checks the
 * callbacks, hit areas, tooltips and glyph colours that result. A fixture wires the three
 * callbacks to counters, and its press helper plays a whole click so that a test only gives the
 * two x positions. The last test paints a column of button states and the traffic lights into one
 * image, checks single pixels of it and then compares the whole with a reference picture.
 */
#include "PictureCheck.h"
#include "UiTesting.h"

#include "ui/toolkit/MacTrafficLights.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/WinCaptionButtons.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

juce::MouseEvent mouseAt (juce::Component& c, int x, int y)
{
    // Position and press position are the same point in the component's own coordinates, and the
    // modifiers are empty. A handler therefore sees no drag distance and no held button in the
    // event, and has to remember the press itself.
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), { (float) x, (float) y }, {}, 0.0f, 0.0f, 0.0f,
             0.0f, 0.0f, &c, &c, now, { (float) x, (float) y }, now, 1, false };
}

/** Caption buttons counting their callbacks. */
struct CaptionFixture : ::testing::Test
{
    CaptionFixture()
    {
        // The width makes three buttons of 46 pixels: x 0 to 45, 46 to 91 and 92 to 137.
        buttons.setBounds (0, 0, 138, 51);
        buttons.onMinimise = [this] { ++calls[0]; };
        buttons.onMaximise = [this] { ++calls[1]; };
        buttons.onClose = [this] { ++calls[2]; };
    }

    // Both points lie at y 20, inside the 51-pixel height, so only x decides which button is hit.
    void press (int downX, int upX)
    {
        buttons.mouseEnter (mouseAt (buttons, downX, 20));
        buttons.mouseDown (mouseAt (buttons, downX, 20));
        buttons.mouseDrag (mouseAt (buttons, upX, 20));
        buttons.mouseUp (mouseAt (buttons, upX, 20));
    }

    WinCaptionButtons buttons;
    // Indexed like the buttons from left to right: 0 minimise, 1 maximise, 2 close.
    int calls[3] = {};
};

TEST_F (CaptionFixture, ReleaseOverThePressedButtonRunsItsCallback)
{
    struct Case
    {
        int downX, upX, minimise, maximise, close;
    };
    const Case cases[] = {
        { 10, 20, 1, 0, 0 },  // minimise
        { 50, 91, 0, 1, 0 },  // maximise
        { 137, 100, 0, 0, 1 }, // close
        { 10, 60, 0, 0, 0 },  // dragged onto another button
        { 100, 300, 0, 0, 0 }, // released outside
    };
    for (const auto& c : cases)
    {
        // All rows share one fixture, so counts left from the row before would spoil the next.
        std::fill (std::begin (calls), std::end (calls), 0);
        press (c.downX, c.upX);
        EXPECT_EQ (calls[0], c.minimise) << c.downX << " -> " << c.upX;
        EXPECT_EQ (calls[1], c.maximise) << c.downX << " -> " << c.upX;
        EXPECT_EQ (calls[2], c.close) << c.downX << " -> " << c.upX;
    }

    // Pressed, dragged off and back: still the same button.
    std::fill (std::begin (calls), std::end (calls), 0);
    buttons.mouseDown (mouseAt (buttons, 10, 20));
    buttons.mouseDrag (mouseAt (buttons, 120, 20));
    // At x 120 the pointer is over button 2 while button 0 is held, so button 0 drops its pressed
    // colour until the pointer returns.
    EXPECT_EQ (buttons.glyphColourFor (0), juce::Colour (0x00FFFFFFu));
    buttons.mouseDrag (mouseAt (buttons, 12, 20));
    EXPECT_EQ (buttons.glyphColourFor (0), palette::line);
    buttons.mouseUp (mouseAt (buttons, 12, 20));
    EXPECT_EQ (calls[0], 1);
}

TEST_F (CaptionFixture, CallbackMayDestroyItself)
{
    // The increment runs after the assignment has cleared the member and still reads the captured
    // this, so the click has to run a callable that outlives that assignment.
    buttons.onClose = [this] { buttons.onClose = nullptr; ++calls[2]; };
    press (120, 120);
    EXPECT_EQ (calls[2], 1);
}

TEST_F (CaptionFixture, HitsTooltipsAndTheFramesMaximiseState)
{
    EXPECT_EQ (buttons.buttonAt ({ 137, 0 }), 2);
    EXPECT_EQ (buttons.buttonAt ({ 138, 0 }), -1);
    EXPECT_EQ (buttons.buttonAt ({ 45, 50 }), 0);
    // This fails on y alone: x 46 belongs to button 1, but the last row is y 50.
    EXPECT_EQ (buttons.buttonAt ({ 46, 51 }), -1);

    const char* const tips[] = { "최소화", "최대화", "닫기" };
    for (int i = 0; i < 3; ++i)
    {
        // The x values are 5, 51 and 97, one inside each button.
        buttons.mouseMove (mouseAt (buttons, 46 * i + 5, 5));
        EXPECT_EQ (buttons.getTooltip(), juce::String::fromUTF8 (tips[i]));
    }
    buttons.setWindowState (true, true);
    buttons.mouseMove (mouseAt (buttons, 50, 5));
    EXPECT_EQ (buttons.getTooltip(), juce::String::fromUTF8 ("이전 크기로"));
    // Ends the hover, which the maximise state checks below depend on.
    buttons.mouseExit (mouseAt (buttons, 500, 5));
    EXPECT_EQ (buttons.getTooltip(), juce::String());

    // The frame's view of the maximise button wins while the component sees no mouse.
    buttons.setMaximiseButtonState (1);
    EXPECT_EQ (buttons.glyphColourFor (1), palette::fill);
    buttons.setMaximiseButtonState (2);
    EXPECT_EQ (buttons.glyphColourFor (1), palette::line);
    buttons.setMaximiseButtonState (0);
    EXPECT_EQ (buttons.glyphColourFor (1), juce::Colour (0x00FFFFFFu));

    EXPECT_TRUE (WindowChromeView::create (1)->isWindowsStyle());
    EXPECT_EQ (WindowChromeView::create (1)->captionReserve(), 150);
    EXPECT_FALSE (WindowChromeView::create (2)->isWindowsStyle());
    buttons.placeWithin ({ 100, 4, 600, 60 });
    // The right edges meet: 100 + 600 - 138 = 562. The top stays at 4 and the size is unchanged.
    EXPECT_EQ (buttons.getBounds(), juce::Rectangle<int> (562, 4, 138, 51));
}

/** Each row one state: rest, minimise hovered, maximise pressed, close hovered, close pressed,
    close hovered in an inactive window, maximised. Then the simulated traffic lights. */
TEST_F (CaptionFixture, ButtonStatesPicture)
{
    struct Row
    {
        bool maximised, active;
        // A negative x means that the event is not sent for that row.
        int hoverX, downX;
    };
    const Row rows[] = {
        { false, true, -1, -1 }, { false, true, 10, -1 }, { false, true, -1, 60 }, { false, true, 120, -1 },
        { false, true, -1, 120 }, { false, false, 120, -1 }, { true, true, -1, -1 },
    };
    MacTrafficLights lights;
    lights.setBounds (0, 0, 91, 52);
    lights.setSimulated (true);
    const int rowCount = (int) std::size (rows);
    const auto picture = test::paintImage (138, 51 * rowCount + 52, [&] (juce::Graphics& g)
    {
        for (int i = 0; i < rowCount; ++i)
        {
            // A new component for each row keeps hover and press from carrying over.
            WinCaptionButtons b;
            b.setBounds (0, 0, 138, 51);
            b.setWindowState (rows[i].maximised, rows[i].active);
            if (rows[i].hoverX >= 0)
                b.mouseMove (mouseAt (b, rows[i].hoverX, 20));
            if (rows[i].downX >= 0)
                b.mouseDown (mouseAt (b, rows[i].downX, 20));
            // Origins add up, so each row's shift is undone before the next; the lights below then
            // start from the image's own origin too.
            const juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (0, 51 * i);
            b.paintEntireComponent (g, false);
        }
        g.setOrigin (0, 51 * rowCount);
        lights.paintEntireComponent (g, false);
    });

    // The close glyph is white only on its red background.
    const int glyphX = 92 + 18 + 4, glyphY = 21 + 4; // on the cross's diagonal
    // Row 3 is close hovered. Green tells the white glyph from the red behind it, while the next
    // check uses low red to show that the glyph at rest is not white.
    EXPECT_GT (picture.getPixelAt (glyphX, 51 * 3 + glyphY).getGreen(), 150);
    EXPECT_LT (picture.getPixelAt (glyphX, glyphY).getRed(), 120);
    // Row 5 is the inactive window: hovering still gives close its full background, read near the
    // button's corner, away from the glyph.
    EXPECT_EQ (picture.getPixelAt (92 + 2, 51 * 5 + 2), palette::closeHover);
    test::expectMatchesPicture (picture, "ui/toolkit/references/caption-buttons");
}

} // namespace
} // namespace ravu::ui
