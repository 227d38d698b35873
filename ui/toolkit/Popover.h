#pragma once

#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/SurfaceComponent.h"

#include <functional>

namespace ravu::ui
{

/** A titled raised surface with a close button and one content component below its title row.
    The owner sizes it (surface width plus the shadow margin on each side); content taller than
    the room below the title row scrolls there. Message thread only. */
class Popover : public SurfaceComponent
{
public:
    Popover (const juce::String& title, int width);

    std::function<void()> onClose;
    juce::String subtitle;

    void setContent (juce::Component* content, int height);
    int getSurfaceWidth() const { return width; }
    int getContentHeight() const { return contentHeight; }
    juce::Button& getCloseButton() { return closeButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String title;
    int width;
    juce::Component* content = nullptr;
    int contentHeight = 0;
    juce::Rectangle<int> laidOut;
    juce::Viewport viewport;
    IconButton closeButton { Icon::closeSmall, IconButtonStyle::bare, 10.0f };
};

} // namespace ravu::ui
