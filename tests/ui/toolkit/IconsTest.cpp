/*
 * Draws icons into small images and measures the ink they leave: where it lies, its colour, and
 * how rotation and transparency change it. The lookups beside the drawing, from review tags to
 * icons and from part names to labels, are checked with known and unknown keys, and the
 * reduced-motion switch is read from the environment.
 */
#include "ui/toolkit/Icons.h"

#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

namespace
{

namespace ui = ravu::ui;
using ravu::test::inkOf;
using ravu::test::paintImage;

TEST (IconsTest, EveryIconDrawsInsideItsAreaInTheColour)
{
    for (int id = 0; id <= (int) ui::Icon::alert; ++id)
    {
        const auto icon = (ui::Icon) id;
        ASSERT_NE (ui::iconDrawable (icon, juce::Colours::red), nullptr) << id;
        const auto image = paintImage (40, 40, [&] (juce::Graphics& g)
        {
            ui::drawIcon (g, icon, { 8, 8, 24, 24 }, juce::Colours::red);
        });
        const auto ink = inkOf (image);
        EXPECT_GT (ink.pixels, 10) << id;
        // The area spans 8 to 32; the box allowed here spans 6 to 34, so edges may spill by 2 px.
        EXPECT_TRUE (juce::Rectangle<int> (6, 6, 28, 28).contains (ink.bounds)) << id << " " << ink.bounds.toString();
        const auto centre = image.getPixelAt (ink.bounds.getCentreX(), ink.bounds.getCentreY());
        bool red = false;
        // The centre of an outline icon can be empty, so the whole ink box is searched for one
        // clearly red pixel; the centre's colour serves just the failure message.
        for (int y = ink.bounds.getY(); y < ink.bounds.getBottom() && ! red; ++y)
            for (int x = ink.bounds.getX(); x < ink.bounds.getRight() && ! red; ++x)
                red = image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getGreen() < 60;
        EXPECT_TRUE (red) << id << " " << centre.toString();
    }
}

TEST (IconsTest, CacheRotationAlphaAndUnknownIds)
{
    // These compare the drawables' identity: another colour needs its own drawable, while the same
    // icon and colour must give the cached one again.
    EXPECT_NE (ui::iconDrawable (ui::Icon::plus, juce::Colours::red), ui::iconDrawable (ui::Icon::plus, juce::Colours::blue));
    EXPECT_EQ (ui::iconDrawable (ui::Icon::plus, juce::Colours::red), ui::iconDrawable (ui::Icon::plus, juce::Colours::red));

    const auto down = inkOf (paintImage (24, 24, [] (juce::Graphics& g)
    {
        ui::drawIcon (g, ui::Icon::chevronDownSmall, { 0, 0, 24, 24 }, juce::Colours::black);
    })).bounds;
    const auto up = inkOf (paintImage (24, 24, [] (juce::Graphics& g)
    {
        ui::drawIcon (g, ui::Icon::chevronDownSmall, { 0, 0, 24, 24 }, juce::Colours::black, juce::MathConstants<float>::pi);
    })).bounds;
    // A half turn about the centre of the 24 px area sends row y to 24 - y, so ink that ended at
    // 15 now starts at 9.
    EXPECT_EQ (up.getY(), 24 - down.getBottom());

    const auto half = paintImage (24, 24, [] (juce::Graphics& g)
    {
        ui::drawIcon (g, ui::Icon::more, { 0, 0, 24, 24 }, juce::Colour (0x80000000));
    });
    // Alpha 0x80 is 128 of 255, so black over white leaves a brightness of about 0.498; a lost
    // alpha would read 0.
    EXPECT_NEAR (half.getPixelAt (12, 12).getBrightness(), 0.5f, 0.05f) << half.getPixelAt (12, 12).toString();

    EXPECT_EQ (inkOf (paintImage (24, 24, [] (juce::Graphics& g)
    {
        ui::drawIcon (g, (ui::Icon) 56, { 0, 0, 24, 24 }, juce::Colours::black);
    })).pixels, 0);
}

TEST (IconsTest, ReviewTagsPartsAndSprout)
{
    EXPECT_EQ (ui::reviewTagIcon ("kind"), ui::Icon::heart);
    EXPECT_EQ (ui::reviewTagIcon ("leaves_silently"), ui::Icon::signOut);
    // Tags match by exact case, and an unknown one yields no icon, whereas the unknown part below
    // still gets a catch-all label.
    EXPECT_FALSE (ui::reviewTagIcon ("Kind").has_value());
    EXPECT_EQ (ui::partLabel ("keys"), juce::String::fromUTF8 ("키보드"));
    EXPECT_EQ (ui::partLabel ("piano"), juce::String::fromUTF8 ("그 외"));

    const auto image = ui::renderSproutImage (24, true);
    EXPECT_EQ (image.getWidth(), 24);
    EXPECT_FALSE (ui::sproutMarkBox().isEmpty());

    const auto ink = inkOf (paintImage (48, 48, [] (juce::Graphics& g)
    {
        // Scaled by 1.5, the area from 4 to 20 becomes 6 to 30, which is the box the ink is held
        // to.
        g.addTransform (juce::AffineTransform::scale (1.5f));
        ui::drawSproutMark (g, { 4, 4, 16, 16 });
    }));
    EXPECT_GT (ink.pixels, 20);
    EXPECT_TRUE (juce::Rectangle<int> (6, 6, 24, 24).contains (ink.bounds)) << ink.bounds.toString();
}

TEST (IconsTest, ReducedMotionFromTheEnvironment)
{
    ::setenv ("RAVU_REDUCE_MOTION", "1", 1);
    // EXPECT lets the test go on after a failure, so the variable is still removed and does not
    // leak into later tests.
    EXPECT_TRUE (ui::prefersReducedMotion());
    ::unsetenv ("RAVU_REDUCE_MOTION");
}

} // namespace
