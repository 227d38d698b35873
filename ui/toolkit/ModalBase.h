#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** The base of every modal window: it covers its parent (less backdropBounds) with the
    translucent scrim and paints its card on top. Escape reaches a modal through keyPressed,
    also from a text field inside it. The owner calls closeAnimated right before it removes or
    deletes the modal; the modal never removes itself. Message thread only. */
class ModalBase : public juce::Component
{
public:
    ModalBase();

    /** The card's area in the modal's coordinates. */
    virtual juce::Rectangle<int> cardBounds() = 0;
    /** The area the scrim covers; the whole modal by default. */
    virtual juce::Rectangle<int> backdropBounds() { return getLocalBounds(); }
    virtual void paintCard (juce::Graphics& g) = 0;

    /** Called by the owner immediately before it deletes or removes the modal. */
    static void closeAnimated (ModalBase& modal);

    void paint (juce::Graphics& g) override;
};

} // namespace ravu::ui
