/*
 * Lays out and paints a dialog card and reports requests to close it. Everything is placed from
 * layoutCard(), which derives the card from the current size, insets and content height, so the
 * setters change a value and then call resized() to place the children again. The content and
 * accessory are borrowed pointers that the modal never deletes.
 */
#include "ui/toolkit/Modal.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"

namespace ravu::ui
{

Modal::Modal (const juce::String& t, int width)
    : title (t), cardWidth (width)
{
    setTitle (title);
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    closeButton.setTooltip (juce::String::fromUTF8 ("닫기"));
    closeButton.onClick = [this] { if (onClose) onClose(); };
    // Added hidden; resized() shows it once it knows whether the title row and the button are
    // wanted.
    addChildComponent (closeButton);
}

void Modal::setContent (juce::Component* c, int height)
{
    content = c;
    contentHeight = height;
    bottomShift = 0;
    if (content != nullptr)
        addAndMakeVisible (content);
    resized();
}

void Modal::setContentHeight (int height)
{
    contentHeight = height;
    bottomShift = 0;
    resized();
    repaint();
}

void Modal::setContentHeightKeepingBottom (int height)
{
    const int bottom = layoutCard().getBottom();
    contentHeight = height;
    bottomShift = 0; // measured from the centred card
    // In a 700 px high modal without insets, content growing from 300 to 340 moves the centred
    // bottom from 525 to 545, so the shift becomes -20 and the bottom stays at 525.
    bottomShift = bottom - layoutCard().getBottom();
    // Must be recorded before resized(), which drops a shift made for other bounds.
    shiftedIn = getLocalBounds();
    resized();
    repaint();
}

void Modal::setHeaderAccessory (juce::Component* c, int gap)
{
    accessory = c;
    accessoryGap = gap;
    if (accessory != nullptr)
        addAndMakeVisible (accessory);
    resized();
}

juce::Rectangle<int> Modal::layoutCard() const
{
    const auto b = getLocalBounds();
    const int g = juce::jmax (b.getWidth() - insets.getLeft() - insets.getRight() - 36, 0);
    const int w = juce::jmin (cardWidth, g);
    const int x = b.getX() + insets.getLeft() + g / 2 - w / 2 + 18;
    const int c = juce::jmax (b.getHeight() - insets.getTop() - insets.getBottom() - 36, 0);
    const int h = juce::jmin (contentHeight + (showTitle ? 49 : 0), c);
    const int top = b.getY() + insets.getTop() + 18;
    // The limits keep a shifted card inside the margins. With 700 px of height and 300 of content,
    // h is 349, top 18 and y 18 + 332 - 174 = 176.
    const int y = juce::jlimit (top, top + c - h, top + c / 2 - h / 2 + bottomShift);
    return { x, y, w, h };
}

void Modal::paintCard (juce::Graphics& g)
{
    const auto card = layoutCard();
    // A partial repaint that misses this corner leaves the record alone, so it still names the
    // card the title was last drawn for.
    if (g.getClipBounds().contains (card.withSize (42, 12)))
        headerPainted = card;
    g.setColour (palette::surface);
    g.fillRoundedRectangle (card.toFloat(), 6.0f);
    if (! showTitle)
        return;
    theme::drawTextEllipsized (g, title, theme::font (600, 15.0f), palette::ink,
                               { (float) card.getX() + 18.0f, (float) card.getY(), (float) juce::jmax (card.getWidth() - 36, 0), 48.0f },
                               juce::Justification::centredLeft);
    g.setColour (palette::line);
    drawHLine (g, *this, (float) card.getX(), (float) card.getY() + 48.0f, (float) card.getWidth());
}

void Modal::resized()
{
    if (getLocalBounds() != shiftedIn)
        bottomShift = 0;
    const auto card = layoutCard();
    if (card != laidOutCard)
    {
        laidOutCard = card;
        repaint();
    }
    const bool closeShown = showTitle && showClose;
    closeButton.setVisible (closeShown);
    closeButton.setBounds (card.getRight() - 42, card.getY() + 12, 24, 24);
    if (accessory != nullptr)
    {
        const int w = accessory->getWidth() < 1 ? 60 : accessory->getWidth();
        const int h = accessory->getHeight() < 1 ? 19 : accessory->getHeight();
        // Ends accessoryGap to the left of the close button, or 18 px from the card's edge when
        // that is hidden, and is centred in the 48 px row.
        accessory->setBounds (card.getRight() - (closeShown ? accessoryGap + 24 : 0) - w - 18, card.getY() + 24 - h / 2, w, h);
        accessory->setVisible (showTitle);
    }
    // Card coordinates can be used as they are, because the layer that holds the content has the
    // same bounds as the modal.
    if (content != nullptr)
        content->setBounds (showTitle ? juce::Rectangle<int> (card.getX(), card.getY() + 49, card.getWidth(), juce::jmax (card.getHeight() - 49, 0))
                                      : card);
}

void Modal::mouseUp (const juce::MouseEvent& e)
{
    if (! layoutCard().contains (e.getPosition()) && onClose)
        onClose();
}

bool Modal::keyPressed (const juce::KeyPress& key)
{
    // Without a handler the key is not consumed and can go on to a parent component.
    if (key != juce::KeyPress::escapeKey || ! onClose)
        return false;
    onClose();
    return true;
}

} // namespace ravu::ui
