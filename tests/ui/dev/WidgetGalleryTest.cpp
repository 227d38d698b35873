/*
 * Checks the widget gallery's look against a stored picture, the places of its rows and labels
 * after a second layout, and that its dialog sample stays clear of the cards. Each test sizes a
 * gallery directly, which lays it out without a window.
 */
#include "ui/dev/WidgetGallery.h"
#include "ui/toolkit/Modal.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/PictureCheck.h"
#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

using ravu::ui::WidgetGallery;

TEST (WidgetGallery, LooksAsItsReferenceAtTheWindowsFirstSize)
{
    juce::SharedResourcePointer<ravu::ui::theme::Fonts> fonts;
    WidgetGallery gallery;
    gallery.setSize (1280, 800);
    ravu::test::expectMatchesPicture (ravu::test::snapshot (gallery), "ui/dev/references/widgets");
}

TEST (WidgetGallery, RowsAreAtLeast19HighAndEveryLayoutStartsAfresh)
{
    WidgetGallery gallery;
    gallery.setSize (1280, 800);
    // The second size runs the layout again; boxes left over from the first would make more labels
    // than rows.
    gallery.setSize (900, 700);
    const auto& rows = gallery.rows();
    const auto& labels = gallery.labelBoxes();
    ASSERT_EQ (labels.size(), rows.size());
    int y = 18;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // A row 10 high counts as 19, so with the first at 18 the next starts at 18 + 19 + 18 =
        // 55.
        const int rowHeight = std::max (rows[i].height, 19);
        EXPECT_EQ (labels[i].bounds, juce::Rectangle<int> (18, y, 120, rowHeight)) << rows[i].label;
        for (auto* item : rows[i].items)
            EXPECT_EQ (item->getBounds().getCentreY(), y + rowHeight / 2) << rows[i].label;
        y += rowHeight + 18;
    }
}

TEST (WidgetGallery, TheDialogSampleAndItsScrimCoverNoOtherSample)
{
    juce::SharedResourcePointer<ravu::ui::theme::Fonts> fonts;
    WidgetGallery gallery;
    gallery.setSize (1280, 800);
    juce::Component* modal = nullptr;
    for (auto* child : gallery.getChildren())
        if (dynamic_cast<ravu::ui::Modal*> (child) != nullptr)
            modal = child;
    ASSERT_NE (modal, nullptr);
    for (auto* child : gallery.getChildren())
        if (dynamic_cast<ravu::ui::Card*> (child) != nullptr)
            EXPECT_FALSE (modal->getBounds().intersects (child->getBounds())) << child->getBounds().toString();
}
