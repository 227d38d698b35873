#pragma once

#include "ui/toolkit/Button.h"

namespace ravu::ui
{

/** The opaque panel shown to the host after closing their room: two centred lines and "홈으로",
    which calls onHome. The root view owns and removes it. Message thread only. */
class RoomClosedOverlay : public juce::Component
{
public:
    RoomClosedOverlay();

    std::function<void()> onHome;
    Button homeButton { ButtonVariant::primary, juce::String::fromUTF8 ("홈으로") };

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE (RoomClosedOverlay)
};

} // namespace ravu::ui
