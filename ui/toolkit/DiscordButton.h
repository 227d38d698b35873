#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** The community-service invitation button: the service's logo, the text and an external-link
    mark on the service's colour. Message thread only. */
class DiscordButton : public juce::Button
{
public:
    DiscordButton (const juce::String& text, int height);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    const int bodyHeight;
};

} // namespace ravu::ui
