/*
 * Checks small display widgets: a ping badge, a hover tip, a text label, evenly spaced digits and
 * a tag. Sizes are mostly compared with the toolkit's own text measurements, so the expectations
 * follow the fonts, while paddings, gaps and tip positions are fixed numbers. The tip cases place
 * real components inside an owner, because the tip is positioned from their bounds and becomes a
 * child of the owner.
 */
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/PingBadge.h"
#include "ui/toolkit/Tag.h"
#include "ui/toolkit/Text.h"
#include "ui/toolkit/TipOnHover.h"
#include "ui/toolkit/TrackedDigits.h"

#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

namespace
{

namespace ui = ravu::ui;

TEST (PingBadgeTest, TextAndMouseFollowPingAndTooltip)
{
    ui::PingBadge badge;
    EXPECT_EQ (badge.getText(), juce::String::fromUTF8 ("—"));
    // Zero is a reading and shows as "0ms"; only the absence of a value shows the dash.
    badge.setPing (0);
    EXPECT_EQ (badge.getText(), "0ms");
    badge.setPing (std::nullopt);
    EXPECT_EQ (badge.getText(), juce::String::fromUTF8 ("—"));

    // Both start as true, so a false read back must come from the badge. It takes the mouse only
    // while it has a tooltip to show and otherwise lets clicks through.
    bool self = true, children = true;
    badge.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    badge.setTooltip ("42 ms");
    badge.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    badge.setTooltip ({});
    badge.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
}

// The target covers 180 to 200 across and 50 to 70 down. The first tip goes below it with a gap of
// 6, at 76; the titled one goes above, ending at 44. The final 4 of that call is the distance kept
// from the owner's edge, so its right side is at 196.
TEST (TipTest, PlacementStaysInsideTheOwner)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    juce::Component owner, target;
    owner.setSize (200, 200);
    owner.addAndMakeVisible (target);
    target.setBounds (180, 50, 20, 20);
    ui::Tip tip;
    tip.show (owner, target, "A fairly long tip", 0);
    EXPECT_EQ (tip.getParentComponent(), &owner);
    EXPECT_EQ (tip.getRight(), 200) << "pushed left to fit";
    EXPECT_EQ (tip.getY(), 76);
    EXPECT_EQ (tip.getHeight(), 20);

    tip.showTitled (owner, target, "Title", {}, 2, 4);
    EXPECT_EQ (tip.getHeight(), 29);
    EXPECT_EQ (tip.getRight(), 200 - 4);
    EXPECT_EQ (tip.getBottom(), 50 - 6);

    owner.setSize (20, 200);
    tip.show (owner, target, "Wider than the owner", 1);
    // When the tip is wider than its owner it cannot fit on both sides; the left edge wins, so the
    // beginning of the text stays visible.
    EXPECT_EQ (tip.getX(), 0);
}

// Both hover helpers share one tip, which has already moved to the second target when the first
// reports its exit. An exit hides the tip only if it still belongs to that helper's target;
// otherwise a late exit would take away the neighbour's tip.
TEST (TipTest, LeavingATargetWhoseTipMovedOnLeavesItShown)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    juce::Component owner, first, second;
    owner.setSize (300, 300);
    owner.addAndMakeVisible (first);
    owner.addAndMakeVisible (second);
    ui::Tip tip;
    ui::TipOnHover a (tip, owner, first, "first", 0), b (tip, owner, second, "second", 0);
    tip.show (owner, first, "first", 0);
    tip.show (owner, second, "second", 0);
    a.mouseExit (ravu::test::mouseAt (first, { 1, 1 }));
    EXPECT_TRUE (tip.isVisible());
    b.mouseExit (ravu::test::mouseAt (second, { 1, 1 }));
    EXPECT_FALSE (tip.isVisible());
    EXPECT_EQ (tip.currentTarget(), nullptr);
}

TEST (TextTest, HeightsForSingleAndWrappedLines)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::Text label ("Hi", 400, 13.0f, juce::Colours::black);
    // Without a line height of its own the label takes 1.3 times the font size, rounded up: 16.9
    // becomes 17.
    EXPECT_EQ (label.heightForWidth (100), (int) std::ceil (13.0f * 1.3f));
    label.lineHeight = 20.0f;
    EXPECT_EQ (label.heightForWidth (100),
               (int) std::ceil (ui::theme::textBlockHeight ("Hi", ui::theme::font (400, 13.0f), 100.0f, 20.0f)));
    label.setText ("one two three four five six seven eight nine ten");
    // At 20 px a line, 60 means that the words wrapped onto at least three lines.
    EXPECT_GE (label.heightForWidth (60), 60);
}

TEST (TextTest, APreferredWidthCountsTheTextAfterALineFeed)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::Text label ("ab\ncd", 400, 13.0f, juce::Colours::black);
    // A width that stopped at the line feed would cover only "ab" and fall short of "ab cd".
    EXPECT_GT (label.preferredWidth(), ui::theme::textBlockWidth ("ab cd", ui::theme::font (400, 13.0f)));
}

// A "1" is usually narrower than an "8", so equal widths show that changing digits do not shift
// the text around them. Drawing must report the same advance as measuring; the image only gives it
// something to draw on.
TEST (TrackedDigitsTest, EveryDigitAdvancesByTheWidestDigit)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    const auto font = ui::theme::font (500, 12.0f);
    EXPECT_FLOAT_EQ (ui::measureTracked (font, "11:11"), ui::measureTracked (font, "88:88"));
    EXPECT_FLOAT_EQ (ui::measureTracked (font, "1"), ui::measureTracked (font, "0"));
    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);
    EXPECT_FLOAT_EQ (ui::drawTracked (g, font, "12", 0.0f, 0, 20), ui::measureTracked (font, "12"));
}

TEST (TagTest, PreferredWidthIsTheTextPlusPadding)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::Tag tag ("Beginner");
    // The text width is rounded up to a whole pixel before the 10 px of padding are added, so the
    // text is never given less than it needs.
    EXPECT_EQ (tag.preferredWidth(), (int) std::ceil (ui::theme::stringWidth (ui::theme::font (500, 11.0f), "Beginner")) + 10);
}

} // namespace
