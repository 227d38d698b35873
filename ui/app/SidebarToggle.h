#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ravu::ui
{

/** The button in the window's top bar that folds and unfolds the sidebar; its owner places it
    at Sidebar::toggleBounds and flips the sidebar in onClick, which arrives posted to the
    message loop. Message thread only. */
class SidebarToggle : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    SidebarToggle();

    std::function<void()> onClick;

    /** Open sidebar (the tooltip offers folding) or folded. */
    void setExpanded (bool expanded);
    /** Folded by a narrow window: greyed, normal cursor, a tooltip that says why. */
    void setDisabled (bool disabled);
    /** Takes no clicks while set. */
    void setInert (bool inert);

    bool isExpanded() const { return expanded; }
    bool isDisabled() const { return disabled; }

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void updateTooltip();

    bool hovered = false, inert = false, disabled = false, expanded = true;
};

} // namespace ravu::ui
