#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace ravu::ui
{

/** The tooltips of a component's tree, at no cost while the pointer rests. The framework's tooltip
    window polls the pointer eight times a second and makes the desktop poll it ten times a second
    for as long as it exists, so it exists only from pointer activity over the tree until the
    pointer has rested for restMs with no tip up. Only the pointer's own movement counts as
    activity: the framework's made-up moves, sent where the pointer already was when the
    components under it change, do not. A tip that is up when the pointer comes to rest stays, with
    both polls paused: the tree's next pointer event, or the component under the pointer going or
    changing its tip (looked at twice a second), starts them again. Message thread only. */
class HoverTooltips : private juce::MouseListener,
                      private juce::Timer
{
public:
    HoverTooltips (juce::Component& parent, int delayMs, int restMs);
    ~HoverTooltips() override;

    /** The tooltip window while there is one (a child of the parent), else nullptr. */
    juce::TooltipWindow* window() const noexcept { return tips.get(); }

    /** Whether a tip is up under a resting pointer, its polls paused. */
    bool isResting() const noexcept { return resting; }

    void mouseEnter (const juce::MouseEvent& e) override { moved (e); }
    void mouseExit (const juce::MouseEvent& e) override { moved (e); }
    void mouseMove (const juce::MouseEvent& e) override { moved (e); }
    void mouseDrag (const juce::MouseEvent&) override { wake (false); }
    void mouseDown (const juce::MouseEvent&) override { wake (true); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { wake (true); }

private:
    static constexpr int restCheckMs = 500;

    void moved (const juce::MouseEvent& e);
    /** dismisses: the event is one that takes a tip down (a press, the wheel). */
    void wake (bool dismisses);
    void rest();
    void resume (bool dismissed);
    void timerCallback() override;

    juce::Component& parent;
    const int delayMs, restMs;
    std::unique_ptr<juce::TooltipWindow> tips;
    bool resting = false;
    juce::Component::SafePointer<juce::Component> restingOn;
    juce::String restingTip;
    std::optional<juce::Point<float>> lastPointer;

    JUCE_DECLARE_NON_COPYABLE (HoverTooltips)
};

} // namespace ravu::ui
