#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** The microphone toggle; its toggle state follows muted. Message thread only. */
class MuteButton : public juce::Button
{
public:
    MuteButton();

    void setMuted (bool muted);
    bool isMuted() const { return muted; }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    bool muted = false;
};

} // namespace ravu::ui
