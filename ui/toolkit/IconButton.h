#pragma once

#include "ui/toolkit/Icons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** plain: 24 px, a soft box while highlighted; outlined: 32 px framed box; bare: 19 px, no box;
    soft: 32 px, a box only while highlighted. */
enum class IconButtonStyle
{
    plain,
    outlined,
    bare,
    soft
};

/** An icon-only button with an optional badge dot (outlined and soft styles). Message thread only. */
class IconButton : public juce::Button
{
public:
    IconButton (Icon icon, IconButtonStyle style, float iconSize);

    void setBadge (bool badge);
    bool hasBadge() const { return badge; }

    juce::Colour normalColour, highlightedColour;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    const Icon icon;
    const IconButtonStyle style;
    const float iconSize;
    bool badge = false;
};

} // namespace ravu::ui
