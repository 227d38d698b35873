/*
 * Draws a card whose height follows its text. setKind takes the texts for a failure kind, then
 * sizes, lays out and repaints the card, so it has to run before the card has anything to show.
 * Measuring and painting share bodyLayout, which keeps the computed height true to the drawn
 * lines.
 */
#include "ui/modals/JoinFailDialog.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"
#include "ui/toolkit/SanctionTexts.h"

namespace ravu::ui
{

JoinFailDialog::JoinFailDialog()
{
    closeButton.setTooltip (juce::String::fromUTF8 ("닫기"));
    closeButton.onClick = [this] { if (onClose) onClose(); };
    updateAppButton.onPress = [this] { if (onUpdate) onUpdate(); };
    addAndMakeVisible (closeButton);
    // Added hidden; setKind shows it for the kinds that offer an update.
    addChildComponent (updateAppButton);
}

void JoinFailDialog::setKind (int kind)
{
    const auto texts = joinFailTexts (kind);
    title = texts.title;
    body = texts.text;
    showUpdate = texts.offerUpdate;
    updateAppButton.setVisible (showUpdate);
    // showUpdate must be set by now, since preferredHeight depends on it. resized is called as
    // well because setSize does not call it when the size stays the same, and the button's
    // visibility may have changed.
    setSize (width, preferredHeight());
    resized();
    repaint();
}

juce::TextLayout JoinFailDialog::bodyLayout (float w) const
{
    juce::AttributedString s;
    s.append (body, theme::font (400, 13.0f), palette::inkSecondary);
    s.setLineSpacing (7.8f);
    s.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (s, w);
    return layout;
}

int JoinFailDialog::bodyHeight() const
{
    return (int) std::ceil (bodyLayout ((float) (width - 36)).getHeight());
}

int JoinFailDialog::preferredHeight() const
{
    // The text starts at 61 and keeps 12 px below it. A 40 px text gives 113, or 144 with the
    // button, which then spans 113 to 132.
    return bodyHeight() + (showUpdate ? 104 : 73);
}

void JoinFailDialog::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (palette::surface);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (palette::line);
    drawRoundedRectSnapped (g, *this, bounds, 6.0f);

    g.setColour (palette::ink);
    g.setFont (theme::font (600, 15.0f));
    // Ends at W - 48, 6 px short of the close button.
    g.drawText (title, juce::Rectangle<int> (18, 0, W - 66, 48), juce::Justification::centredLeft, true);

    g.setColour (palette::line);
    drawHLine (g, *this, 1.0f, 48.0f, (float) (W - 2));

    bodyLayout ((float) (W - 36)).draw (g, juce::Rectangle<float> (18.0f, 61.0f, (float) (W - 36), (float) bodyHeight()));
}

void JoinFailDialog::resized()
{
    const int W = getWidth(), H = getHeight();
    closeButton.setBounds (W - 42, 12, 24, 24);
    const int b = updateAppButton.preferredWidth();
    updateAppButton.setBounds (W - b - 18, H - 31, b, 19);
}

} // namespace ravu::ui
