#pragma once

#include "ui/toolkit/Icons.h"
#include "ui/toolkit/OutsidePress.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ravu::ui
{

/** An icon button that must be pressed twice: the first click arms it (a red box) for 3 s, the
    second runs onPress; a time-out or a press elsewhere disarms it. Message thread only. */
class ConfirmIconButton : public juce::Button,
                          private juce::Timer
{
public:
    explicit ConfirmIconButton (Icon icon);

    std::function<void()> onPress;
    std::function<void()> onArmChange;

    void setIdleTooltip (const juce::String& text);
    bool isArmed() const { return armed; }
    void disarm();

    void clicked() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void timerCallback() override;

private:
    const Icon icon;
    bool armed = false;
    juce::String idleTooltip;
    OutsidePress outside { *this, [this] { disarm(); } };
};

} // namespace ravu::ui
