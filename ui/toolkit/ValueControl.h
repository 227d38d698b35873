#pragma once

#include "ui/toolkit/TipBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ravu::ui
{

/** What the level controls share: a value that repaints its control and, when asked, calls
    onChange as it changes, and the value bubble shown while the control is held. The control
    says where the bubble points and what it reads. Message thread only. */
template <typename Value>
class ValueControl : public juce::Component
{
public:
    std::function<void (Value)> onChange;

    Value getValue() const { return value; }
    bool isBubbleShown() const { return bubble != nullptr; }
    const TipBubble* getBubble() const { return bubble.get(); }

protected:
    explicit ValueControl (bool withBubble) : hasBubble (withBubble) {}

    virtual juce::Rectangle<int> bubbleArea() const = 0;
    virtual juce::String bubbleText() const = 0;

    /** Takes a value already limited; nothing happens when it is the current one. */
    void store (Value v, bool notify)
    {
        if (v == value)
            return;
        value = v;
        repaint();
        updateBubble();
        if (notify && onChange)
            onChange (value);
    }

    void setHeld (bool isHeld)
    {
        held = isHeld;
        updateBubble();
    }

    bool isHeld() const { return held; }

private:
    void updateBubble()
    {
        if (! held || ! hasBubble)
        {
            bubble.reset();
            return;
        }
        if (bubble == nullptr)
            bubble = std::make_unique<TipBubble>();
        bubble->showAt (*this, bubbleArea(), bubbleText());
    }

    const bool hasBubble;
    Value value {};
    bool held = false;
    std::unique_ptr<TipBubble> bubble;
};

} // namespace ravu::ui
