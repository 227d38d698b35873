#pragma once

#include "ui/toolkit/ValueControl.h"

#include <functional>

namespace ravu::ui
{

/** "+3.5 dB", "0.0 dB", "-12.0 dB": one decimal, a plus sign only above 0. */
juce::String formatDb (float dB);

/** The horizontal fader in decibels. Unless plain it moves in 0.5 dB steps, snaps to 0 within
    1 dB, resets on a double-click and shows a value bubble while dragged. Setters never call
    back unless asked to; user drags call onChange. Message thread only. */
class DbSlider : public ValueControl<float>,
                 public juce::SettableTooltipClient
{
public:
    DbSlider (float minDb, float maxDb, bool plain = false);
    ~DbSlider() override;

    std::function<void()> onDragEnd;
    std::function<juce::String (float)> formatValue;

    void setValue (float dB, bool notify);
    void setMuted (bool muted);
    bool isMuted() const { return muted; }
    /** The value for a fraction of the travel, stepped and snapped as a drag would be. */
    float valueAt (float fraction) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    float travel() const;
    juce::Rectangle<int> bubbleArea() const override;
    juce::String bubbleText() const override;

    const float minDb, maxDb;
    const bool plain;
    bool muted = false;
};

} // namespace ravu::ui
