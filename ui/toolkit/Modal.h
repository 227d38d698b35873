#pragma once

#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/ModalBase.h"

#include <functional>

namespace ravu::ui
{

/** The standard dialog card: a centred white card with a 48 px title row and close button
    above one content component, shrunk to fit the window less its insets and 18 px on every
    side; a dialog may keep the card's bottom edge in place as its content grows or shrinks.
    A click outside the card or Escape calls onClose; the owner closes it. Message thread only. */
class Modal : public ModalBase
{
public:
    Modal (const juce::String& title, int cardWidth);

    std::function<void()> onClose;
    bool showTitle = true;
    bool showClose = true;
    /** Parts of the window the card and the scrim keep out of (a caption bar, for example). */
    juce::BorderSize<int> insets;

    /** Both centre the card in the modal again. */
    void setContent (juce::Component* content, int height);
    void setContentHeight (int height);
    /** Sets the content height keeping the card's bottom edge where it is, as far as the window
        allows, so that a line coming or going above the footer moves none of its buttons. The
        card stays there until the modal's size or the content changes otherwise. */
    void setContentHeightKeepingBottom (int height);
    int getContentHeight() const { return contentHeight; }
    void setHeaderAccessory (juce::Component* accessory, int gap);
    juce::Button& getCloseButton() { return closeButton; }

    juce::Rectangle<int> layoutCard() const;
    /** The card the title row was last painted for (a paint that covered the card's top-left
        corner); equal to layoutCard() once the header has caught up with a change of height. */
    juce::Rectangle<int> headerPaintedFor() const { return headerPainted; }
    juce::Rectangle<int> cardBounds() const override { return layoutCard(); }
    juce::Rectangle<int> backdropBounds() const override { return insets.subtractedFrom (getLocalBounds()); }
    void paintCard (juce::Graphics& g) override;

    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    juce::String title;
    int cardWidth;
    int contentHeight = 100;
    int bottomShift = 0;            // the card's offset from the centre that keeps its bottom
    juce::Rectangle<int> shiftedIn; // the bounds that offset holds for
    juce::Component* content = nullptr;
    juce::Component* accessory = nullptr;
    int accessoryGap = 9;
    juce::Rectangle<int> laidOutCard, headerPainted;
    IconButton closeButton { Icon::close, IconButtonStyle::plain, 14.0f };
};

} // namespace ravu::ui
