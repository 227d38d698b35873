#pragma once

#include "ui/toolkit/TipBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ravu::ui
{

/** "+3.5 dB", "0.0 dB", "-12.0 dB": one decimal, a plus sign only above 0. */
juce::String formatDb (float dB);

/** The horizontal fader in decibels. Unless plain it moves in 0.5 dB steps, snaps to 0 within
    1 dB, resets on a double-click and shows a value bubble while dragged. Setters never call
    back unless asked to; user drags call onChange. Message thread only. */
class DbSlider : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    DbSlider (float minDb, float maxDb, bool plain = false);
    ~DbSlider() override;

    std::function<void (float)> onChange;
    std::function<void()> onDragEnd;
    std::function<juce::String (float)> formatValue;

    void setValue (float dB, bool notify);
    float getValue() const { return value; }
    void setMuted (bool muted);
    /** The value for a fraction of the travel, stepped and snapped as a drag would be. */
    float valueAt (float fraction) const;
    bool isBubbleShown() const { return bubble != nullptr; }
    const TipBubble* getBubble() const { return bubble.get(); }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    float travel() const;
    void store (float v);
    void updateBubble();

    const float minDb, maxDb;
    const bool plain;
    float value = 0.0f;
    bool muted = false, dragging = false;
    const bool showBubble;
    std::unique_ptr<TipBubble> bubble;
};

} // namespace ravu::ui
