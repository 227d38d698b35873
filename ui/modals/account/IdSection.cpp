/*
 * Shows the user's id right-aligned against a chip button that copies the same text. The id is
 * read afresh at each paint and each press, so a repaint is enough to show a changed one.
 */
#include "ui/modals/account/IdSection.h"

#include "ui/modals/settings/SettingsPages.h"
#include "ui/toolkit/Fonts.h"

namespace ravu::ui::account
{
using namespace theme;
using core::text::utf8;

IdSection::IdSection (SettingsModal::Page& page, core::RavuCore& core) : box (core)
{
    attachRow (page, row, &box, 200, 19);
}

IdSection::IdBox::IdBox (core::RavuCore& c) : core (c)
{
    addAndMakeVisible (copy);
    copy.onPress = [this] {
        juce::SystemClipboard::copyTextToClipboard (idText (core));
        copy.showTemporaryText (utf8 ("복사됨"), 2000);
    };
    // A new label changes the button's preferred width and so its left edge, which is where the id
    // text has to end.
    copy.onLabelChange = [this] {
        resized();
        repaint();
    };
}

void IdSection::IdBox::paint (juce::Graphics& g)
{
    const int right = copy.getX() - 9;
    drawTextEllipsized (g, idText (core), font (600, 13.0f), palette::ink, juce::Rectangle<int> (0, 0, juce::jmax (0, right), getHeight()).toFloat(),
                        juce::Justification::centredRight);
}

void IdSection::IdBox::resized()
{
    const int pw = copy.preferredWidth();
    copy.setBounds (getWidth() - pw, (getHeight() - 19) / 2, pw, 19);
}

} // namespace ravu::ui::account
