#pragma once

#include "ui/toolkit/OutsidePress.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ravu::ui
{

/** The thirteen looks of the text button. */
enum class ButtonVariant
{
    primary,
    secondary,
    ghost,
    primaryLarge,
    secondaryLarge,
    danger,
    chip,
    chipAccent,
    chipDanger,
    text,
    link,
    linkUnderline,
    secondaryToggle
};

/** The program's text button: thirteen looks with on, pending and inert states, an optional
    leading icon, a two-step confirmation (the first click arms it and shows a prompt; a second
    click within 3 s runs onPress; a time-out or a press elsewhere disarms it) and a temporary
    text that restores itself. Message thread only. */
class Button : public juce::Button,
               private juce::Timer
{
public:
    struct Metrics
    {
        int height;
        int padding;
        float radius;
        float fontSize;
    };

    struct Colours
    {
        juce::Colour fill, border, text;
        int weight;
    };

    Button (ButtonVariant variant, const juce::String& text);

    std::function<void()> onPress;
    std::function<void()> onLabelChange;

    bool greyWhenDisabled = false;
    bool clickableWhenInert = false;
    int fixedWidth = 0;
    int icon = -1;
    float iconSize = 10.0f;
    float iconGap = 4.0f;

    void setVariant (ButtonVariant v);
    ButtonVariant getVariant() const { return variant; }
    void setOn (bool);
    bool isOn() const { return on; }
    void setPending (bool);
    void setInert (bool);
    bool isArmed() const { return armed; }

    void setConfirm (const juce::String& prompt, bool accent);
    void showTemporaryText (const juce::String& text, int ms);
    void disarm();

    int preferredWidth() const;
    static Metrics metrics (ButtonVariant v);
    /** The colours of the current state, before the highlight. */
    Colours colours() const;
    /** The colours as painted, with the highlight applied when it applies. */
    Colours paintedColours (bool highlighted) const;

    void clicked() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    /** Ends a temporary text or an armed state; the framework's timer calls it. */
    void timerCallback() override;

private:
    bool isDimmed() const;

    ButtonVariant variant;
    bool on = false, pending = false, inert = false, armed = false, confirm = false, confirmAccent = false,
         showingTemporary = false;
    juce::String restoreText, confirmText;
    OutsidePress outside { *this, [this] { disarm(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button)
};

} // namespace ravu::ui
