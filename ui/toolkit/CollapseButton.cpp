/*
 * Turns a fold progress into a chevron angle and paints the icon at that angle. setExpanded jumps
 * to an end position, whereas an animation can call setFoldProgress for the steps between; the
 * latter leaves the expanded flag and tooltip alone.
 */
#include "ui/toolkit/CollapseButton.h"

#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

// angleFor reads horizontal, so that member has to stay declared before angle.
CollapseButton::CollapseButton (bool isHorizontal)
    : juce::Button ({}), horizontal (isHorizontal), angle (angleFor (1.0f))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false); // a click leaves the keys with the screen, so Return never presses it again
}

float CollapseButton::angleFor (float progress) const
{
    const auto span = horizontal ? juce::MathConstants<float>::pi : juce::MathConstants<float>::halfPi;
    // Vertical runs from -90 degrees folded to 0 expanded; horizontal runs from -90 to +90 and
    // passes through 0 halfway.
    return span * progress - juce::MathConstants<float>::halfPi;
}

void CollapseButton::setExpanded (bool e)
{
    expanded = e;
    setTooltip (juce::String::fromUTF8 (expanded ? "접기" : "펼치기"));
    setFoldProgress (expanded ? 1.0f : 0.0f);
}

void CollapseButton::setFoldProgress (float progress)
{
    const auto a = angleFor (progress);
    if (a == angle)
        return;
    angle = a;
    repaint();
}

void CollapseButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto box = getLocalBounds().toFloat().withSizeKeepingCentre (19.0f, 19.0f);
    if (highlighted)
    {
        g.setColour (palette::fill);
        g.fillRoundedRectangle (box, 4.0f);
    }
    drawIcon (g, Icon::chevronDownSmall, { box.getX() + 3.5f, box.getY() + 3.5f, 12.0f, 12.0f },
              highlighted ? palette::ink : palette::inkSecondary, angle);
}

} // namespace ravu::ui
