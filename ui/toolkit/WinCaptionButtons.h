#pragma once

#include "ui/toolkit/WindowChromeView.h"

#include <functional>

namespace ravu::ui
{

/** Minimise, maximise/restore and close buttons drawn by the program, 46 x 51 pixels each, with
    glyphs on whole physical pixels. A button's callback runs when the mouse is released over the
    button it was pressed on. Message thread only. */
class WinCaptionButtons : public WindowChromeView, public juce::TooltipClient
{
public:
    static constexpr int buttonWidth = 46;
    static constexpr int buttonHeight = 51;
    enum Button
    {
        minimiseButton = 0,
        maximiseButton = 1,
        closeButton = 2
    };

    WinCaptionButtons();

    std::function<void()> onMinimise, onMaximise, onClose;

    bool isWindowsStyle() const override { return true; }
    int captionReserve() const override { return 150; }
    void setWindowState (bool maximisedOrFullscreen, bool windowActive) override;
    void placeWithin (juce::Rectangle<int> area) override;
    void setSimulated (bool) override {}

    /** The frame's own state of the maximise button: 0 none, 1 hovered, 2 pressed. */
    void setMaximiseButtonState (int state);

    /** The button under a point of the view, or -1 outside it. */
    int buttonAt (juce::Point<int> point) const;
    /** The button's current background (transparent white when it has none). */
    juce::Colour glyphColourFor (int button) const;
    /** The state last set: the restore glyph shows while maximised; inactive glyphs are grey. */
    bool showsMaximised() const { return maximised; }
    bool showsActive() const { return active; }

    juce::String getTooltip() override;
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void setHover (int button);

    bool maximised = false;
    bool active = true;
    int hover = -1;
    int pressed = -1;
    int maximiseState = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WinCaptionButtons)
};

} // namespace ravu::ui
