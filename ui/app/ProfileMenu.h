#pragma once

#include "ui/toolkit/Icons.h"
#include "ui/toolkit/SurfaceShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ravu::ui
{

/** The small menu above the sidebar's profile button: "내 프로필", "알림" with a count badge, and
    "설정". Its owner lays it over the whole area that should catch outside clicks, sets
    menuBounds and deletes it on every choice; the chosen action (or onDismiss for a release
    outside the menu) arrives posted to the message loop. Message thread only. */
class ProfileMenu : public juce::Component
{
public:
    /** count: the number on "알림"; no badge when 0 or less. */
    explicit ProfileMenu (int count);

    std::function<void()> onProfile;
    std::function<void()> onNotifications;
    std::function<void()> onSettings;
    std::function<void()> onDismiss;

    juce::Rectangle<int> menuBounds;

    static juce::String itemText (int index);
    static Icon itemIcon (int index);
    juce::Rectangle<int> itemBounds (int index) const;
    /** The count badge's rectangle on "알림"; empty without a badge. */
    juce::Rectangle<float> badgeBounds() const;
    int getHoverIndex() const { return hoverIndex; }
    int shadowRenderCount() const { return shadow.renderCount(); }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    int itemAt (juce::Point<int> p) const;

    const int count;
    int hoverIndex = -1;
    SurfaceShadow shadow;
};

} // namespace ravu::ui
