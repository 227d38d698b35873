#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** The platform's logo, decoded once from the embedded image and kept for the process; a null
    image for an id that is no platform. Message thread only. */
juce::Image platformLogoImage (int platform);

/** The logo at size points, centred on whole device pixels in the area, from a per-pixel-size
    cache; the rectangle drawn, empty when nothing was drawn. */
juce::Rectangle<float> drawPlatformLogoImage (juce::Graphics& g, int platform, juce::Rectangle<float> area, float size);

/** The rounded white badge with its outline (stronger when highlighted) and the logo in it. */
void drawPlatformLogo (juce::Graphics& g, int platform, juce::Rectangle<float> area, bool highlighted);

/** A 22 px logo button for one link of a profile; a click opens the platform's profile address
    of the handle. The handle must have passed the platform's handle check. Message thread only. */
class SocialLinkButton : public juce::Button
{
public:
    SocialLinkButton (int platform, const juce::String& handle);

    const int platform;
    const juce::String handle;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void clicked() override;
};

} // namespace ravu::ui
