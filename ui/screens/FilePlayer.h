#pragma once

#include "engine/app/RavuCore.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/DbSlider.h"
#include "ui/toolkit/DesktopFileChooser.h"
#include "ui/toolkit/IconButton.h"

namespace ravu::ui
{

/** The room's file player: open a sound file to mix into what the user sends, play or stop it,
    seek and set its level. It keeps no file state of its own; every refresh reads the engine,
    every 250 ms while a file is loaded. Message thread only. */
class FilePlayer : public juce::Component,
                   private juce::Timer
{
public:
    explicit FilePlayer (core::RavuCore& core);
    ~FilePlayer() override;

    /** "00:00" from whole seconds (minutes go beyond 60), never negative. */
    static juce::String playTimeText (double seconds);

    void refresh();
    int hintHeight (int width) const;
    void openFile();
    /** Loads the file through the jam session; a refusal is shown in the panel. */
    bool load (const juce::File& file);
    const juce::String& failureText() const { return failure; }

    class PlainButton : public juce::Button
    {
    public:
        PlainButton() : juce::Button ({})
        {
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            setWantsKeyboardFocus (false); // a click leaves the keys with the screen, so Return never presses it again
        }
        void paintButton (juce::Graphics&, bool, bool) override {}
    };

    Button openButton { ButtonVariant::chip, juce::String::fromUTF8 ("파일 열기") };
    PlainButton playButton;
    DbSlider positionSlider { 0.0f, 1.0f, true };
    IconButton closeButton { Icon::closeSmall, IconButtonStyle::bare, 10.0f };
    DbSlider levelSlider { -30.0f, 10.0f };

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    bool loaded();
    void timerCallback() override { refresh(); }

    core::RavuCore& core;
    DesktopFileChooser chooser;
    juce::String failure;

    JUCE_DECLARE_NON_COPYABLE (FilePlayer)
};

} // namespace ravu::ui
