#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ravu::ui
{

/** The tooltips of a component's tree, at no cost while the pointer rests. The framework's tooltip
    window polls the pointer eight times a second and makes the desktop poll it ten times a second
    for as long as it exists, so it exists only from pointer activity over the tree until the
    pointer has rested for restMs with no tip up. Message thread only. */
class HoverTooltips : private juce::MouseListener,
                      private juce::Timer
{
public:
    HoverTooltips (juce::Component& parent, int delayMs, int restMs);
    ~HoverTooltips() override;

    /** The tooltip window while there is one (a child of the parent), else nullptr. */
    juce::TooltipWindow* window() const noexcept { return tips.get(); }

    void mouseEnter (const juce::MouseEvent&) override { wake(); }
    void mouseMove (const juce::MouseEvent&) override { wake(); }
    void mouseDrag (const juce::MouseEvent&) override { wake(); }
    void mouseDown (const juce::MouseEvent&) override { wake(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { wake(); }

private:
    void wake();
    void timerCallback() override;

    juce::Component& parent;
    const int delayMs, restMs;
    std::unique_ptr<juce::TooltipWindow> tips;

    JUCE_DECLARE_NON_COPYABLE (HoverTooltips)
};

} // namespace ravu::ui
