/*
 * Checks the geometry and drawing of the surfaces that hold content: hairlines, shadows, popovers,
 * cards, modals, their footers and the rounded corners of content cards. Drawing is tested by
 * painting into images and reading single pixels, and the shadow caches by their render counts.
 * Layout is tested with exact rectangles whose sums spell out margins, borders and headers, so
 * changing one of those measures in the toolkit means changing the sums here.
 */
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Card.h"
#include "ui/toolkit/ContentCard.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/ModalFooter.h"
#include "ui/toolkit/PixelSnap.h"
#include "ui/toolkit/Popover.h"
#include "ui/toolkit/SurfaceShadow.h"
#include "ui/toolkit/WideShadow.h"

#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

namespace
{

namespace ui = ravu::ui;
using ravu::test::click;

/** The rows of column x that are not white, drawn at a display scale. */
std::vector<int> inkedRows (float scale, const std::function<void (juce::Graphics&, juce::Component&)>& draw, int x)
{
    // At scale 2 this component covers exactly the 80 by 80 pixels of the image; at the smaller
    // scales it covers less.
    juce::Component component;
    component.setSize (40, 40);
    // A software image is drawn by JUCE's own renderer and not by the platform's, so the exact
    // colour checks see the same rasteriser everywhere.
    juce::Image image (juce::Image::ARGB, 80, 80, true, juce::SoftwareImageType());
    {
        // The inner block ends the graphics context before the pixels are read, so all drawing has
        // reached the image by then.
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        // Set after the background is filled, so the white covers the whole image whatever the
        // scale.
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setColour (juce::Colours::black);
        draw (g, component);
    }
    std::vector<int> rows;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y) != juce::Colours::white)
        {
            rows.push_back (y);
            // A line placed between two pixel rows would be blended into grey on both, and this
            // would fail for each of them.
            EXPECT_EQ (image.getPixelAt (x, y), juce::Colours::black) << "a hairline covers whole pixels";
        }
    return rows;
}

TEST (HairlineTest, OnePhysicalPixelAtFractionalScalesAndFloorOfTheScaleAbove)
{
    // The position is rounded to the nearest physical row and the thickness is the scale rounded
    // down. At 1.5, y 5.2 becomes 7.8 and so row 8, one row thick; at 2 it becomes 10.4 and so
    // rows 10 and 11.
    const auto hline = [] (juce::Graphics& g, juce::Component& c) { ui::drawHLine (g, c, 0.0f, 5.2f, 30.0f); };
    EXPECT_EQ (inkedRows (1.0f, hline, 10), (std::vector<int> { 5 }));
    EXPECT_EQ (inkedRows (1.5f, hline, 10), (std::vector<int> { 8 }));
    EXPECT_EQ (inkedRows (2.0f, hline, 10), (std::vector<int> { 10, 11 }));
    EXPECT_EQ (inkedRows (1.25f, [] (juce::Graphics& g, juce::Component& c) { ui::fillRectSnapped (g, c, { 0, 5, 30, 3 }); }, 10),
               (std::vector<int> { 6 }));
    // At 1.5 this line runs from pixel 15 to 15.3. Both ends snap to 15, so nothing is left to
    // draw, not even in column 15.
    EXPECT_TRUE (inkedRows (1.5f, [] (juce::Graphics& g, juce::Component& c) { ui::drawHLine (g, c, 10.0f, 5.0f, 0.2f); }, 15).empty());
}

TEST (SurfaceShadowTest, RendersOncePerSizeAndScaleAndNothingForEmptySurfaces)
{
    juce::Component component;
    component.setSize (300, 200);
    ui::SurfaceShadow shadow;
    const auto paint = [&] (juce::Rectangle<float> area)
    {
        ravu::test::paintImage (300, 200, [&] (juce::Graphics& g) { shadow.drawDefault (g, component, area); });
    };
    // A surface without width or without height draws no shadow and must not count as a render.
    paint ({ 40, 40, 0, 50 });
    paint ({ 40, 40, 50, 0 });
    EXPECT_EQ (shadow.renderCount(), 0);
    EXPECT_FALSE (ui::SurfaceShadow::render (0.0f, 10.0f, 1.0f).isValid());

    // The second draw of the same size reuses the first image; a different width needs a new one.
    paint ({ 40, 40, 100, 50 });
    paint ({ 40, 40, 100, 50 });
    EXPECT_EQ (shadow.renderCount(), 1);
    paint ({ 40, 40, 120, 50 });
    EXPECT_EQ (shadow.renderCount(), 2);

    const auto image = ui::SurfaceShadow::render (100.0f, 50.0f, 1.0f);
    // The shadow image reaches 34 px beyond the surface on each side, 68 in all.
    EXPECT_EQ (image.getWidth(), 100 + 68);
    EXPECT_EQ (image.getHeight(), 50 + 68);
    // Column 84 is the middle of the surface, 34 + 50. The two rows lie 4 px below its bottom edge
    // and 4 px above its top edge, so only the downward offset can make them differ.
    const auto below = image.getPixelAt (84, 34 + 50 + 4).getAlpha();
    const auto above = image.getPixelAt (84, 34 - 4).getAlpha();
    EXPECT_GT (below, above) << "the shadow falls downwards";
    // The shadow has to fade out fully within the margin, or its image would end in a visible
    // edge.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (SurfaceShadowTest, SmallDeviationsLeaveTheLayerUnblurredAndBlurKeepsTheSum)
{
    std::vector<float> pixels (25, 0.0f);
    // Index 12 is the centre of the 5 by 5 layer. With a deviation this small the values must come
    // back exactly equal, not just close.
    pixels[12] = 1.0f;
    auto unblurred = pixels;
    ui::SurfaceShadow::gaussianBlur (unblurred, 5, 5, 0.19f);
    EXPECT_EQ (unblurred, pixels);

    std::vector<float> wide (41 * 41, 0.0f);
    // The single bright pixel lies 20 px from every edge, more than six deviations of 3, so
    // practically nothing spreads past the border and the sum can stay at 1.
    wide[20 * 41 + 20] = 1.0f;
    ui::SurfaceShadow::gaussianBlur (wide, 41, 41, 3.0f);
    float sum = 0.0f;
    for (auto v : wide)
        sum += v;
    EXPECT_NEAR (sum, 1.0f, 1e-4f);
    EXPECT_GT (wide[20 * 41 + 20], wide[20 * 41 + 24]);
    EXPECT_NEAR (wide[20 * 41 + 16], wide[20 * 41 + 24], 1e-6f) << "symmetric";
}

TEST (WideShadowTest, RendersOncePerHeightAndStretchesTheMiddle)
{
    juce::Component component;
    component.setSize (600, 200);
    ui::WideShadow shadow;
    const auto paint = [&] (juce::Rectangle<float> area)
    {
        return ravu::test::paintImage (600, 200, [&] (juce::Graphics& g) { shadow.draw (g, component, area, 1.0f); });
    };
    // This first picture is kept to compare with later ones, drawn after other sizes have passed
    // through the same shadow.
    const auto wide = paint ({ 50, 50, 500, 60 });
    paint ({ 50, 50, 300, 60 });
    EXPECT_EQ (shadow.renderCount(), 1) << "the width does not matter";
    paint ({ 50, 50, 300, 70 });
    EXPECT_EQ (shadow.renderCount(), 2);

    // Returning to height 60 after 70 must give the same picture as the first time.
    const auto reference = paint ({ 50, 50, 500, 60 });
    // Row 118 is 8 px below the surface, which ends at 110.
    EXPECT_EQ (wide.getPixelAt (300, 118), reference.getPixelAt (300, 118));
    EXPECT_NE (wide.getPixelAt (300, 118), juce::Colours::white) << "the stretched middle casts a shadow";
    EXPECT_EQ (wide.getPixelAt (300, 118), wide.getPixelAt (120, 118)) << "the middle is one column repeated";

    const auto narrow = paint ({ 50, 50, 60, 60 });
    // The last two draws, 500 and 60 wide at the same height, add just one render between them.
    EXPECT_EQ (shadow.renderCount(), 3);
    // The shadow is drawn around the surface and not under it: the centre stays white while a
    // point 6 px below the bottom edge does not.
    EXPECT_EQ (narrow.getPixelAt (80, 80), juce::Colours::white) << "the surface itself is left alone";
    EXPECT_NE (narrow.getPixelAt (80, 116), juce::Colours::white);
    EXPECT_EQ (paint ({ 50, 50, 500, 60 }).getPixelAt (300, 118), reference.getPixelAt (300, 118));
    ui::WideShadow unused;
    // With 0 as the last argument nothing would show, so nothing may be rendered either.
    ravu::test::paintImage (10, 10, [&] (juce::Graphics& g) { unused.draw (g, component, { 0, 0, 500, 60 }, 0.0f); });
    EXPECT_EQ (unused.renderCount(), 0);
}

TEST (PopoverTest, ClicksInTheShadowMarginPassAndTheLayoutFollowsTheSurface)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::Popover popover ("Title", 300);
    juce::Component content;
    // The surface is 300 by 200, and the component adds a 34 px shadow margin on every side. Point
    // 10, 10 is in that margin and so goes to whatever lies behind; 40, 40 is on the surface.
    popover.setBounds (0, 0, 300 + 68, 200 + 68);
    popover.setContent (&content, 150);
    EXPECT_FALSE (popover.hitTest (10, 10));
    EXPECT_TRUE (popover.hitTest (40, 40));
    // The content sits inside a 1 px border and below a 44 px header. Its height of 155 comes from
    // the popover's bounds and not from the 150 passed to setContent.
    EXPECT_EQ (popover.getLocalArea (&content, content.getLocalBounds()), juce::Rectangle<int> (35, 34 + 44, 298, 200 - 45));
    // The button's right edge keeps 18 px from the surface's edge: 37 is that gap plus its own 19.
    EXPECT_EQ (popover.getCloseButton().getBounds(), juce::Rectangle<int> (34 + 300 - 37, 34 + 12, 19, 19));
    int closes = 0;
    popover.onClose = [&] { ++closes; };
    popover.getCloseButton().setVisible (true);
    click (popover.getCloseButton(), { 9, 9 });
    EXPECT_EQ (closes, 1);
}

TEST (CardTest, ChevronFoldsTheCardAndReportsIt)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::Card card;
    card.setBounds (0, 0, 300, 200);
    card.setTitle ("Members", true, false);
    ASSERT_NE (card.getCollapseButton(), nullptr);
    // Padding of 18 on both sides leaves 264 of the 300 px, and the button takes the last 19 of
    // them.
    EXPECT_EQ (card.getCollapseButton()->getBounds(), juce::Rectangle<int> (18 + 264 - 19, 14, 19, 19));
    // The header takes the top 49 px, and a 1 px border stays free at the sides and the bottom:
    // 200 - 49 - 1 is 150.
    EXPECT_EQ (card.contentArea(), juce::Rectangle<int> (1, 49, 298, 150));
    std::vector<bool> toggles;
    card.onToggle = [&] (bool e) { toggles.push_back (e); };
    click (*card.getCollapseButton(), { 9, 9 });
    // The click folds the card, the callback gets the new state, and the tooltip now names the
    // opposite action.
    EXPECT_FALSE (card.isExpanded());
    EXPECT_EQ (card.getCollapseButton()->getTooltip(), juce::String::fromUTF8 ("펼치기"));
    EXPECT_EQ (toggles, (std::vector<bool> { false }));
    ui::Card plain;
    // Without a title there is no header, so the content starts at the very top and only the side
    // and bottom borders are taken off.
    EXPECT_EQ (plain.contentAreaFor (100, 50), juce::Rectangle<int> (1, 0, 98, 49));
}

TEST (ModalTest, CardShrinksIntoSmallWindowsAndOutsideClicksAndEscapeClose)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::Modal modal ("Settings", 480);
    // The top 52 px are kept free of both the card and the backdrop.
    modal.insets = juce::BorderSize<int> (52, 0, 0, 0);
    modal.setBounds (0, 0, 400, 300);
    juce::Component content;
    modal.setContent (&content, 400);
    const auto card = modal.layoutCard();
    // The wanted width of 480 is cut to 364, the window less 18 px on each side. The wanted
    // height, 400 plus a 49 px header, is cut to the 212 px left below the inset.
    EXPECT_EQ (card, juce::Rectangle<int> (18, 52 + 18, 364, 300 - 52 - 36));
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (18, 70 + 49, 364, card.getHeight() - 49));
    EXPECT_EQ (modal.backdropBounds(), juce::Rectangle<int> (0, 52, 400, 248));

    // Returning false lets the key travel on to other handlers, as there is nothing here to close.
    EXPECT_FALSE (modal.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "passed on without onClose";
    int closes = 0;
    modal.onClose = [&] { ++closes; };
    EXPECT_TRUE (modal.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Escape and this click outside the card close once each; the click on the card's centre does
    // not, which makes two.
    click (modal, { 5, 5 });
    click (modal, card.getCentre().toFloat());
    EXPECT_EQ (closes, 2);

    // Without the title the header goes as well, so the content fills the card and 100 is the full
    // height, with no 49 added.
    modal.showTitle = false;
    modal.setContentHeight (100);
    EXPECT_FALSE (modal.getCloseButton().isVisible());
    EXPECT_EQ (content.getBounds(), modal.layoutCard());
    EXPECT_EQ (modal.layoutCard().getHeight(), 100);
}

// A card that keeps its bottom grows and shrinks at its top, as far as the window lets it; a new
// size of the modal or a height set plainly centres it again.
TEST (ModalTest, ACardKeepingItsBottomStaysUntilTheModalIsResized)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::Modal modal ("Report", 300);
    modal.setBounds (0, 0, 400, 600);
    juce::Component content;
    modal.setContent (&content, 200);
    const auto centred = modal.layoutCard();
    // The height is 200 plus the 49 px header. Centred in 600 the card runs from 176 to 425, and
    // 425 is the bottom edge the first three cases keep.
    ASSERT_EQ (centred, juce::Rectangle<int> (50, 300 - 249 / 2, 300, 249));

    struct Case
    {
        int height;
        int bottom; // where the card's bottom edge lies afterwards
    };
    // The cases run on one modal, each starting from the card the last one left, so their order
    // matters. At 450 the card is 499 tall and would begin at -74; it is held at the 18 px margin
    // and its bottom moves down to 517.
    const Case cases[] = {
        { 231, centred.getBottom() },  // a line appears
        { 200, centred.getBottom() },  // and goes
        { 77, centred.getBottom() },   // far smaller
        { 450, 18 + 499 },             // taller than the room above its bottom: held inside the window
        { 600, 18 + 564 },             // taller than the window: shrunk into it
    };
    for (const auto& c : cases)
    {
        modal.setContentHeightKeepingBottom (c.height);
        const auto card = modal.layoutCard();
        // 564 is the window's 600 less a margin of 18 above and below.
        EXPECT_EQ (card.getHeight(), juce::jmin (c.height + 49, 564)) << c.height;
        EXPECT_EQ (card.getBottom(), c.bottom) << c.height;
        EXPECT_GE (card.getY(), 18) << c.height;
        EXPECT_EQ (content.getBounds(), card.withTrimmedTop (49)) << c.height;
    }

    modal.setContentHeightKeepingBottom (200);
    modal.setContentHeightKeepingBottom (260);
    // Makes sure the card is off centre first, as otherwise the checks after the resize would
    // prove nothing.
    ASSERT_NE (modal.layoutCard().getCentreY(), 300);
    modal.setSize (400, 601);
    EXPECT_EQ (modal.layoutCard().getY(), 18 + 565 / 2 - 309 / 2) << "a new size centres the card";
    // Going back to the earlier size must not bring back the bottom edge that was kept at that
    // size.
    modal.setSize (400, 600);
    EXPECT_EQ (modal.layoutCard().getY(), 18 + 282 - 154) << "and so does the old size again";
    modal.setContentHeightKeepingBottom (260);
    modal.setContentHeight (200);
    EXPECT_EQ (modal.layoutCard(), centred) << "a plain height centres the card";
}

TEST (ModalFooterTest, ButtonsSitRightAlignedAtTheirPreferredWidths)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::ModalFooter footer;
    footer.setSize (400, 58);
    ui::Button cancel (ui::ButtonVariant::secondary, "Cancel"), ok (ui::ButtonVariant::primary, "OK");
    cancel.fixedWidth = 80;
    ok.fixedWidth = 60;
    // Buttons are given from left to right, and the last one ends 18 px from the right edge.
    footer.setButtons ({ &cancel, &ok });
    // The 32 px height is centred in the 58 px footer, which gives 13, and the two buttons are 9
    // px apart.
    EXPECT_EQ (ok.getBounds(), juce::Rectangle<int> (400 - 18 - 60, 13, 60, 32));
    EXPECT_EQ (cancel.getBounds(), juce::Rectangle<int> (400 - 18 - 60 - 9 - 80, 13, 80, 32));
    // A JUCE component starts out invisible, so it is setButtons that shows the button.
    EXPECT_TRUE (cancel.isVisible());
}

TEST (ContentCardTest, MasksNeedTwiceTheirSizeAndThePaddedBarIgnoresItsEnds)
{
    juce::Component parent;
    parent.setSize (600, 600);
    ui::contentcard::Corners corners;
    corners.attachTo (parent);
    // A mask is 26 px square, so two side by side need 52. At 51 wide they would overlap, and all
    // four are hidden although the height is ample.
    corners.layout ({ 10, 10, 51, 400 });
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (corners.mask (i).isVisible());
    corners.layout ({ 10, 10, 52, 52 });
    EXPECT_EQ (corners.mask (0).getBounds(), juce::Rectangle<int> (10, 10, 26, 26));
    EXPECT_EQ (corners.mask (3).getBounds(), juce::Rectangle<int> (36, 36, 26, 26));
    // The card's rectangle is given in the mask's own coordinates: the card starts at 10 and this
    // mask at 36, hence -26.
    EXPECT_EQ (corners.mask (3).card, juce::Rectangle<float> (-26, -26, 52, 52));
    EXPECT_TRUE (corners.mask (1).isVisible());

    ui::contentcard::Viewport viewport;
    viewport.setBounds (0, 0, 300, 400);
    juce::Component tall;
    // Taller than the viewport, so that there is something to scroll and the bar has a use.
    tall.setSize (300, 2000);
    viewport.setViewedComponent (&tall, false);
    viewport.setBottomPadding (64);
    auto& bar = viewport.getVerticalScrollBar();
    EXPECT_FALSE (bar.hitTest (2, 10));
    // The first row of the 64 px bottom padding already lets the mouse through, as does the strip
    // at the top, while the middle of the bar takes it.
    EXPECT_FALSE (bar.hitTest (2, bar.getHeight() - 64));
    EXPECT_TRUE (bar.hitTest (2, bar.getHeight() / 2));
    // A negative padding is stored as 0.
    viewport.setBottomPadding (-5);
    EXPECT_EQ (viewport.getBottomPadding(), 0);
}

} // namespace
